#include "linkaudit/link_weight.h"

#include <QList>
#include <QStringView>
#include <initializer_list>

namespace tolvera {

namespace {

struct Attribute {
    QStringView name;
    QStringView value;
};

bool isHtmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool endsAttributeName(QChar c) {
    return isHtmlSpace(c) || c == u'/' || c == u'>' || c == u'=';
}

// The attributes of a tag from `from` (just past its name) to the '>' that closes
// it outside quotes, or to the end of the text, read the way a browser reads them:
// a quoted value runs to its closing quote whatever it holds, so that "rel=" inside
// an address or a title is text and never an attribute. *end (when given) receives
// the position of that '>' or the text's size.
QList<Attribute> attributesFrom(QStringView text, qsizetype from, qsizetype *end = nullptr) {
    QList<Attribute> attributes;
    const qsizetype size = text.size();
    qsizetype i = from;
    while (i < size) {
        while (i < size && (isHtmlSpace(text[i]) || text[i] == u'/'))
            ++i;
        if (i >= size || text[i] == u'>')
            break;
        const qsizetype nameStart = i++; // a leading '=' belongs to the name, as in HTML
        while (i < size && !endsAttributeName(text[i]))
            ++i;
        Attribute attribute{text.sliced(nameStart, i - nameStart), {}};
        qsizetype j = i;
        while (j < size && isHtmlSpace(text[j]))
            ++j;
        if (j < size && text[j] == u'=') {
            i = j + 1;
            while (i < size && isHtmlSpace(text[i]))
                ++i;
            if (i < size && (text[i] == u'"' || text[i] == u'\'')) {
                const qsizetype close = text.indexOf(text[i], i + 1);
                const qsizetype valueEnd = close < 0 ? size : close;
                attribute.value = text.sliced(i + 1, valueEnd - i - 1);
                i = close < 0 ? size : close + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < size && !isHtmlSpace(text[i]) && text[i] != u'>')
                    ++i;
                attribute.value = text.sliced(valueStart, i - valueStart);
            }
        }
        attributes.append(attribute);
    }
    if (end)
        *end = i < size ? i : size;
    return attributes;
}

// A browser keeps the first of repeated attributes and drops the rest; so does this.
const Attribute *firstNamed(const QList<Attribute> &attributes, QStringView name) {
    for (const Attribute &attribute : attributes)
        if (attribute.name.compare(name, Qt::CaseInsensitive) == 0)
            return &attribute;
    return nullptr;
}

template <typename Separator>
bool hasToken(QStringView value, Separator isSeparator, std::initializer_list<QStringView> wanted) {
    const qsizetype size = value.size();
    qsizetype i = 0;
    while (i < size) {
        while (i < size && isSeparator(value[i]))
            ++i;
        const qsizetype start = i;
        while (i < size && !isSeparator(value[i]))
            ++i;
        const QStringView token = value.sliced(start, i - start);
        for (const QStringView w : wanted)
            if (!token.isEmpty() && token.compare(w, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

// The position just past "<name" when the tag at `at` is called `name`, else -1.
qsizetype pastTagName(QStringView text, qsizetype at, QStringView name) {
    const qsizetype end = at + 1 + name.size();
    if (end > text.size() || text[at] != u'<' ||
        text.sliced(at + 1, name.size()).compare(name, Qt::CaseInsensitive) != 0)
        return -1;
    return end == text.size() || isHtmlSpace(text[end]) || text[end] == u'/' || text[end] == u'>'
               ? end
               : -1;
}

} // namespace

QString enclosingTag(const QString &page, qsizetype at) {
    if (at < 0 || at >= page.size())
        return {};
    // Back to the nearest '<' or '>', whichever comes first: a '>' means `at` is
    // outside every tag. Stopping there keeps a page of many links linear.
    qsizetype open = at;
    while (open >= 0 && page[open] != u'<' && page[open] != u'>')
        --open;
    if (open < 0 || page[open] != u'<')
        return {};
    const qsizetype close = page.indexOf(u'>', at);
    return close < 0 ? page.mid(open) : page.mid(open, close - open + 1);
}

bool relPassesNoWeight(const QString &tag) {
    const QStringView text(tag);
    qsizetype from = 0;
    if (text.startsWith(u'<')) {
        from = 1;
        while (from < text.size() && !isHtmlSpace(text[from]) && text[from] != u'/' &&
               text[from] != u'>')
            ++from;
    }
    const QList<Attribute> attributes = attributesFrom(text, from);
    const Attribute *rel = firstNamed(attributes, u"rel");
    // Some site builders write the list with commas: "external,nofollow".
    const auto isRelSeparator = [](QChar c) { return c == u',' || isHtmlSpace(c); };
    return rel && hasToken(rel->value, isRelSeparator, {u"nofollow", u"sponsored", u"ugc"});
}

bool metaRobotsNofollow(const QString &page) {
    // Every robot, or one of the two engines the audit cares about by name.
    static const std::initializer_list<QStringView> kRobotNames = {u"robots", u"baiduspider",
                                                                   u"googlebot"};
    const QStringView text(page);
    const auto isContentSeparator = [](QChar c) { return c == u',' || isHtmlSpace(c); };
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        // A robots tag that the site has commented out tells robots nothing.
        if (text.sliced(at).startsWith(u"<!--")) {
            const qsizetype end = text.indexOf(u"-->", at + 4);
            if (end < 0)
                return false;
            at = end + 2;
            continue;
        }
        const qsizetype from = pastTagName(text, at, u"meta");
        if (from < 0)
            continue;
        // Reading on from the tag's end keeps a page full of unclosed quotes linear.
        qsizetype tagEnd = 0;
        const QList<Attribute> attributes = attributesFrom(text, from, &tagEnd);
        at = tagEnd;
        const Attribute *name = firstNamed(attributes, u"name");
        const Attribute *content = firstNamed(attributes, u"content");
        if (name && content && hasToken(name->value.trimmed(), isHtmlSpace, kRobotNames) &&
            hasToken(content->value, isContentSeparator, {u"nofollow", u"none"}))
            return true;
    }
    return false;
}

} // namespace tolvera
