/*
 * Replaces each UTF-16 unit that could act on a terminal with one U+FFFD, so the text keeps its
 * length; tabs stay only under Tabs::Keep. The list form does this to every cell.
 */
#include "cli/terminal_text.h"

namespace tolvera::cli {

namespace {

constexpr QChar kReplacement(0xFFFD);

bool isUnsafe(char16_t c, Tabs tabs) {
    if (c == u'\t')
        return tabs == Tabs::Replace;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString terminalSafe(const QString &text, Tabs tabs) {
    QString safe = text;
    const qsizetype size = safe.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = safe.at(i);
        // A valid pair is stepped over whole, so its low half is never taken for a lone surrogate.
        if (c.isHighSurrogate() && i + 1 < size && safe.at(i + 1).isLowSurrogate()) {
            ++i; // a whole pair: a character beyond the basic plane
            continue;
        }
        if (c.isSurrogate() || isUnsafe(c.unicode(), tabs))
            safe[i] = kReplacement;
    }
    return safe;
}

QList<QStringList> terminalSafe(QList<QStringList> rows, Tabs tabs) {
    for (QStringList &row : rows)
        for (QString &cell : row)
            cell = terminalSafe(cell, tabs);
    return rows;
}

} // namespace tolvera::cli
