#include "platform/charset.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tolvera {

namespace {

bool isBareName(const QString &name) {
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                        (u >= '0' && u <= '9') || u == '-' || u == '_' || u == '.' || u == ':';
        if (!ok)
            return false;
    }
    return true;
}

QByteArray decoderName(const QString &name) {
    const QString lower = name.toLower();
    if (lower == u"gb2312" || lower == u"gbk")
        return QByteArrayLiteral("GB18030");
    return name.toLatin1();
}

// A page may declare UTF-16 or UTF-32 and hold half of a surrogate pair, or a
// surrogate's value as a UTF-32 character: a lone surrogate is no character, and
// the JSON or UTF-8 it reaches would be rejected by strict readers as a whole.
QString withoutLoneSurrogates(QString text) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        else
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

std::optional<QString> decodeCharset(const QByteArray &bytes, const QString &charsetName) {
    if (!isBareName(charsetName))
        return std::nullopt;
    QStringDecoder decoder(decoderName(charsetName).constData());
    if (!decoder.isValid())
        return std::nullopt;
    return withoutLoneSurrogates(decoder.decode(bytes));
}

QByteArray encodeGbk(const QString &text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QString decodeGbk(const QByteArray &bytes) {
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

} // namespace tolvera
