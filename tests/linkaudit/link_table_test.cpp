// The link table, its byte widths and the audit's numbers.
#include "linkaudit/audit_numbers.h"
#include "linkaudit/link_table.h"
#include "platform/charset.h"
#include "service_fixture.h"
#include "test_pages.h"

#include <gtest/gtest.h>

using namespace tolvera;
using testpages::text;

namespace {

// definitions() lists the nine fields in this order. Only seq is an integer, and its width is 0;
// http is 30 bytes wide and every other text field is 20.
TEST(LinkTable, NineFieldsInOrderWithTheirWidths) {
    const char *names[] = {"seq", "http", "ggsl", "Pr", "bdsl", "bdkz", "lzs", "fl", "ljqz"};
    const auto &fields = LinkTable::definitions();
    for (int i = 0; i < kLinkFieldCount; ++i) {
        EXPECT_STREQ(fields[i].name, names[i]);
        EXPECT_EQ(fields[i].isInteger, i == LF_SEQ);
        EXPECT_EQ(fields[i].width, i == LF_SEQ ? 0 : i == LF_HTTP ? 30 : 20);
    }
}

TEST(LinkTable, RowsKeepTheirOrderAndHostsAreFoundIgnoringCase) {
    LinkTable table;
    table.append(1, "b.cn");
    table.append(2, "a.cn");
    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(table.row(0).seq, 1);
    EXPECT_EQ(table.row(1).text(LF_HTTP), "a.cn");
    EXPECT_TRUE(table.containsHttp("A.CN"));
    EXPECT_FALSE(table.containsHttp("a.c"));
    EXPECT_FALSE(table.containsHttp("www.a.cn"));
    EXPECT_EQ(table.emptyCopy().count(), 0);
    table.clear();
    EXPECT_EQ(table.count(), 0);
}

// Hosts are stored cut to the field width and looked up cut the same way, so any two hosts that
// share their first 30 bytes count as one row.
TEST(LinkTable, LongTextsAreStoredAndFoundInTheirCutForm) {
    LinkTable table;
    const QString longHost = QString(36, u'a') + ".cn";
    table.append(1, longHost);
    EXPECT_EQ(table.row(0).text(LF_HTTP), QString(30, u'a'));
    EXPECT_TRUE(table.containsHttp(longHost)) << "the same host again is a duplicate";
    EXPECT_TRUE(table.containsHttp(QString(30, u'a') + "b.com"))
        << "hosts alike in their first 30 bytes are one row";
    // setText cuts as well: 25 nines in the 20-byte bdkz field keep 20.
    table.setText(0, LF_BDKZ, QString(25, u'9'));
    EXPECT_EQ(table.row(0).text(LF_BDKZ), QString(20, u'9'));
}

// Widths count GBK bytes. A Chinese character takes 2, so width 5 keeps two characters (4 bytes)
// and never half of a third. U+20000 takes 4, so width 3 keeps nothing and width 5 keeps it plus
// "a".
TEST(LinkTable, CutsNeverSplitACharacter) {
    const QString chinese = text("中文网站导航");                 // 2 bytes a character
    const QString fourBytes = QString::fromUcs4(U"\U00020000ab"); // 4 GB18030 bytes, then 2
    const struct {
        QString in;
        int width;
        QString out;
    } cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc"},
        {chinese, 5, text("中文")},
        {chinese, 4, text("中文")},
        {chinese, 1, ""},
        {fourBytes, 3, ""},
        {fourBytes, 5, fourBytes.left(3)},
        {"", 0, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cutToBytes(c.in, c.width), c.out) << c.in.toStdString() << " " << c.width;
        // Encoding every cut checks that it fits its width.
        EXPECT_LE(encodeGbk(cutToBytes(c.in, c.width)).size(), c.width);
    }
}

