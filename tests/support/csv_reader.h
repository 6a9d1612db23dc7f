#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <optional>

namespace testsupport {

// A strict RFC 4180 reader, to check written CSV against: fields quoted or bare,
// quotes doubled inside quoted fields, CR, LF and ',' allowed only inside quotes,
// every record ended by CRLF except perhaps the last. Anything else, invalid UTF-8
// included, is no CSV: nullopt. A leading byte-order mark is taken off and reported
// through *hadBom. An empty record comes back as one empty field.
inline std::optional<QList<QStringList>> readCsv(const QByteArray &bytes, bool *hadBom = nullptr) {
    static const QByteArray bom("\xEF\xBB\xBF");
    const bool withBom = bytes.startsWith(bom);
    if (hadBom)
        *hadBom = withBom;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(withBom ? bytes.sliced(bom.size()) : bytes);
    if (decoder.hasError())
        return std::nullopt;

    QList<QStringList> records;
    const qsizetype size = text.size();
    qsizetype i = 0;
    QStringList record;
    while (i < size) {
        QString field;
        if (text[i] == u'"') {
            ++i;
            for (;;) {
                if (i >= size)
                    return std::nullopt; // unterminated quote
                if (text[i] == u'"') {
                    if (i + 1 < size && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < size && text[i] != u',' && text[i] != u'\r') {
                if (text[i] == u'"' || text[i] == u'\n')
                    return std::nullopt;
                field += text[i++];
            }
        }
        record.append(field);
        if (i >= size)
            break;
        if (text[i] == u',') {
            ++i;
            if (i >= size)
                record.append(QString()); // a trailing ',' ends with an empty field
            continue;
        }
        if (text[i] != u'\r' || i + 1 >= size || text[i + 1] != u'\n')
            return std::nullopt; // text after a closing quote, or a CR without its LF
        i += 2;
        records.append(record);
        record.clear();
    }
    if (!record.isEmpty())
        records.append(record);
    return records;
}

} // namespace testsupport
