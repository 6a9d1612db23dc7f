#include "cli/text_width.h"

#include <array>

namespace tolvera::cli {

namespace {

// The East Asian Wide and Fullwidth ranges of Unicode, as terminals count them.
struct Range {
    char32_t first;
    char32_t last;
};
constexpr std::array<Range, 16> kWide = {{
    {0x1100, 0x115F},   // Hangul Jamo
    {0x2E80, 0x303E},   // CJK radicals, punctuation
    {0x3041, 0x33FF},   // kana, CJK compatibility
    {0x3400, 0x4DBF},   // CJK extension A
    {0x4E00, 0x9FFF},   // CJK unified ideographs
    {0xA000, 0xA4CF},   // Yi
    {0xAC00, 0xD7A3},   // Hangul syllables
    {0xF900, 0xFAFF},   // CJK compatibility ideographs
    {0xFE10, 0xFE19},   // vertical forms
    {0xFE30, 0xFE6F},   // CJK compatibility forms, small forms
    {0xFF00, 0xFF60},   // full-width forms
    {0xFFE0, 0xFFE6},   // full-width signs
    {0x1F300, 0x1F64F}, // pictographs, emoticons
    {0x1F900, 0x1F9FF}, // supplemental pictographs
    {0x20000, 0x2FFFD}, // CJK extensions B and on
    {0x30000, 0x3FFFD}, // CJK extension G and on
}};

int widthOf(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return 0;
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
        category == QChar::Other_Format)
        return 0;
    for (const Range &range : kWide)
        if (c >= range.first && c <= range.last)
            return 2;
    return 1;
}

// The text's code points, a lone surrogate taken as it is.
template <typename Visit> void forEachCodePoint(const QString &text, Visit visit) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            if (!visit(QChar::surrogateToUcs4(c, text[i + 1])))
                return;
            ++i;
        } else if (!visit(char32_t(c.unicode()))) {
            return;
        }
    }
}

} // namespace

int displayWidth(const QString &text) {
    int width = 0;
    forEachCodePoint(text, [&width](char32_t c) {
        width += widthOf(c);
        return true;
    });
    return width;
}

QString padded(const QString &text, int width) {
    const int shown = displayWidth(text);
    return shown >= width ? text : text + QString(width - shown, QLatin1Char(' '));
}

QString fitted(const QString &text, int width) {
    if (displayWidth(text) <= width)
        return text;
    const QString ellipsis = QStringLiteral("…");
    QString kept;
    int used = 0;
    forEachCodePoint(text, [&](char32_t c) {
        const int w = widthOf(c);
        if (used + w > width - 1)
            return false;
        used += w;
        kept += QString::fromUcs4(&c, 1);
        return true;
    });
    return kept + ellipsis;
}

} // namespace tolvera::cli
