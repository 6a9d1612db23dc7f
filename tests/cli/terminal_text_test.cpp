// Remote texts on their way to a terminal: nothing in them may act on it.
#include "cli/progress_line.h"
#include "cli/terminal_text.h"
#include "cli/text_width.h"

#include <gtest/gtest.h>

using namespace tolvera::cli;

namespace {

// U+FFFD, the character that takes the place of each removed control, override or lone surrogate.
const QString kReplacement(QChar(0xFFFD));

// Each case gives the expected text for Tabs::Replace (tables) and for Tabs::Keep (CSV); only the
// tab case differs between the two.
TEST(TerminalSafe, ControlsOverridesAndLoneSurrogatesBecomeReplacements) {
    struct Case {
        const char *what;
        QString text;
        QString table; // Tabs::Replace
        QString csv;   // Tabs::Keep
    };
    const QString r = kReplacement;
    // ESC and BEL each become one U+FFFD while the printable rest of a sequence such as "]0;PWNED"
    // stays; the left-to-right mark U+200E is kept, unlike overrides and isolates.
    const Case cases[] = {
        {"a window title and a colour", QString::fromUtf8("Shop\x1b]0;PWNED\x07\x1b[31mred"),
         "Shop" + r + "]0;PWNED" + r + r + "[31mred", "Shop" + r + "]0;PWNED" + r + r + "[31mred"},
        {"NUL, line ends, DEL", QString::fromUtf8("a\0b\r\nc\x7f", 7),
         "a" + r + "b" + r + r + "c" + r, "a" + r + "b" + r + r + "c" + r},
        {"a tab", "a\tb", "a" + r + "b", "a\tb"},
        {"C1 controls (CSI, NEL)", QString(QChar(0x9B)) + "2J" + QChar(0x85) + QChar(0x80),
         r + "2J" + r + r, r + "2J" + r + r},
        {"bidi overrides and isolates",
         QString("x") + QChar(0x202E) + "gpj.exe" + QChar(0x202A) + QChar(0x2066) + QChar(0x2069),
         "x" + r + "gpj.exe" + r + r + r, "x" + r + "gpj.exe" + r + r + r},
        {"lone surrogates", QString(QChar(0xD800)) + "a" + QChar(0xDC00), r + "a" + r, r + "a" + r},
        {"what stays", QString::fromUtf8("晨光茶叶 ＡＢ é \u200e ") + QString::fromUcs4(U"😀𠀀"),
         QString::fromUtf8("晨光茶叶 ＡＢ é \u200e ") + QString::fromUcs4(U"😀𠀀"),
         QString::fromUtf8("晨光茶叶 ＡＢ é \u200e ") + QString::fromUcs4(U"😀𠀀")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(terminalSafe(c.text, Tabs::Replace), c.table) << c.what;
        EXPECT_EQ(terminalSafe(c.text, Tabs::Keep), c.csv) << c.what;
    }
}

TEST(TerminalSafe, TheProgressLineShowsAHostileSiteNameAsText) {
    // The last argument is a width; at 200 columns nothing is cut, so the line ends with the site
    // name made safe.
    const QString line =
        progressText(1, 2, 1, 1, QString::fromUtf8("a\x1b[2J\x07.example.com"), 200);
    EXPECT_FALSE(line.contains(QChar(0x1b)));
    EXPECT_FALSE(line.contains(QChar(0x07)));
    EXPECT_TRUE(line.endsWith(kReplacement + "[2J" + kReplacement + ".example.com"));
    // Cut where the terminal would wrap, counting each replacement as a column.
    EXPECT_LE(displayWidth(progressText(1, 2, 1, 1, QString(60, QChar(0x1b)), 40)), 39);
}

} // namespace
