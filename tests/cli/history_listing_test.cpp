// tolvera-cli's listings of the history: the store's sites, and the figure keys.
#include "cli_process.h"
#include "history/history_store.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvera;
using namespace tolvera::test;

namespace {

// Each test gets a fresh temporary home, so its store file starts absent, and every CLI run is
// given that home as its second argument.
class HistoryListing : public ::testing::Test {
protected:
    QTemporaryDir home;
    QString storeFile() const { return home.filePath("history.sqlite"); }

    // Opens the store anew for each call and writes one Site run that ends five seconds after it
    // starts; a failed ASSERT here returns only from this helper, not from the calling test.
    void record(const QString &site, const QDateTime &started) {
        HistoryStore store(storeFile());
        ASSERT_TRUE(store.isOpen()) << store.error().toStdString();
        RunRecord run = startRecord(RunKind::Site, site, {}, started);
        endRecord(run, RunEnd::Ended, started.addSecs(5));
        ASSERT_TRUE(store.record(run)) << store.error().toStdString();
    }
};

// Pinned to UTC so the last_run texts expected below come out exact: each addDays step moves them
// a whole day at the same clock time.
const QDateTime kFirstDay(QDate(2026, 11, 2), QTime(8, 30), Qt::UTC);

TEST_F(HistoryListing, ListCountsEachSitesRunsAndItsNewest) {
    // One site typed two ways is one site; its newest run names it.
    record("shop.example", kFirstDay);
    // This run, typed with capitals, is the newest of the three, so the listing shows the site as
    // "Shop.Example" and still counts all three runs together.
    record("Shop.Example", kFirstDay.addDays(3));
    record("shop.example", kFirstDay.addDays(1));
    record("blog.example", kFirstDay.addDays(2));

    // The expected order puts blog.example before Shop.Example, and last_run is the start of each
    // site's newest run, two and three days after kFirstDay.
    const CliRun json =
        runCli({"history", "--list", "--format", "json", "--store", storeFile()}, home.path());
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    const QJsonArray sites = QJsonDocument::fromJson(json.out)["sites"].toArray();
    ASSERT_EQ(sites.size(), 2) << json.out.toStdString();
    EXPECT_EQ(
        sites[0].toObject(),
        (QJsonObject{{"site", "blog.example"}, {"runs", 1}, {"last_run", "2026-11-04T08:30:00Z"}}));
    EXPECT_EQ(
        sites[1].toObject(),
        (QJsonObject{{"site", "Shop.Example"}, {"runs", 3}, {"last_run", "2026-11-05T08:30:00Z"}}));

    const CliRun csv =
        runCli({"history", "--list", "--format", "csv", "--store", storeFile()}, home.path());
    ASSERT_EQ(csv.code, 0) << csv.err.toStdString();
    // CSV rows end in CRLF; three rows means a header plus the two sites, so row 2 is Shop.Example
    // with its three runs.
    const QStringList lines = QString::fromUtf8(csv.out).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << csv.out.toStdString();
    EXPECT_TRUE(lines[2].startsWith("Shop.Example,3,")) << lines[2].toStdString();
}

TEST_F(HistoryListing, ListMakesAStoredSiteSafeForTheTerminal) {
    // The stored name carries ESC and BEL; the listing must print each as U+FFFD while the rest of
    // the text stays readable.
    record(QStringLiteral("evil\x1b]0;owned\x07.example"), kFirstDay);
    const CliRun table = runCli({"history", "--list", "--store", storeFile()}, home.path());
    ASSERT_EQ(table.code, 0) << table.err.toStdString();
    EXPECT_FALSE(table.out.contains('\x1b')) << table.out.toStdString();
    EXPECT_TRUE(QString::fromUtf8(table.out).contains(QStringLiteral("evil\uFFFD]0;owned\uFFFD")));
}

// With nothing recorded, the listing exits 1 and writes its message only to stderr, leaving stdout
// empty.
TEST_F(HistoryListing, ListSaysAnEmptyOrUnreadableStore) {
    const CliRun empty = runCli({"history", "--list", "--store", storeFile()}, home.path());
    EXPECT_EQ(empty.code, 1);
    EXPECT_TRUE(empty.out.isEmpty());
    EXPECT_TRUE(empty.err.contains("还没有网站")) << empty.err.toStdString();

    // A file where the store's folder should be: the store cannot be opened.
    QFile blocker(home.filePath("blocked"));
    // A plain file named "blocked" means blocked/history.sqlite can never be created, and that is
    // reported with exit code 3, not 1.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const CliRun unreadable = runCli(
        {"history", "--list", "--store", home.filePath("blocked/history.sqlite")}, home.path());
    EXPECT_EQ(unreadable.code, 3) << unreadable.err.toStdString();
}