TEST(LinkTable, LookupsFoldCaseCutAtTheFieldAndFindTheFirstRow) {
    const QString a28 = QString(28, u'a');
    const QString a29 = QString(29, u'a');
    const QString fourBytes = QString::fromUcs4(U"\U00020000"); // 4 GB18030 bytes
    // Lookups fold case fully, so Σ and a final ς both match σ, and they compare cut forms. a28
    // plus 中 is exactly 30 bytes, but a29 plus 中 cuts to a29, so a29 followed by any two-byte
    // character finds that row.
    const struct {
        const char *what;
        QStringList appended;
        QList<QPair<int, QString>> renamed; // setText(row, LF_HTTP, host), in order
        QList<QPair<QString, int>> found;   // a host looked up, and its row (-1: none)
    } cases[] = {
        {"letter case", {"b.cn", "Shop.CN"}, {}, {{"sHOP.cn", 1}, {"shop.cn.", -1}}},
        {"case beyond ASCII: folded, not lowered",
         {text("ÄÖ.de"), text("σας.gr")},
         {},
         {{text("äö.DE"), 0}, {text("ΣΑΣ.GR"), 1}, {text("σασ.gr"), 1}}},
        {"a two-byte character that just fits the 30 bytes",
         {a28 + text("中b.cn")},
         {},
         {{a28 + text("中x"), 0}, {a28 + text("中"), 0}, {a28, -1}}},
        {"a two-byte character one byte over the edge",
         {a29 + text("中b.cn")},
         {},
         {{a29, 0}, {a29 + text("文"), 0}, {a29 + "b", -1}}},
        {"a four-byte character over the edge",
         {QString(27, u'a') + fourBytes + "b.cn"},
         {},
         {{QString(27, u'A') + fourBytes, 0},
          {QString(27, u'A'), 0},
          {QString(27, u'a') + text("中"), -1}}},
        {"a lone surrogate stays itself beside a folded letter",
         {QString::fromUtf16(u"A\xDC00.cn"), QString::fromUtf16(u"\xD801\xDC00.cn")},
         {},
         {{QString::fromUtf16(u"a\xDC00.CN"), 0},
          {QString::fromUtf16(u"A\xDC28.cn"), -1},
          {QString::fromUtf16(u"\xD801\xDC28.CN"), 1}}},
        {"a megabyte of host", {QString(1 << 20, u'h')}, {}, {{QString(30, u'H'), 0}}},
        {"the first of equal rows",
         {"a.cn", "b.cn", "A.CN", a29 + "bx.cn", a29 + "By.cn"},
         {},
         {{"a.cn", 0}, {a29 + "Bz", 3}}},
        {"a renamed first row passes its host to the next that has it",
         {"a.cn", "b.cn", "a.cn"},
         {{0, "c.cn"}},
         {{"a.cn", 2}, {"c.cn", 0}, {"b.cn", 1}}},
        {"a row renamed to an earlier row's host stays behind it",
         {"a.cn", "b.cn", "c.cn"},
         {{2, "A.cn"}, {1, "x.cn"}},
         {{"a.cn", 0}, {"b.cn", -1}, {"c.cn", -1}, {"x.cn", 1}}},
        {"a row renamed to a later row's host comes first",
         {"a.cn", "b.cn", "c.cn"},
         {{0, "C.CN"}},
         {{"c.cn", 0}, {"a.cn", -1}}},
        {"the last row with a host renamed away", {"a.cn"}, {{0, "b.cn"}}, {{"a.cn", -1}}},
        {"renamed to its own host in other letters", {"a.cn"}, {{0, "A.CN"}}, {{"a.cn", 0}}},
    };
    // findHttp returns the first row whose cut, folded host matches. After a setText rename, the
    // old host is found at the next row still holding it, and the new host at the earliest row
    // holding it.
    for (const auto &c : cases) {
        LinkTable table;
        for (const QString &host : c.appended)
            table.append(table.count() + 1, host);
        for (const auto &[row, host] : c.renamed)
            table.setText(row, LF_HTTP, host);
        ASSERT_EQ(table.count(), c.appended.size()) << c.what;
        for (int row = 0; row < table.count(); ++row)
            EXPECT_EQ(table.row(row).seq, row + 1) << c.what;
        for (const auto &[host, row] : c.found)
            EXPECT_EQ(table.findHttp(host), row) << c.what << ": " << host.left(40).toStdString();
    }
}

// After clear, old hosts are no longer found, and a new first row is found at index 0.
TEST(LinkTable, ClearedTableFindsNothingAndStartsAgain) {
    LinkTable table;
    table.append(1, "a.cn");
    table.append(2, "b.cn");
    table.clear();
    EXPECT_EQ(table.findHttp("a.cn"), -1);
    table.append(1, "b.cn");
    EXPECT_EQ(table.findHttp("B.cn"), 0);
    EXPECT_EQ(table.findHttp("a.cn"), -1);
}

// roundTo2 rounds a tie to even: 1/8 is 0.125 and gives 0.12, and 5/8 gives 0.62. numberText drops
// trailing zeros, so 0.3 and 2 show no extra digits.
TEST(AuditNumbers, RoundingToTwoDecimalsAndNumberTexts) {
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {1.0 / 3.0, "0.33"}, {3.0 / 10.0, "0.3"}, {2.0, "2"}, {1.0 / 8.0, "0.12"}, // tie: even
        {5.0 / 8.0, "0.62"}, {0.0, "0"},          {9.0, "9"}, {2.0 / 3.0, "0.67"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numberText(roundTo2(c.value)), c.text) << c.value;
}

// wholeNumber accepts only an optional minus and decimal digits, with nothing around them.
// decimalNumber gives nullopt for empty or non-numeric text such as the Chinese messages.
TEST(AuditNumbers, OnlyDecimalWholeNumbersAreNumbers) {
    EXPECT_EQ(wholeNumber("7"), 7);
    EXPECT_EQ(wholeNumber("0"), 0);
    EXPECT_EQ(wholeNumber("-3"), -3);
    for (const char *no : {"", "...", " 7", "7 ", "0.5", "1e3", "+", "12a"})
        EXPECT_EQ(wholeNumber(no), std::nullopt) << no;
    EXPECT_EQ(wholeNumber(text("没有找到~!")), std::nullopt);
    EXPECT_EQ(decimalNumber("0.33"), 0.33);
    EXPECT_EQ(decimalNumber(""), std::nullopt);
    EXPECT_EQ(decimalNumber(text("查找出错了~!")), std::nullopt);
}

} // namespace
