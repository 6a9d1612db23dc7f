#include "fetch/getqty.h"

#include "fetch/gethtml.h"
#include "platform/tregexp.h"

namespace tolvera {

namespace {

// The count cut from a page that has arrived (or failed to): text and cause.
Finding qtyOnPage(const FetchedPage &page, const QString &pattern) {
    try {
        TRegExp re;
        re.Global = true;
        re.Multiline = true;
        re.Pattern = pattern;
        re.IgnoreCase = true;
        if (!re.Test(page.text))
            return {QStringLiteral("0"), page.missing(), {}};
        return {replacestr(re.Execute(page.text).Item(0).Value()), {}, {}};
    } catch (...) {
        return {QStringLiteral("0"), {FailureKind::PatternError}, {}};
    }
}

} // namespace

QString getqty(const QString &address, const QString &charset, const QString &pattern) {
    return qtyFinding(address, charset, pattern).text;
}

Finding qtyFinding(const QString &address, const QString &charset, const QString &pattern) {
    Finding found = qtyOnPage(fetchPage(address, charset), pattern);
    found.address = address;
    return found;
}

QString qtyFromPage(const QString &page, const QString &pattern) {
    return qtyOnPage({page, {}, 0}, pattern).text;
}

QString replacestr(const QString &text) {
    QString withoutClass = text;
    withoutClass.remove(QStringLiteral("rank_font_y2"));
    QString digits;
    for (const QChar c : withoutClass) {
        if (c == u',' || (c >= u'0' && c <= u'9'))
            digits.append(c);
    }
    digits.remove(u',');
    return digits;
}

} // namespace tolvera
