// Whether a friend link passes weight: its tag's rel, the page's robots meta tag,
// and a robots.txt that shuts the whole site.
#include "linkaudit/link_weight.h"
#include "linkaudit/robots_rules.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tolvera;

namespace {

// The result runs from the '<' that opens the tag holding the position through its '>'. It is
// empty when a '>' closes the tag before the position, or no '<' comes before it. It runs to the
// page end when the tag never closes.
TEST(EnclosingTag, TheOpeningTagAroundTheStartOfALink) {
    const struct {
        const char *page;
        const char *expected; // the tag around the first "href=" of the page
    } cases[] = {
        {"<p>x</p><a href=\"http://a.cn\">a</a>", "<a href=\"http://a.cn\">"},
        {"<a\nclass=x href=http://a.cn\r\ntarget=_blank>a</a>",
         "<a\nclass=x href=http://a.cn\r\ntarget=_blank>"},
        {"<b>1</b><a rel=nofollow href='http://a.cn'><img src=x.png></a>",
         "<a rel=nofollow href='http://a.cn'>"},
        {"<p>a text that says href=http://a.cn> plainly</p>", ""},
        {"href=\"http://a.cn\">a</a>", ""},
        {"<a title=x href=\"http://a.cn", "<a title=x href=\"http://a.cn"},
    };
    for (const auto &c : cases) {
        const QString page = c.page;
        EXPECT_EQ(enclosingTag(page, page.indexOf("href=")), c.expected) << c.page;
    }
}

// Negative positions and those at or past the end give empty; position 0, the '<' itself, gives
// the whole tag.
TEST(EnclosingTag, PositionsOffThePageAreInNoTag) {
    const QString page = "<a href=x>";
    for (const qsizetype at : {qsizetype(-1), page.size(), page.size() + 5})
        EXPECT_EQ(enclosingTag(page, at), "") << at;
    EXPECT_EQ(enclosingTag(page, 0), page) << "the '<' itself is inside its tag";
}

// Only a real rel attribute counts, in any case, quoted or not, with spaces allowed around '='.
// Its value splits on spaces, tabs, newlines or commas, and nofollow, sponsored or ugc must appear
// as a whole word, so nofollowed does not count.
TEST(RelPassesNoWeight, TheTagsOwnRelAttributeDecides) {
    const struct {
        const char *tag;
        bool noWeight;
    } cases[] = {
        {"<a href=\"http://a.cn\" rel=\"nofollow\">", true},
        {"<a href=\"http://a.cn\" rel=\"sponsored\">", true},
        {"<a href=\"http://a.cn\" rel=\"ugc\">", true},
        {"<a href=\"http://a.cn\" rel=\"nofollow noopener\">", true},
        {"<a href=\"http://a.cn\" rel=\"external,nofollow\">", true},
        {"<a href=\"http://a.cn\" rel=\"noopener\tugc\n\">", true},
        {"<a rel='nofollow' href='http://a.cn'>", true},
        {"<a href=http://a.cn rel=nofollow>", true},
        {"<a href=http://a.cn rel=nofollow target=_blank>", true},
        {"<a REL='NoFollow' HREF='http://a.cn'>", true},
        {"<a\nrel = \"nofollow\"\nhref=\"http://a.cn\">", true},
        {"<a href=\"http://a.cn\" rel=\"noopener\">", false},
        {"<a href=\"http://a.cn\" rel=\"nofollowed\">", false},
        {"<a href=\"http://a.cn\" rel=\"\">", false},
        {"<a href=\"http://a.cn\" target=\"_blank\">", false},
        {"<a href=\"http://a.cn/?rel=nofollow\">", false},
        {"<a href=http://a.cn/?rel=nofollow>", false},
        {"<a href=\"http://a.cn\" title=\"rel=nofollow\">", false},
        {"<a href=\"http://a.cn\" title='see rel=\"nofollow\" here'>", false},
        {"<a href=\"http://a.cn\" data-rel=\"nofollow\">", false},
        {"<a href=\"http://a.cn\" data-rel=nofollow>", false},
        // Read as a browser reads them: the first of two rel attributes counts, and
        // a quoted value followed straight by a name still ends the attribute.
        {"<a rel=\"noopener\" href=\"http://a.cn\" rel=\"nofollow\">", false},
        {"<a href=\"http://a.cn\"rel=\"nofollow\">", true},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(relPassesNoWeight(c.tag), c.noWeight) << c.tag;
}

// Each href= is judged by the tag around it. So c.cn's rel=nofollow in its query and title does
// not count, while d.cn's rel=sponsored on a later line of the same tag does.
TEST(RelPassesNoWeight, EveryLinkOfAPageByTheTagAroundItsHref) {
    const QString page = "<div class=\"links\">\n"
                         "<a href=\"http://a.cn\" target=\"_blank\">a</a>\n"
                         "<a rel=\"nofollow\" href=\"http://b.cn\">b</a>\n"
                         "<a href=\"http://c.cn/?rel=nofollow\" title=\"rel=nofollow\">c</a>\n"
                         "<a\nhref=http://d.cn\nrel=sponsored>d</a>\n"
                         "</div>";
    std::vector<bool> noWeight;
    for (qsizetype at = page.indexOf("href="); at >= 0; at = page.indexOf("href=", at + 1))
        noWeight.push_back(relPassesNoWeight(enclosingTag(page, at)));
    EXPECT_EQ(noWeight, std::vector<bool>({false, true, false, true}));
}

// Only a meta tag named robots, googlebot or Baiduspider counts, in any case, attribute order or
// spacing around the name, with nofollow or none in its content. A commented-out tag, bingbot,
// nofollowing, a missing content and an unclosed name quote do not count.
TEST(MetaRobotsNofollow, OnlyARobotsMetaTagThatRefusesFollowing) {
    const struct {
        const char *page;
        bool nofollow;
    } cases[] = {
        {"<head><meta name=\"robots\" content=\"noindex,nofollow\"></head>", true},
        {"<meta content=\"nofollow\" name=\"robots\">", true},
        {"<meta name=\"robots\" content=\"none\">", true},
        {"<META NAME=ROBOTS CONTENT=\"NOINDEX, NOFOLLOW\">", true},
        {"<meta\nname='robots'\r\ncontent='noindex ,\n nofollow'\n/>", true},
        {"<meta charset=utf-8><meta name=\"keywords\" content=\"a,b\">"
         "<meta name=\" robots \" content=\"index, nofollow\">",
         true},
        {"<meta content=\"a>b, nofollow\" name=robots>", true},
        {"<meta name=\"googlebot\" content=\"nofollow\">", true},
        {"<meta name=\"Baiduspider\" content=\"noindex,nofollow\">", true},
        {"<meta name=\"bingbot\" content=\"nofollow\">", false},
        {"<meta name=\"robots content=nofollow><p>x</p>", false},
        {"<meta name=\"robots\" content=\"index,follow\">", false},
        {"<meta name=\"robots\" content=\"noindex\">", false},
        {"<meta name=\"robots\" content=\"nofollowing\">", false},
        {"<meta name=\"description\" content=\"robots nofollow none\">", false},
        {"<meta name=\"robots\">", false},
        {"<metadata name=\"robots\" content=\"nofollow\">", false},
        {"<!-- <meta name=\"robots\" content=\"nofollow\"> --><meta name=robots content=all>",
         false},
        {"<p>name=\"robots\" content=\"nofollow\"</p>", false},
        {"<html><body>no meta at all</body></html>", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(metaRobotsNofollow(c.page), c.nofollow) << c.page;
}

TEST(RobotsForbidsSite, WholeSiteRulesForEveryRobotBaiduspiderAndGooglebot) {
    const struct {
        const char *what;
        const char *robotsTxt;
        bool forbidden;
    } cases[] = {
        {"every robot", "User-agent: *\nDisallow: /\n", true},
        {"every robot, by a pattern", "User-agent: *\nDisallow: /*\n", true},
        {"Baiduspider only", "User-agent: Baiduspider\nDisallow: /\n", true},
        {"Googlebot only, no final line end", "User-agent: Googlebot\nDisallow: /", true},
        {"Baiduspider named with its version", "user-agent: baiduspider/2.0\ndisallow: /\n", true},
        {"consecutive agents share the rules",
         "User-agent: BadBot\nUser-agent: Baiduspider\nDisallow: /\n", true},
        {"a blank line inside a group", "User-agent: *\n\nDisallow: /\n", true},
        {"another line between agent and rule",
         "User-agent: *\nCrawl-delay: 10\nSitemap: http://a.cn/s.xml\nDisallow: /\n", true},
        {"Googlebot's own group kept open, Baiduspider's shut",
         "User-agent: Googlebot\nDisallow: /tmp/\n\nUser-agent: Baiduspider\nDisallow: /\n", true},
        {"a rule ends the group of the agents before it",
         "User-agent: Googlebot\nDisallow: /\nUser-agent: Baiduspider\nAllow: /\n", true},
        {"another robot only", "User-agent: BadBot\nDisallow: /\n", false},
        {"Baiduspider's image robot only", "User-agent: Baiduspider-image\nDisallow: /\n", false},
        {"one folder only", "User-agent: *\nDisallow: /private/\n", false},
        {"an empty Disallow", "User-agent: *\nDisallow:\n", false},
        {"Allow: / overrides", "User-agent: *\nDisallow: /\nAllow: /\n", false},
        {"Allow: / before Disallow", "User-agent: Baiduspider\nAllow: /\nDisallow: /\n", false},
        {"a rule before any agent", "Disallow: /\n", false},
        {"a commented-out rule", "User-agent: *\n# Disallow: /\nDisallow: /cgi-bin/\n", false},
        {"comments everywhere",
         "# keep out\nUser-agent: * # everyone\nDisallow: / # the whole site\n", true},
        {"CRLF, a byte-order mark and capitals", "\xEF\xBB\xBFUSER-AGENT: *\r\nDISALLOW: /\r\n",
         true},
        {"CRLF around an open group", "User-agent: *\r\nDisallow:\r\n\r\n", false},
        {"an HTML page",
         "<!DOCTYPE html>\n<html><head><title>home</title></head>\n"
         "<body><a href=\"/\">disallow: /</a></body></html>\n",
         false},
        {"an empty file", "", false},
    };
    // Comments after '#' are ignored, and a leading byte-order mark, CRLF line ends and capitals
    // are all accepted; an HTML page yields no rules.
    for (const auto &c : cases)
        EXPECT_EQ(robotsForbidsSite(QString::fromUtf8(c.robotsTxt)), c.forbidden) << c.what;
}

// An engine with a group of its own ignores the * group, wherever the groups stand. In the first
// call both engines' own groups leave the site open; in the second, Googlebot's own group shuts
// it.
TEST(RobotsForbidsSite, EachEngineReadsItsOwnGroupBeforeTheStarGroup) {
    EXPECT_FALSE(robotsForbidsSite("User-agent: Baiduspider\nDisallow: /\nAllow: /\n\n"
                                   "User-agent: Googlebot\nDisallow: /admin/\n\n"
                                   "User-agent: *\nDisallow: /tmp/\n"));
    EXPECT_TRUE(robotsForbidsSite("User-agent: Baiduspider\nDisallow:\n\n"
                                  "User-agent: *\nDisallow: /tmp/\n\n"
                                  "User-agent: Googlebot\nDisallow: /\n"));
}

// Only an engine without a group of its own falls back to *. Googlebot does so in the first call,
// so the site is shut; in the second call both engines are named and let in.
TEST(RobotsForbidsSite, AShutStarGroupKeepsOutOnlyTheEnginesWithoutAGroupOfTheirOwn) {
    EXPECT_TRUE(robotsForbidsSite("User-agent: *\nDisallow: /\n\n"
                                  "User-agent: Baiduspider\nDisallow:\n"))
        << "Googlebot has no group of its own";
    EXPECT_FALSE(robotsForbidsSite("User-agent: Baiduspider\nAllow: /\n\n"
                                   "User-agent: Googlebot\nDisallow:\n\n"
                                   "User-agent: *\nDisallow: /\n"))
        << "both engines are let in by name";
}

} // namespace
