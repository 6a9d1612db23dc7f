// CSV export: the document's bytes, read back by a strict reader, and the file
// that replaces an old one only when whole.
#include "csv_reader.h"
#include "file_size_limit.h"
#include "platform/csv_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

using namespace tolvera;
using testsupport::readCsv;

namespace {

// The UTF-8 byte-order mark that every document starts with, even a document of no rows.
const QByteArray kBom("\xEF\xBB\xBF");

QByteArray bytesOf(const QString &path) {
    QFile file(path);
    // An unreadable file gives "<missing>", so it never compares equal to an empty document.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entriesOf(const QString &folder) {
    // Hidden entries are listed too, so any leftover file beside the target shows up.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

using testsupport::FileSizeLimit;

// Remote sites choose the hosts and titles exported: nothing they write may reach a
// spreadsheet program as a formula, and numbers stay numbers.
TEST(CsvDocument, FieldsThatBeginLikeAFormulaAreDefused) {
    // "-2+3" gains a leading apostrophe, while "-12", "+0.75" and "-.5" read as numbers and stay
    // as they are. "a=b" is untouched because only the first non-blank character counts. " -12"
    // and " plain" are quoted for their leading blank rather than prefixed. A field holding a
    // quote, comma or CR is quoted, with its quotes doubled.
    const struct {
        const char *field;
        const char *written;
    } cases[] = {
        {"=HYPERLINK(\"http://x.cn\",\"点我\")",
         "\"'=HYPERLINK(\"\"http://x.cn\"\",\"\"点我\"\")\""},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1:A2)", "'@SUM(A1:A2)"},
        {"\t=1+1", "'\t=1+1"},
        {"\r=1+1", "\"'\r=1+1\""},
        {"-12", "-12"},
        {"+0.75", "+0.75"},
        {"-.5", "-.5"},
        {"1,234", "\"1,234\""},
        {"a=b", "a=b"},
        // A program that trims the field finds the formula behind the blanks.
        {" =1", "' =1"},
        {"  @SUM(A1)", "'  @SUM(A1)"},
        {"\u3000+1+1", "'\u3000+1+1"},
        {" -12", "\" -12\""},
        {" plain", "\" plain\""},
    };
    for (const auto &c : cases) {
        const QString field = QString::fromUtf8(c.field);
        // Each field becomes a one-row document: the mark, the field as written, then CR LF.
        EXPECT_EQ(csvDocument({{field}}), kBom + QByteArray(c.written) + "\r\n") << c.field;
    }
}

TEST(CsvDocument, FieldsQuotedOnlyWhereNeededAndReadBackUnchanged) {
    const struct {
        const char *what;
        QList<QStringList> rows;
        const char *afterBom;
    } cases[] = {
        {"Chinese text",
         {{"站点", "百度收录"}, {"a.cn", "1,234"}},
         "站点,百度收录\r\na.cn,\"1,234\"\r\n"},
        {"quotes doubled", {{"say \"hi\"", "\""}}, "\"say \"\"hi\"\"\",\"\"\"\"\r\n"},
        {"line breaks of every kind",
         {{"one\ntwo", "three\r\nfour", "five\rsix"}},
         "\"one\ntwo\",\"three\r\nfour\",\"five\rsix\"\r\n"},
        {"blanks at either end",
         {{" lead", "trail ", "in side"}},
         "\" lead\",\"trail \",in side\r\n"},
        {"empty fields", {{"", "x", ""}, {""}}, ",x,\r\n\r\n"},
        {"ragged rows", {{"a"}, {"b", "c", "d"}}, "a\r\nb,c,d\r\n"},
        {"no rows", {}, ""},
    };
    // Each document must equal the expected bytes and read back through the strict reader to
    // exactly the rows given, with the mark seen; a row of one empty field is written as an empty
    // line and read back as that row.
    for (const auto &c : cases) {
        const QByteArray document = csvDocument(c.rows);
        EXPECT_EQ(document, kBom + QByteArray(c.afterBom)) << c.what;
        bool hadBom = false;
        EXPECT_EQ(readCsv(document, &hadBom), std::optional(c.rows)) << c.what;
        EXPECT_TRUE(hadBom) << c.what;
    }
}

// The reader accepts a last record without CR LF and gives no rows for no bytes. It refuses a
// quote inside an unquoted field, an unclosed quote, anything after a closing quote (a blank
// included), a lone LF or CR outside quotes, and the last case's bytes.
TEST(CsvReader, RejectsWhatRfc4180DoesNotAllow) {
    const struct {
        const char *bytes;
        std::optional<QList<QStringList>> rows;
    } cases[] = {
        {"a,\"b\"\"c\"\r\n\"d\r\ne\",\r\n", QList<QStringList>{{"a", "b\"c"}, {"d\r\ne", ""}}},
        {"a,b", QList<QStringList>{{"a", "b"}}},
        {"", QList<QStringList>{}},
        {"a\"b\r\n", std::nullopt},
        {"\"ab\r\n", std::nullopt},
        {"\"a\"b,c\r\n", std::nullopt},
        {"\"a\" ,c\r\n", std::nullopt},
        {"a\nb\r\n", std::nullopt},
        {"a\rb\r\n", std::nullopt},
        {"\xFF\xFE", std::nullopt},
    };
    for (const auto &c : cases) {
        // Starts true so the check sees readCsv clear it, for rejected input as well.
        bool hadBom = true;
        EXPECT_EQ(readCsv(c.bytes, &hadBom), c.rows) << c.bytes;
        EXPECT_FALSE(hadBom) << c.bytes;
    }
}

TEST(WriteCsvFile, WritesTheDocumentInPlaceOfAnOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("外链.csv");
    const QList<QStringList> rows = {{"序号", "网站"}, {"1", "a.cn"}};
    QString error = "untouched";

    ASSERT_TRUE(writeCsvFile(path, rows, &error));
    EXPECT_EQ(bytesOf(path), csvDocument(rows));

    // A 100000-byte file replaced by a much shorter document must keep none of its x bytes. The
    // folder must hold no other entry, and the error text stays untouched on success.
    ASSERT_TRUE(writeBytes(path, QByteArray(100000, 'x')));
    const QList<QStringList> shorter = {{"b.cn"}};
    ASSERT_TRUE(writeCsvFile(path, shorter, &error));
    EXPECT_EQ(bytesOf(path), csvDocument(shorter)) << "replaced whole, no old bytes left";
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"外链.csv"});
    EXPECT_TRUE(writeCsvFile(path, rows, nullptr));
}

