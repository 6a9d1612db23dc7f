/*
 * Prepares typed sites or keywords: only ASCII blanks at the ends are trimmed, the first C0, DEL
 * or C1 control is found, and a control is named in upper-case hex for a message.
 */
#include "cli/typed_text.h"

namespace tolvera::cli {

namespace {

bool isEdgeBlank(QChar c) {
    switch (c.unicode()) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
        return true;
    default:
        return false;
    }
}

} // namespace

QString withoutEdgeBlanks(const QString &text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isEdgeBlank(text.at(begin)))
        ++begin;
    // Stopping at begin means an all-blank text ends empty, with each character looked at once.
    while (end > begin && isEdgeBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<char16_t> firstControl(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            return c.unicode();
    return std::nullopt;
}

QString controlName(char16_t control) {
    return QStringLiteral("U+%1")
        .arg(static_cast<unsigned>(control), 4, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace tolvera::cli
