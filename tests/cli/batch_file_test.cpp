// The batch file: one site a line, comments, blank lines, a keyword after a tab,
// a byte-order mark, and the files that cannot be read.
#include "cli/batch_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvera::cli;

namespace {

// Flattens the entries to pairs so that one EXPECT_EQ compares and prints the whole list.
std::vector<std::pair<QString, QString>> entriesOf(const BatchList &list) {
    std::vector<std::pair<QString, QString>> entries;
    for (const BatchEntry &entry : list.entries)
        entries.emplace_back(entry.site, entry.keyword);
    return entries;
}

TEST(BatchFile, ReadsSitesKeywordsAndSkipsWhatIsNoSite) {
    // The list has a UTF-8 byte-order mark before a comment, CRLF and LF line ends, blank and
    // whitespace-only lines, and an indented comment. It also has a space-padded site, an empty
    // keyword after a tab, a padded keyword, and a last line with no end. expected shows the mark,
    // comments and blanks dropped and the sites and keywords trimmed.
    const QByteArray file = "\xEF\xBB\xBF# the shops\r\n"
                            "shop.example.com\t陶瓷茶具\r\n"
                            "\r\n"
                            "   \t  \n"
                            "  # an indented comment\n"
                            "  blog.example.com  \n"
                            "news.example.com\t\n"
                            "tea.example.com\t  green tea  \n"
                            "last.example.com"; // no line end at the end
    const BatchList list = parseBatch(file);
    ASSERT_TRUE(list.mistake.isEmpty()) << list.mistake.toStdString();
    const std::vector<std::pair<QString, QString>> expected = {{"shop.example.com", "陶瓷茶具"},
                                                               {"blog.example.com", ""},
                                                               {"news.example.com", ""},
                                                               {"tea.example.com", "green tea"},
                                                               {"last.example.com", ""}};
    EXPECT_EQ(entriesOf(list), expected);
}

TEST(BatchFile, NamesWhatIsWrongWithAFile) {
    struct Case {
        QByteArray bytes;
        const char *named;
    };
    // One bad line rejects the whole list: entries stay empty even when earlier lines were good.
    // Each case checks only that the mistake contains named, so a short fragment such as "UTF-8"
    // or a code point is enough.
    const Case cases[] = {
        {"", "没有网址"},
        {"# only a comment\n\n", "没有网址"},
        {"ok.example.com\nshop.example.com 陶瓷\n", "第 2 行"}, // a blank, not a tab
        {"shop.example.com\t\xB2\xE8\n", "UTF-8"},              // GBK bytes
        // A control character would be asked of the engines and printed as it stands.
        {QByteArray("a\0b\n", 4), "第 1 行的网址里有控制字符 U+0000"},
        {QByteArray("ok.example.com\n\0\0\0\n", 19), "第 2 行的网址里有控制字符 U+0000"},
        {"ok.example.com\nshop\x1b]0;x\x07.example.com\n", "第 2 行的网址里有控制字符 U+001B"},
        {"shop.example.com\x7f\n", "U+007F"},
        {"shop.example.com\xC2\x85\n", "U+0085"}, // a C1 control
        {"\x01shop.example.com\n", "U+0001"},     // at the edge too
        {"shop.example.com\t\xE9\x99\xB6\x08\n", "第 1 行的关键字里有控制字符 U+0008"},
        {"shop.example.com\tgreen\ttea\n", "的关键字里有控制字符 U+0009"}, // one tab only
    };
    for (const Case &c : cases) {
        const BatchList list = parseBatch(c.bytes);
        EXPECT_TRUE(list.entries.empty());
        EXPECT_TRUE(list.mistake.contains(QString::fromUtf8(c.named)))
            << c.bytes.toStdString() << ": " << list.mistake.toStdString();
    }
}

TEST(BatchFile, ALineOrAListPastItsLimitIsAMistakeNamingTheLine) {
    const BatchLimits small{8, 3, 40};
    struct Case {
        QByteArray bytes;
        const char *named; // nullptr: the list is read
    };
    const Case cases[] = {
        {"12345678\n", nullptr},  // a line at the limit
        {"1234567\r\n", nullptr}, // its CR counts
        {"a\n123456789\n", "第 2 行超过了每行 8 字节"},
        {"a\n123456789", "第 2 行超过了每行 8 字节"}, // without a line end
        {"a\n#\nb\n\nc\n", nullptr},                  // comments and blanks are no sites
        {"a\nb\n# c\nd\ne\n", "第 5 行超出了 3 个网址的上限"},
        {"a\nb\nc\nd\te\x01\n", "第 4 行的关键字"},                 // the fault before the count
        {"#234567\n#234567\n#234567\n#234567\nabcdefg\n", nullptr}, // 40 bytes
        {"#234567\n#234567\n#234567\n#234567\nabcdefgh\n", "第 5 行处超过了整个列表 40 字节"},
        {"#234567\n#234567\n#234567\n#234567\n#234567\na", "第 6 行处超过"},
    };
    for (const Case &c : cases) {
        const BatchList list = parseBatch(c.bytes, small);
        // A nullptr in named means the list must read without a mistake; entries are not compared.
        if (!c.named) {
            EXPECT_TRUE(list.mistake.isEmpty())
                << c.bytes.toStdString() << ": " << list.mistake.toStdString();
            continue;
        }
        EXPECT_TRUE(list.entries.empty());
        EXPECT_TRUE(list.mistake.contains(QString::fromUtf8(c.named)))
            << c.bytes.toStdString() << ": " << list.mistake.toStdString();
    }
}

TEST(BatchFile, TheRealLimitsHoldAcrossTheReadsPieces) {
    // A line longer than one read's piece: exactly at the limit, then one byte past.
    const QByteArray longComment = "#" + QByteArray(kBatchLimits.lineBytes - 1, 'c');
    const BatchList atLimit =
        parseBatch("first.example.com\n" + longComment + "\nlast.example.com");
    ASSERT_TRUE(atLimit.mistake.isEmpty()) << atLimit.mistake.toStdString();
    EXPECT_EQ(atLimit.entries.back().site, "last.example.com");
    EXPECT_TRUE(
        parseBatch("a\n" + longComment + "c\n").mistake.contains("第 2 行超过了每行 1 MiB"));

    // kBatchLimits.sites lines of "x\n" are all read. One more site puts the fault on line
    // sites+1, and the message names both numbers.
    QByteArray mostSites;
    for (qsizetype i = 0; i < kBatchLimits.sites; ++i)
        mostSites += "x\n";
    EXPECT_EQ(qsizetype(parseBatch(mostSites).entries.size()), kBatchLimits.sites);
    const BatchList tooMany = parseBatch(mostSites + "y\n");
    EXPECT_TRUE(tooMany.mistake.contains(QStringLiteral("第 %1 行超出了 %2 个网址的上限")
                                             .arg(kBatchLimits.sites + 1)
                                             .arg(kBatchLimits.sites)))
        << tooMany.mistake.toStdString();
}

TEST(BatchFile, AFileThatCannotBeReadIsAMistakeNamingIt) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("no-such-list.txt");
    EXPECT_TRUE(readBatch(missing).mistake.contains(missing));
    // A folder cannot be read as a list either, and its mistake names its path.
    EXPECT_TRUE(readBatch(dir.path()).mistake.contains(dir.path())); // a folder
}

TEST(BatchFile, AFileWeMayNotReadIsAMistakeNamingIt) {
    QTemporaryDir dir;
    const QString locked = dir.filePath("locked.txt");
    QFile file(locked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("shop.example.com\n");
    file.close();
    // Clears every permission bit.
    file.setPermissions(QFileDevice::Permissions());
    // If the file still opens, permissions do not apply to this user, so the check is skipped
    // rather than failed.
    if (QFile(locked).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running as a user whom permissions do not stop";
    EXPECT_TRUE(readBatch(locked).mistake.contains(locked));
}

} // namespace
