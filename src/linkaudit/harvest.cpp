#include "linkaudit/harvest.h"

#include "fetch/gethtml.h"
#include "fetch/recipe_frame.h"
#include "fetch/text.h"
#include "linkaudit/link_weight.h"

namespace tolvera {

namespace {

const QString kLinkStart = QStringLiteral("href=http://");

// What a link's text is cut at, in this order: the path, the query, then the
// attributes that the removed spaces ran into the address.
QString beforeFirst(const QString &text, const QString &mark) {
    const qsizetype at = text.indexOf(mark);
    return at < 0 ? text : text.left(at);
}

QString beforeAttribute(const QString &text, const QString &attribute) {
    const QString trimmed = trimControls(text);
    return trimmed.contains(attribute) ? beforeFirst(trimmed, attribute) : text;
}

// The portals, engines and registry whose links are never friend links: a link
// whose text mentions one of them anywhere is dropped.
const QStringList &excludedDomains() {
    static const QStringList domains = {
        QStringLiteral("baidu.com"),     QStringLiteral("yahoo.com"),
        QStringLiteral("google.com"),    QStringLiteral("google.cn"),
        QStringLiteral("google.com.hk"), QStringLiteral("miibeian.gov.cn"),
        QStringLiteral("qq.com"),        QStringLiteral("soso.com"),
        QStringLiteral("sina.com.cn"),   QStringLiteral("163.com"),
    };
    return domains;
}

bool mentionsExcluded(const QString &linkText) {
    for (const QString &domain : excludedDomains())
        if (linkText.contains(domain))
            return true;
    return false;
}

// The link text of one match of "href=...>", cleaned and cut down to its host; empty
// when the link is no friend link of the site at `own` (an ownAddress()).
QString friendHost(const QString &match, const QString &own) {
    QString text = match;
    for (const char16_t removed : {u'\n', u'\r', u' ', u'"', u'\'', u'>'})
        text.remove(QChar(removed));
    if (trimControls(text.left(kLinkStart.size())) != kLinkStart || mentionsExcluded(text))
        return {};
    text.remove(kLinkStart);
    text = beforeFirst(beforeFirst(text, QStringLiteral("/")), QStringLiteral("?"));
    text =
        beforeAttribute(beforeAttribute(text, QStringLiteral("target=")), QStringLiteral("title="));
    if (text.contains(own) || trimControls(text).isEmpty())
        return {};
    return text;
}

} // namespace

QString ownAddress(const QString &address) {
    return asciiLower(trimControls(address)).remove(u' ');
}

QString homePageAddress(const QString &address) {
    return QStringLiteral("http://") + ownAddress(address);
}

FetchedPage fetchHomePage(const QString &address) {
    return fetchPage(homePageAddress(address), QStringLiteral("utf-8"));
}

QString getqty1(LinkTable &table, const QString &address) {
    try {
        return harvestPage(table, fetchHomePage(address).text, ownAddress(address));
    } catch (...) {
        return QStringLiteral("0");
    }
}

Finding harvestHomePage(LinkTable &table, const QString &address) {
    const QString asked = homePageAddress(address);
    try {
        const FetchedPage page = fetchHomePage(address);
        const QString count = harvestPage(table, page.text, ownAddress(address));
        return {count, count == QLatin1String("0") ? page.missing() : Failure(), asked};
    } catch (...) {
        return {QStringLiteral("0"), Failure(FailureKind::InternalError), asked};
    }
}

QString harvestPage(LinkTable &table, const QString &page, const QString &own) {
    try {
        const std::optional<TMatchCollection> links =
            matchPage(QStringLiteral("href=([\\s\\S]+?)>"), true, page);
        if (!links)
            return QStringLiteral("0");
        const TMatchCollection &matches = *links;
        qint32 counter = 0;
        for (int i = 0; i < matches.Count(); ++i) {
            const TMatch match = matches.Item(i);
            const QString host = friendHost(match.Value(), own);
            if (host.isEmpty())
                continue;
            // rel may stand before href: the whole tag around the match decides.
            const bool nofollow = relPassesNoWeight(enclosingTag(page, match.FirstIndex()));
            if (const int row = table.findHttp(host); row >= 0) {
                if (!nofollow)
                    table.setNofollow(row, false); // one followed link is enough
                continue;
            }
            table.append(++counter, host);
            table.setNofollow(table.count() - 1, nofollow);
        }
        return QString::number(table.count());
    } catch (...) {
        return QStringLiteral("0");
    }
}

} // namespace tolvera