TEST(WriteCsvFile, AMissingFolderIsReportedAndNothingIsCreated) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("missing/links.csv");
    QString error;
    EXPECT_FALSE(writeCsvFile(path, {{"a.cn"}}, &error));
    EXPECT_TRUE(
        error.startsWith(QString::fromUtf8("无法写入文件 ") + path + QString::fromUtf8("：")))
        << error.toStdString();
    // The prefix, a blank and the full-width colon are 6 + 1 + 1 = 8 characters, so a longer
    // message holds at least one character of reason.
    EXPECT_GT(error.size(), path.size() + 8) << "a reason follows";
    // The missing folder is not created.
    EXPECT_EQ(entriesOf(dir.path()), QStringList());
}

TEST(WriteCsvFile, AWriteCutShortKeepsTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("links.csv");
    const QByteArray old = csvDocument({{"old"}});
    ASSERT_TRUE(writeBytes(path, old));

    // One document that fits into the file's write buffer and one far larger.
    for (const qsizetype rows : {1, 5000}) {
        const QList<QStringList> many(rows, QStringList{"a-fairly-long-host-name.example.cn"});
        QString error;
        {
            // In force only inside this block, so the checks below run without it.
            const FileSizeLimit limit(16);
            EXPECT_FALSE(writeCsvFile(path, many, &error)) << rows;
        }
        EXPECT_EQ(error, QString::fromUtf8("无法写入文件 ") + path + QString::fromUtf8("：") +
                             qt_error_string(EFBIG))
            << rows;
        EXPECT_EQ(bytesOf(path), old) << rows;
        EXPECT_EQ(entriesOf(dir.path()), QStringList{"links.csv"}) << rows;
    }
}

} // namespace
