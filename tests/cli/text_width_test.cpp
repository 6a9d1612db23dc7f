// Columns as a terminal counts them: a table of Chinese captions lines up.
#include "cli/text_width.h"

#include <gtest/gtest.h>

using namespace tolvera::cli;

namespace {

TEST(TextWidth, CountsWideCharactersTwiceAndMarksNotAtAll) {
    struct Case {
        QString text;
        int width;
    };
    const Case cases[] = {
        {"", 0},
        {"Page Rank", 9},
        {"百度 收录数量", 13},
        {"ＡＢ", 4},                    // full-width forms
        {"e\u0301", 1},                 // a combining accent
        {QString::fromUcs4(U"𠀀x"), 3}, // beyond the basic plane
        {"a\tb", 2},                    // a control character takes no column
    };
    for (const Case &c : cases)
        EXPECT_EQ(displayWidth(c.text), c.width) << c.text.toStdString();
}

TEST(TextWidth, PadsAndCutsByColumns) {
    EXPECT_EQ(padded("谷歌", 6), "谷歌  ");
    EXPECT_EQ(displayWidth(padded("有道 反向链接", 20)), 20);
    EXPECT_EQ(padded("longer than that", 4), "longer than that");
    const QString cut = fitted("晨光茶叶商城 - 首页", 9);
    EXPECT_LE(displayWidth(cut), 9);
    EXPECT_TRUE(cut.endsWith("…"));
    EXPECT_EQ(fitted("short", 9), "short");
}

} // namespace