TEST_F(HistoryListing, ListingsStandAlone) {
    // Each entry pairs --list or --keys with something they refuse: a site, a figure, a date,
    // pruning, the other listing, or --list on overview.
    const QStringList refused[] = {
        {"history", "--list", "shop.example"},
        {"history", "--list", "--figure", "title"},
        {"history", "--list", "--since", "2026-11-01"},
        {"history", "--list", "--prune"},
        {"history", "--keys", "shop.example"},
        {"history", "--keys", "--figure", "CQ_BAIDU_SITE"},
        {"history", "--keys", "--list"},
        {"overview", "shop.example", "--list"},
    };
    for (const QStringList &arguments : refused) {
        const CliRun usage = runCli(arguments, home.path());
        // Every refused combination must exit 2, print usage text on stderr and leave stdout
        // empty.
        EXPECT_EQ(usage.code, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(usage.out.isEmpty()) << arguments.join(' ').toStdString();
        EXPECT_TRUE(usage.err.contains("用法")) << usage.err.toStdString();
    }
}

// --keys reads no store, so even a store path whose folder is missing still exits 0.
TEST_F(HistoryListing, KeysNameEachFigureWithItsCaptionAndQuery) {
    // No store is needed, not even its folder.
    const CliRun table =
        runCli({"history", "--keys", "--store", home.filePath("none/history.sqlite")}, home.path());
    ASSERT_EQ(table.code, 0) << table.err.toStdString();
    const QStringList lines = QString::fromUtf8(table.out).split('\n');
    // Finds the first line whose first space-separated field is the key, or returns an empty
    // string, which makes the contains checks below fail.
    const auto lineOf = [&lines](const QString &key) {
        for (const QString &line : lines)
            if (line.section(' ', 0, 0) == key)
                return line;
        return QString();
    };
    EXPECT_TRUE(lineOf("CQ_BAIDU_SITE").contains("百度 收录数量")) << table.out.toStdString();
    EXPECT_TRUE(lineOf("CQ_BAIDU_DOMAIN").contains("百度 反向链接"));
    EXPECT_TRUE(lineOf("CQ_BAIDU_DOMAIN").contains("domain:"));
    EXPECT_TRUE(lineOf("baidu_position").contains("百度排名"));

    const CliRun json = runCli({"history", "--keys", "--format", "json"}, home.path());
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    QJsonObject domain;
    QStringList keys;
    for (const QJsonValue &key : QJsonDocument::fromJson(json.out)["keys"].toArray()) {
        keys << key["key"].toString();
        if (key["key"] == "CQ_BAIDU_DOMAIN")
            domain = key.toObject();
    }
    EXPECT_EQ(domain["caption"], "百度 反向链接");
    EXPECT_EQ(domain["kind"], "overview");
    EXPECT_TRUE(domain["query"].toString().contains("domain:")) << json.out.toStdString();
    EXPECT_TRUE(keys.contains("CQ_CHINARANK"));
    EXPECT_TRUE(keys.contains("valid_output_pr"));
    // removeDuplicates returns how many entries it dropped, so 0 means no key appears twice in the
    // JSON list.
    EXPECT_EQ(keys.removeDuplicates(), 0) << "each key names one figure";
}

} // namespace
