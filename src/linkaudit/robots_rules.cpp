#include "linkaudit/robots_rules.h"

#include <QStringView>

namespace tolvera {

namespace {

// What one agent's rules say about the site root.
struct RootRules {
    bool named = false; // some group names the agent
    bool disallowed = false;
    bool allowed = false;
};

enum Agent { Everyone, Baiduspider, Googlebot, AgentCount };

bool isProductTokenChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'-' || u == u'_';
}

// The agent a User-agent value names: its product token, the name before any
// "/version" or comment, compared ignoring case. -1 for every other robot.
int agentNamed(QStringView value) {
    if (value.startsWith(u'*') && (value.size() == 1 || value[1].isSpace()))
        return Everyone;
    qsizetype end = 0;
    while (end < value.size() && isProductTokenChar(value[end]))
        ++end;
    const QStringView token = value.first(end);
    if (token.compare(QStringView(u"baiduspider"), Qt::CaseInsensitive) == 0)
        return Baiduspider;
    if (token.compare(QStringView(u"googlebot"), Qt::CaseInsensitive) == 0)
        return Googlebot;
    return -1;
}

bool forbids(const RootRules &rules) {
    return rules.disallowed && !rules.allowed;
}

} // namespace

bool robotsForbidsSite(const QString &robotsTxt) {
    QStringView text(robotsTxt);
    if (text.startsWith(QChar(0xFEFF)))
        text = text.sliced(1);

    RootRules rules[AgentCount];
    // The agents the rules read now belong to, as a set: a file may name "*" in a
    // group hundreds of thousands of times, and each rule must cost the same anyway.
    unsigned group = 0;
    bool groupHasRule = true; // so that the first User-agent line starts a group
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        // CR, LF and CRLF all end a line; a CRLF leaves an empty line behind, which
        // is skipped like any blank line.
        qsizetype lineEnd = lineStart;
        while (lineEnd < text.size() && text[lineEnd] != u'\n' && text[lineEnd] != u'\r')
            ++lineEnd;
        QStringView line = text.sliced(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        const qsizetype comment = line.indexOf(u'#');
        if (comment >= 0)
            line = line.first(comment);
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QStringView field = line.first(colon).trimmed();
        const QStringView value = line.sliced(colon + 1).trimmed();

        if (field.compare(QStringView(u"user-agent"), Qt::CaseInsensitive) == 0) {
            // Consecutive User-agent lines share the rules that follow them; one that
            // comes after a rule opens the next group.
            if (groupHasRule) {
                group = 0;
                groupHasRule = false;
            }
            const int agent = agentNamed(value);
            if (agent >= 0) {
                group |= 1u << agent;
                rules[agent].named = true;
            }
            continue;
        }
        const bool disallow = field.compare(QStringView(u"disallow"), Qt::CaseInsensitive) == 0;
        const bool allow = field.compare(QStringView(u"allow"), Qt::CaseInsensitive) == 0;
        if (!disallow && !allow)
            continue; // Sitemap, Crawl-delay and the like neither shut nor open a group
        groupHasRule = true;
        for (int agent = 0; agent < AgentCount; ++agent) {
            if ((group & (1u << agent)) == 0)
                continue;
            if (disallow && (value == u"/" || value == u"/*"))
                rules[agent].disallowed = true;
            if (allow && value == u"/")
                rules[agent].allowed = true;
        }
    }

    const auto effective = [&rules](Agent agent) {
        return rules[agent].named ? rules[agent] : rules[Everyone];
    };
    // A "*" group that shuts everyone out still lets in an engine with an open group
    // of its own: what counts is what each engine obeys.
    return forbids(effective(Baiduspider)) || forbids(effective(Googlebot));
}

} // namespace tolvera
