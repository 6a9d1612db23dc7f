#include "linkaudit/robots_rules.h"

#include <QByteArray>
#include <algorithm>
#include <array>

namespace tolvera {

namespace {

// The home page: the only path the audit asks about.
constexpr QByteArrayView kHomePage = "/";

enum Agent { Everyone, Baiduspider, Googlebot, AgentCount };

// The product tokens the audit knows by name, in Agent order after Everyone.
constexpr QByteArrayView kProductTokens[AgentCount] = {{}, "baiduspider", "googlebot"};

// What the groups of one agent say of the home page: the longest matching Allow and
// Disallow rule, -1 for none. Enough to merge any number of groups in one pass.
struct HomePageRules {
    bool named = false; // some group names the agent
    qsizetype longestAllow = -1;
    qsizetype longestDisallow = -1;

    // An Allow of the same length wins; no matching rule leaves the page open.
    bool keepsOut() const { return longestDisallow > longestAllow; }
};

bool isProductTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool sameIgnoringCase(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The agent a User-agent value names: its product token, the name before any
// "/version" or comment, compared ignoring case. -1 for every other robot.
int agentNamed(QByteArrayView value) {
    if (value.startsWith('*') && (value.size() == 1 || isBlank(value[1])))
        return Everyone;
    qsizetype end = 0;
    while (end < value.size() && isProductTokenChar(value[end]))
        ++end;
    const QByteArrayView token = value.first(end);
    for (int agent = Everyone + 1; agent < AgentCount; ++agent)
        if (sameIgnoringCase(token, kProductTokens[agent]))
            return agent;
    return -1;
}

// Whether `pattern` matches the start of `path` ('*' standing for any run), or the
// whole path when `anchored`. Greedy with a return to the last '*': each mismatch
// moves the start of that star's run by one, so a path of one character costs one
// walk over the pattern whatever the pattern holds.
bool patternMatches(QByteArrayView pattern, QByteArrayView path, bool anchored) {
    qsizetype p = 0;
    qsizetype s = 0;
    qsizetype star = -1;
    qsizetype starRun = 0;
    while (s < path.size()) {
        if (!anchored && p == pattern.size())
            return true;
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starRun = s;
        } else if (p < pattern.size() && pattern[p] == path[s]) {
            ++p;
            ++s;
        } else if (star >= 0) {
            p = star + 1;
            s = ++starRun;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// A rule's path pattern against a path: only a final '$' anchors the end.
bool ruleMatches(QByteArrayView rule, QByteArrayView path) {
    if (rule.endsWith('$'))
        return patternMatches(rule.chopped(1), path, true);
    return patternMatches(rule, path, false);
}

// The bytes of a byte-order mark that the file starts with, even a mark cut short.
qsizetype byteOrderMarkSize(QByteArrayView file) {
    constexpr QByteArrayView kMark = "\xEF\xBB\xBF";
    qsizetype size = 0;
    while (size < kMark.size() && size < file.size() && file[size] == kMark[size])
        ++size;
    return size;
}

// Calls take(line) for each line of the file, without its end.
template <typename Take> void forEachLine(QByteArrayView file, Take take) {
    const qsizetype size = file.size();
    qsizetype start = byteOrderMarkSize(file);
    while (start <= size) {
        // CR, LF and CR LF all end a line; a CR LF leaves an empty line behind, which
        // is skipped like any blank line.
        qsizetype end = start;
        while (end < size && file[end] != '\n' && file[end] != '\r')
            ++end;
        take(file.sliced(start, end - start));
        start = end + 1;
    }
}

std::array<HomePageRules, AgentCount> readRules(QByteArrayView file) {
    std::array<HomePageRules, AgentCount> rules;
    // The agents the rules read now belong to, as a set: a file may name "*" in a
    // group hundreds of thousands of times, and each rule must cost the same anyway.
    unsigned group = 0;
    bool groupHasRule = true; // so that the first User-agent line starts a group
    forEachLine(file, [&](QByteArrayView line) {
        const qsizetype comment = line.indexOf('#');
        if (comment >= 0)
            line = line.first(comment);
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            return;
        const QByteArrayView field = line.first(colon).trimmed();
        const QByteArrayView value = line.sliced(colon + 1).trimmed();

        if (sameIgnoringCase(field, "user-agent")) {
            // Consecutive User-agent lines share the rules that follow them; one that
            // comes after a rule opens the next group.
            if (groupHasRule) {
                group = 0;
                groupHasRule = false;
            }
            const int agent = agentNamed(value);
            if (agent >= 0) {
                group |= 1u << agent;
                rules[static_cast<std::size_t>(agent)].named = true;
            }
            return;
        }
        const bool allow = sameIgnoringCase(field, "allow");
        if (!allow && !sameIgnoringCase(field, "disallow"))
            return; // Sitemap, Crawl-delay and the like neither shut nor open a group
        groupHasRule = true;
        // An empty rule ("Disallow:") matches no path: it keeps nothing out.
        if (group == 0 || value.isEmpty() || !ruleMatches(value, kHomePage))
            return;
        for (int agent = 0; agent < AgentCount; ++agent) {
            if ((group & (1u << agent)) == 0)
                continue;
            HomePageRules &own = rules[static_cast<std::size_t>(agent)];
            qsizetype &longest = allow ? own.longestAllow : own.longestDisallow;
            longest = std::max(longest, value.size());
        }
    });
    return rules;
}

} // namespace

HomePageBarred robotsBarHomePage(QByteArrayView robotsTxt) {
    const std::array<HomePageRules, AgentCount> rules = readRules(robotsTxt);
    const auto obeyed = [&rules](Agent agent) -> const HomePageRules & {
        const HomePageRules &own = rules[agent];
        return own.named ? own : rules[Everyone];
    };
    return {obeyed(Baiduspider).keepsOut(), obeyed(Googlebot).keepsOut(),
            rules[Everyone].keepsOut()};
}

bool robotsFileForbidsSite(QByteArrayView robotsTxt) {
    // A "*" group that shuts everyone out still lets in an engine with an open group
    // of its own: what counts is what each engine obeys.
    const HomePageBarred barred = robotsBarHomePage(robotsTxt);
    return barred.baiduspider || barred.googlebot;
}

bool robotsForbidsSite(const QString &robotsTxt) {
    return robotsFileForbidsSite(robotsTxt.toUtf8());
}

} // namespace tolvera
