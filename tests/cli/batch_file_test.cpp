// The batch file: one site a line, comments, blank lines, a keyword after a tab,
// a byte-order mark, and the files that cannot be read.
#include "cli/batch_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvera::cli;

namespace {

std::vector<std::pair<QString, QString>> entriesOf(const BatchList &list) {
    std::vector<std::pair<QString, QString>> entries;
    for (const BatchEntry &entry : list.entries)
        entries.emplace_back(entry.site, entry.keyword);
    return entries;
}

TEST(BatchFile, ReadsSitesKeywordsAndSkipsWhatIsNoSite) {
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
    const Case cases[] = {
        {"", "没有网址"},
        {"# only a comment\n\n", "没有网址"},
        {"ok.example.com\nshop.example.com 陶瓷\n", "第 2 行"}, // a blank, not a tab
        {"shop.example.com\t\xB2\xE8\n", "UTF-8"},              // GBK bytes
    };
    for (const Case &c : cases) {
        const BatchList list = parseBatch(c.bytes);
        EXPECT_TRUE(list.entries.empty());
        EXPECT_TRUE(list.mistake.contains(QString::fromUtf8(c.named)))
            << c.bytes.toStdString() << ": " << list.mistake.toStdString();
    }
}

TEST(BatchFile, AFileThatCannotBeReadIsAMistakeNamingIt) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("no-such-list.txt");
    EXPECT_TRUE(readBatch(missing).mistake.contains(missing));
    EXPECT_TRUE(readBatch(dir.path()).mistake.contains(dir.path())); // a folder
}

TEST(BatchFile, AFileWeMayNotReadIsAMistakeNamingIt) {
    QTemporaryDir dir;
    const QString locked = dir.filePath("locked.txt");
    QFile file(locked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("shop.example.com\n");
    file.close();
    file.setPermissions(QFileDevice::Permissions());
    if (QFile(locked).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running as a user whom permissions do not stop";
    EXPECT_TRUE(readBatch(locked).mistake.contains(locked));
}

} // namespace
