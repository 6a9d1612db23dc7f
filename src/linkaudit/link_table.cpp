#include "linkaudit/link_table.h"

#include "platform/charset.h"

#include <QStringEncoder>
#include <algorithm>

namespace tolvera {

namespace {

// The host as the lookups compare it: two hosts have the same key exactly when
// QString::compare(Qt::CaseInsensitive) finds them equal. That compare folds each
// character alone and leaves a lone surrogate as it is, where QString::toCaseFolded
// turns one into U+FFFD as soon as anything else in the text changes.
QString hostKey(const QString &host) {
    QString key(host.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < host.size();) {
        const QChar c = host.at(i);
        if (c.isHighSurrogate() && i + 1 < host.size() && host.at(i + 1).isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, host.at(i + 1)));
            key[i] = QChar(QChar::highSurrogate(folded));
            key[i + 1] = QChar(QChar::lowSurrogate(folded));
            i += 2;
        } else {
            key[i] = c.toCaseFolded();
            ++i;
        }
    }
    return key;
}

} // namespace

const std::array<LinkFieldDefinition, kLinkFieldCount> &LinkTable::definitions() {
    static const std::array<LinkFieldDefinition, kLinkFieldCount> fields = {{
        {"seq", true, 0},
        {"http", false, 30},
        {"ggsl", false, 20},
        {"Pr", false, 20},
        {"bdsl", false, 20},
        {"bdkz", false, 20},
        {"lzs", false, 20},
        {"fl", false, 20},
        {"ljqz", false, 20},
    }};
    return fields;
}

QString cutToBytes(const QString &text, int width) {
    if (text.size() <= width) {
        // A host as hosts are: shorter than its field, and mostly ASCII, a byte a
        // character; a harvest cuts every link, and an encoder is dear to make.
        const bool ascii =
            std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii || encodeGbk(text).size() <= width)
            return text;
    }
    // A page may send a "host" of megabytes: it is encoded a character at a time,
    // and no further than the field. One encoder for the whole start, as encodeGbk
    // would encode it: a high surrogate without its low half costs its substitute
    // only once the next character shows it alone, and never more than once.
    QStringEncoder encoder("GB18030");
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                          text.at(end + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        used += QByteArray(encoder.encode(QStringView(text).sliced(end, length))).size();
        if (used > width)
            break;
        end += length;
    }
    return text.left(end);
}

void LinkTable::clear() {
    rows_.clear();
    firstRowOf_.clear();
}

void LinkTable::append(qint32 seq, const QString &http) {
    LinkRow row;
    row.seq = seq;
    row.texts[LF_HTTP] = cutToBytes(http, definitions()[LF_HTTP].width);
    const QString key = hostKey(row.texts[LF_HTTP]);
    rows_.push_back(std::move(row));
    // The newest row: first only for a host no earlier row has.
    if (!firstRowOf_.contains(key))
        firstRowOf_.insert(key, count() - 1);
}

void LinkTable::setText(int row, LinkField field, const QString &text) {
    QString &stored = rows_.at(static_cast<std::size_t>(row)).texts[field];
    if (field != LF_HTTP) {
        stored = cutToBytes(text, definitions()[field].width);
        return;
    }
    const QString oldKey = hostKey(stored);
    stored = cutToBytes(text, definitions()[field].width);
    rehomeHost(row, oldKey);
}

// The row's host changed from one with oldKey: the row may now come first for its
// new host, and its old host passes to the next row that has it, if any.
void LinkTable::rehomeHost(int row, const QString &oldKey) {
    const QString newKey = hostKey(this->row(row).text(LF_HTTP));
    if (newKey == oldKey)
        return;
    const auto first = firstRowOf_.constFind(newKey);
    if (first == firstRowOf_.cend() || *first > row)
        firstRowOf_.insert(newKey, row);
    if (firstRowOf_.value(oldKey, -1) != row)
        return;
    for (int later = row + 1; later < count(); ++later) {
        if (hostKey(this->row(later).text(LF_HTTP)) == oldKey) {
            firstRowOf_.insert(oldKey, later);
            return;
        }
    }
    firstRowOf_.remove(oldKey);
}

int LinkTable::findHttp(const QString &host) const {
    return firstRowOf_.value(hostKey(cutToBytes(host, definitions()[LF_HTTP].width)), -1);
}

void LinkTable::setNofollow(int row, bool nofollow) {
    rows_.at(static_cast<std::size_t>(row)).nofollow = nofollow;
}

} // namespace tolvera
