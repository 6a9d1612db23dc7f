/*
 * Checks robotsBarHomePage, which reads a robots.txt text and tells, for Baiduspider, Googlebot
 * and all other robots, whether the home page "/" is barred to them. One table-driven test feeds
 * each case's file to the function and compares the whole HomePageBarred triple, naming the case
 * on failure. The cases cover path patterns with '*' and '$', the longest-match rule with Allow
 * winning ties, how User-agent lines form and merge groups, how agent names are matched, and
 * byte-order marks, line ends and comments. PrintTo lets a failed comparison show the three flags
 * by name.
 */
#include "linkaudit/robots_rules.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tolvera {

// gtest finds PrintTo by argument-dependent lookup in the type's own namespace, which is why it
// sits in tolvera and not in the anonymous namespace; without it a failing EXPECT_EQ would dump
// the struct's raw bytes.
void PrintTo(const HomePageBarred &barred, std::ostream *out) {
    *out << "{baiduspider " << barred.baiduspider << ", googlebot " << barred.googlebot
         << ", other robots " << barred.otherRobots << '}';
}

namespace {

// Expected triples in field order baiduspider, googlebot, other robots, with true meaning barred;
// kOpen and kShut are the all-false and all-true cases.
constexpr HomePageBarred kOpen{false, false, false};
constexpr HomePageBarred kShut{true, true, true};
constexpr HomePageBarred kBaiduOnly{true, false, false};
constexpr HomePageBarred kGoogleOnly{false, true, false};
// What a shut "*" group gives once Googlebot has a group of its own, since that group replaces "*"
// for Googlebot even when it holds no matching rule or no rule at all.
constexpr HomePageBarred kAllButGoogle{true, false, true};
// Both engines barred by one group that lists them; an agent such as BadBot counts only for
// itself, so other robots stay open when there is no "*" group.
constexpr HomePageBarred kBothEngines{true, true, false};

// Each file against what Baiduspider, Googlebot and every other robot may do with
// the home page "/".
TEST(RobotsBarHomePage, ReadsTheRulesAsTheEnginesDo) {
    // One row per case: what names the case in failure output, robotsTxt is the whole file, and
    // barred is the expected triple. For example, Allow: /$ with Disallow: / leaves "/" open
    // because both match and the Allow pattern, two characters long, beats the one-character
    // Disallow.
    const struct {
        const char *what;
        const char *robotsTxt;
        HomePageBarred barred;
    } cases[] = {
        // A rule's path is a pattern: '*' any run, a final '$' the end of the path.
        {"the home page alone let in", "User-agent: *\nAllow: /$\nDisallow: /\n", kOpen},
        {"the home page alone kept out", "User-agent: *\nDisallow: /$\n", kShut},
        {"every path by a pattern", "User-agent: *\nDisallow: /*\n", kShut},
        {"'*' and '$' together match the home page", "User-agent: *\nDisallow: /*$\n", kShut},
        {"stars in a row", "User-agent: *\nDisallow: /**$\n", kShut},
        {"a pattern for other pages", "User-agent: *\nDisallow: /*.php$\n", kOpen},
        {"a folder", "User-agent: *\nDisallow: /private/\n", kOpen},
        {"'$' inside a path is a character", "User-agent: *\nDisallow: /$x\n", kOpen},
        {"'$' alone matches only an empty path", "User-agent: *\nDisallow: $\n", kOpen},
        {"an empty Disallow keeps nothing out", "User-agent: *\nDisallow:\n", kOpen},
        // The longest matching rule decides, an Allow on a tie.
        {"Allow: /* is longer than Disallow: /", "User-agent: *\nAllow: /*\nDisallow: /\n", kOpen},
        {"Disallow: /* is longer than Allow: /", "User-agent: *\nDisallow: /*\nAllow: /\n", kShut},
        {"Disallow: /*$ is longer than Allow: /$", "User-agent: *\nAllow: /$\nDisallow: /*$\n",
         kShut},
        {"a tie of / and /", "User-agent: *\nDisallow: /\nAllow: /\n", kOpen},
        {"a tie of /$ and /*", "User-agent: *\nDisallow: /$\nAllow: /*\n", kOpen},
        {"a longer rule that does not match", "User-agent: *\nDisallow: /\nAllow: /index.html\n",
         kShut},
        // Groups: consecutive User-agent lines share the rules; groups for the same
        // agent merge; an engine's own groups win over "*".
        {"several agents in one group",
         "User-agent: BadBot\nUser-agent: Baiduspider\nUser-agent: Googlebot\nDisallow: /\n",
         kBothEngines},
        {"a rule ends the group of the agents before it",
         "User-agent: Googlebot\nDisallow: /tmp/\nUser-agent: Baiduspider\nDisallow: /\n",
         kBaiduOnly},
        {"an engine's groups merged, the open rule longer",
         "User-agent: Baiduspider\nDisallow: /\n\nUser-agent: Googlebot\nDisallow: /tmp/\n\n"
         "User-agent: Baiduspider\nAllow: /$\n",
         kOpen},
        {"an engine's groups merged, the shut rule longer",
         "User-agent: baiduspider\nAllow: /\n\nUser-agent: *\nAllow: /\n\n"
         "User-agent: BAIDUSPIDER\nDisallow: /*\n",
         kBaiduOnly},
        {"the \"*\" groups merged", "User-agent: *\nAllow: /\n\nUser-agent: *\nDisallow: /*\n",
         kShut},
        {"an engine's own open group beats a shut \"*\"",
         "User-agent: *\nDisallow: /\n\nUser-agent: Googlebot\nAllow: /\n", kAllButGoogle},
        {"an engine's own group without a matching rule beats a shut \"*\"",
         "User-agent: *\nDisallow: /\n\nUser-agent: Googlebot\nDisallow: /private/\n",
         kAllButGoogle},
        {"an engine's own empty group beats a shut \"*\"",
         "User-agent: Googlebot\nDisallow:\n\nUser-agent: *\nDisallow: /\n", kAllButGoogle},
        {"a rule before any agent", "Disallow: /\nUser-agent: *\nAllow: /tmp/\n", kOpen},
        {"other lines inside a group",
         "User-agent: *\nCrawl-delay: 10\nSitemap: http://a.cn/s.xml\nDisallow: /\n", kShut},
        // The agent by its product token, in any letter case.
        {"the token in capitals with a version and a comment",
         "User-agent: GOOGLEBOT/2.1 (+http://www.google.com/bot.html)\nDisallow: /\n", kGoogleOnly},
        {"the token in small letters", "user-agent: baiduspider\ndisallow: /\n", kBaiduOnly},
        {"another robot of the same maker", "User-agent: Googlebot-News\nDisallow: /\n", kOpen},
        {"Baiduspider's image robot", "User-agent: Baiduspider-image\nDisallow: /\n", kOpen},
        {"a star that starts a name", "User-agent: *bot\nDisallow: /\n", kOpen},
        {"no blanks around the colons", "User-agent:*\nDisallow:/\n", kShut},
        {"blanks before the colons", "User-agent : *\nDisallow\t: /\n", kShut},
        // Byte-order marks, line ends and comments.
        {"a whole byte-order mark", "\xEF\xBB\xBFUser-agent: *\nDisallow: /\n", kShut},
        {"a byte-order mark of two bytes", "\xEF\xBBUser-agent: *\nDisallow: /\n", kShut},
        {"a byte-order mark of one byte", "\xEFUser-agent: *\nDisallow: /\n", kShut},
        {"lines ended by CR", "User-agent: Googlebot\rDisallow: /\r", kGoogleOnly},
        {"lines ended by CR LF", "User-agent: Googlebot\r\nDisallow: /\r\n", kGoogleOnly},
        {"line ends mixed", "User-agent: Googlebot\n\rUser-agent: Baiduspider\r\nDisallow: /",
         kBothEngines},
        {"comments after the values",
         "# keep out\nUser-agent: Googlebot # our friend\nDisallow: /# the whole site\n",
         kGoogleOnly},
        {"a commented-out rule", "User-agent: *\n# Disallow: /\nDisallow: /cgi-bin/\n", kOpen},
        {"an HTML page",
         "<!DOCTYPE html>\n<html><body><a href=\"/\">disallow: /</a></body></html>\n", kOpen},
        {"an empty file", "", kOpen},
    };
    // EXPECT rather than ASSERT, so every wrong case is reported in one run, each tagged with its
    // description.
    for (const auto &c : cases)
        EXPECT_EQ(robotsBarHomePage(c.robotsTxt), c.barred) << c.what;
}

} // namespace

} // namespace tolvera
