// Whether a link passes weight: the tag around each link of a page, its rel, the
// page's meta robots, and a robots.txt. The whole input is both a page (UTF-8) and
// a robots.txt, decoded and as its bytes; each reader must ignore letter case and,
// for robots.txt, line ends and a byte-order mark.

#include "fetch/text.h"
#include "fuzz_input.h"
#include "linkaudit/link_weight.h"
#include "linkaudit/robots_rules.h"

namespace {

// Every tag reported around a link starts at a '<' before the link, holds no '>'
// but its last character, and reaches at least the link's start.
void checkTagsAroundLinks(const QString &page) {
    using fuzzing::require;
    int links = 0;
    for (qsizetype at = page.indexOf(u"href="); at >= 0 && links < 64;
         at = page.indexOf(u"href=", at + 1), ++links) {
        const QString tag = tolvera::enclosingTag(page, at);
        if (tag.isEmpty())
            continue;
        const qsizetype open = page.lastIndexOf(u'<', at);
        require(tag.startsWith(u'<') && page.mid(open).startsWith(tag), "a tag is the page's own",
                tag);
        require(open + tag.size() > at, "a tag reaches the link", tag);
        require(!tag.chopped(1).contains(u'>'), "a tag ends at its first '>'", tag);
        require(tolvera::relPassesNoWeight(tag) ==
                    tolvera::relPassesNoWeight(tolvera::asciiLower(tag)),
                "rel ignores letter case", tag);
    }
}

// robots.txt as the audit reads it, from the bytes that came: line ends and a
// byte-order mark, whole or cut short, change nothing.
void checkRobotsBytes(const QByteArray &bytes) {
    using fuzzing::require;
    const tolvera::HomePageBarred barred = tolvera::robotsBarHomePage(bytes);
    require(tolvera::robotsFileForbidsSite(bytes) == (barred.baiduspider || barred.googlebot),
            "robots.txt forbids the site when it bars an engine");
    QByteArray lf = bytes;
    lf.replace("\r\n", "\n");
    QByteArray cr = lf;
    cr.replace('\n', '\r');
    require(tolvera::robotsBarHomePage(lf) == tolvera::robotsBarHomePage(cr),
            "robots.txt reads CR as LF");
    if (!bytes.isEmpty() && static_cast<unsigned char>(bytes[0]) >= 0x80)
        return; // a mark in front would join the bytes it starts with
    for (const char *mark : {"\xEF\xBB\xBF", "\xEF\xBB", "\xEF"})
        require(tolvera::robotsBarHomePage(QByteArray(mark) + bytes) == barred,
                "robots.txt skips a byte-order mark");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using fuzzing::require;
    fuzzing::Input input(data, size);
    const QByteArray bytes = input.rest();
    const QString text = QString::fromUtf8(bytes);
    const QString lowered = tolvera::asciiLower(text);

    checkTagsAroundLinks(lowered);
    require(tolvera::metaRobotsNofollow(text) == tolvera::metaRobotsNofollow(lowered),
            "meta robots ignores letter case");

    const bool forbids = tolvera::robotsForbidsSite(text);
    require(forbids == tolvera::robotsForbidsSite(lowered), "robots.txt ignores letter case");
    QString crlf = text;
    crlf.remove(u'\r').replace(u'\n', QStringLiteral("\r\n"));
    QString lf = text;
    lf.remove(u'\r');
    require(tolvera::robotsForbidsSite(crlf) == tolvera::robotsForbidsSite(lf),
            "robots.txt reads CRLF as LF");
    checkRobotsBytes(bytes);
    return 0;
}
