// tolvera-cli as a user runs it: a process of its own against the simulated web,
// read through its exit code, its output and its standard error.
#include "cli_process.h"
#include "history/history_store.h"
#include "link_pages.h"
#include "simulated_web.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

using namespace tolvera;
using namespace tolvera::test;

namespace {

class CliProgram : public ::testing::Test {
protected:
    fakeweb::SimulatedWeb web;
    QTemporaryDir home;
    std::string site = web.siteAddress("shop.localhost");

    CliRun run(QStringList arguments, const QByteArray &input = {}) {
        return runCli(arguments << fakeweb::endpointArguments(), home.path(), input);
    }
    // A store named on the command line gets no folder made for it.
    void SetUp() override { ASSERT_TRUE(QDir(home.path()).mkpath("store")); }
    QString storeFile() const { return home.filePath("store/history.sqlite"); }
};

// A SQLite file that some other program made: no history store, and never made one.
void makeForeignDatabase(const QString &file) {
    const QString connection = QStringLiteral("foreign");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE notes (text TEXT)"));
    }
    QSqlDatabase::removeDatabase(connection);
}

// Every request the simulated web has seen, on any service or site.
std::size_t requestsSeen(fakeweb::SimulatedWeb &web) {
    std::size_t seen = web.sites().requests().size();
    for (int i = 0; i < kEndpointCount; ++i)
        seen += web.server(static_cast<Endpoint>(i)).requests().size();
    return seen;
}

QJsonObject figureOf(const QJsonObject &run, const QString &key) {
    for (const QJsonValue &figure : run["figures"].toArray())
        if (figure["key"].toString() == key)
            return figure.toObject();
    return {};
}

TEST_F(CliProgram, ExitCodesSayHowTheRunsWent) {
    const QString s = QString::fromStdString(site);
    // Every figure real.
    const CliRun clean = run({"overview", s, "--no-history"});
    EXPECT_EQ(clean.code, 0) << clean.err.toStdString();
    EXPECT_TRUE(clean.err.isEmpty()) << "nothing but errors on standard error off a terminal";

    // A page that came without its figure is doubtful, not failed.
    web.server(EP_SOGOU).setFault([](fakeweb::Reply &reply) { reply.body = "<html></html>"; });
    EXPECT_EQ(run({"overview", s, "--no-history"}).code, 0);

    // A service that fails for sure: 1, and the table says which figure and why.
    web.server(EP_YAHOO_SITEMAP).setFault([](fakeweb::Reply &reply) {
        reply.status = 503;
        reply.body = "<html>Service Unavailable</html>";
    });
    const CliRun failed = run({"overview", s, "--no-history"});
    EXPECT_EQ(failed.code, 1);
    const QString table = QString::fromUtf8(failed.out);
    const qsizetype yahoo = table.indexOf("雅虎 收录数量");
    ASSERT_GE(yahoo, 0) << failed.out.toStdString();
    EXPECT_TRUE(table.mid(yahoo, table.indexOf('\n', yahoo) - yahoo).contains("503"));

    // An output that cannot be written wins over failed figures.
    const CliRun unwritten =
        run({"overview", s, "--no-history", "-o", home.filePath("no/dir.txt")});
    EXPECT_EQ(unwritten.code, 3);
    EXPECT_TRUE(unwritten.err.contains("no/dir.txt")) << unwritten.err.toStdString();

    // So does a history store that cannot be written: another program's database.
    const QString foreign = home.filePath("foreign.sqlite");
    makeForeignDatabase(foreign);
    const CliRun unrecorded = run({"overview", s, "--store", foreign});
    EXPECT_EQ(unrecorded.code, 3);
    EXPECT_FALSE(unrecorded.out.isEmpty()) << "the figures are printed all the same";
    EXPECT_EQ(unrecorded.err.count("另一个程序的数据库"), 1) << unrecorded.err.toStdString();

    // Usage errors: one line naming the mistake, then the usage.
    for (const QStringList &wrong :
         {QStringList{"overveiw", s}, QStringList{"overview", s, "--colour"},
          QStringList{"keyword", s}, QStringList{"batch", home.filePath("none.txt")}}) {
        const CliRun usage = run(wrong);
        EXPECT_EQ(usage.code, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(usage.out.isEmpty());
        EXPECT_TRUE(usage.err.startsWith("tolvera-cli: "));
        EXPECT_TRUE(usage.err.contains("用法")) << usage.err.toStdString();
    }
    const CliRun badEndpoint =
        runCli({"overview", s, "--endpoint", "EP_BAIDU=gopher://x"}, home.path());
    EXPECT_EQ(badEndpoint.code, 2);
    EXPECT_TRUE(badEndpoint.err.section('\n', 0, 0).contains("gopher://x"));
}

// A place the output or the store cannot go is found before the first query, not
// after a batch's every run: exit 3 at once, one line, nothing asked, nothing made.
TEST_F(CliProgram, AnUnwritablePlaceStopsBeforeAnyQuery) {
    const QString s = QString::fromStdString(site);
    QFile blocker(home.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray list = QByteArray::fromStdString(site) + "\n";
    struct Case {
        QStringList arguments;
        QString named; // the path the message names
    };
    const std::vector<Case> cases = {
        {{"overview", s, "-o", "/nonexistent/x.csv"}, "/nonexistent/x.csv"},
        {{"batch", "-", "--no-history", "-o", "/nonexistent/x.csv"}, "/nonexistent/x.csv"},
        {{"overview", s, "--no-history", "-o", home.path()}, home.path()},
        {{"overview", s, "--store", "/nonexistent/dir/h.sqlite"}, "/nonexistent/dir/h.sqlite"},
        {{"batch", "-", "--store", "/nonexistent/dir/h.sqlite"}, "/nonexistent/dir/h.sqlite"},
        {{"overview", s, "--store", home.filePath("blocker/h.sqlite")},
         home.filePath("blocker/h.sqlite")},
        {{"history", s, "--store", "/nonexistent/dir/h.sqlite"}, "/nonexistent/dir/h.sqlite"},
    };
    for (const Case &wrong : cases) {
        SCOPED_TRACE(wrong.arguments.join(' ').toStdString());
        // history asks nothing, and so takes no --endpoint
        const CliRun stopped = wrong.arguments.front() == "history"
                                   ? runCli(wrong.arguments, home.path())
                                   : run(wrong.arguments, list);
        EXPECT_EQ(stopped.code, 3);
        EXPECT_TRUE(stopped.out.isEmpty()) << stopped.out.toStdString();
        EXPECT_EQ(stopped.err.count('\n'), 1) << stopped.err.toStdString();
        EXPECT_TRUE(stopped.err.startsWith("tolvera-cli: "));
        EXPECT_TRUE(stopped.err.contains(wrong.named)) << stopped.err.toStdString();
        EXPECT_EQ(requestsSeen(web), 0u) << "the simulated web was asked";
    }
    EXPECT_FALSE(QFileInfo::exists("/nonexistent")) << "no folder is made for a store";
    EXPECT_FALSE(QFileInfo::exists(home.filePath("data/tolvera"))) << "nor the default store";
}

// Offline, or every service gone: one line on standard error and exit 4 at once,
// not a table of failures that a timer would take for a bad day.
TEST_F(CliProgram, NothingToAskIsExitFourAtOnce) {
    QStringList refused;
    for (int i = 0; i < kEndpointCount; ++i)
        refused << "--endpoint"
                << endpointName(static_cast<Endpoint>(i)) + QStringLiteral("=http://127.0.0.1:9");
    const QString s = QString::fromStdString(site);
    const QByteArray list = QByteArray::fromStdString(site) + "\t茶叶\n";
    for (const QStringList &command :
         {QStringList{"overview", s}, QStringList{"keyword", s, "茶叶"},
          QStringList{"audit", "127.0.0.1:9"}, QStringList{"batch", "-"}}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const CliRun offline =
            runCli(QStringList(command) << "--store" << storeFile() << refused, home.path(), list);
        EXPECT_EQ(offline.code, 4);
        EXPECT_TRUE(offline.out.isEmpty()) << offline.out.toStdString();
        EXPECT_EQ(offline.err.count('\n'), 1) << offline.err.toStdString();
        EXPECT_TRUE(offline.err.contains("没有一个服务作答")) << offline.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(storeFile())) << "nothing ran, nothing recorded";
    }

    // Every service takes the connection but none gives a figure: the runs end, the
    // output says why each failed, and still nothing could be asked.
    for (int i = 0; i < kEndpointCount; ++i)
        web.server(static_cast<Endpoint>(i)).setFault([](fakeweb::Reply &reply) {
            reply.status = 503;
            reply.body = "<html>Service Unavailable</html>";
        });
    const CliRun unanswered = run({"overview", "127.0.0.1:9", "--no-history"});
    EXPECT_EQ(unanswered.code, 4) << unanswered.out.toStdString();
    EXPECT_TRUE(QString::fromUtf8(unanswered.out).contains("503")) << unanswered.out.toStdString();
    EXPECT_TRUE(unanswered.err.contains("没有一个服务作答")) << unanswered.err.toStdString();
}

TEST_F(CliProgram, TheJsonReadsBackWithEveryFigureAndRow) {
    const std::vector<std::string> friends = fakeweb::installLinkAudit(
        web, "audited.localhost", {fakeweb::numberedFriend(1), fakeweb::numberedFriend(2)});
    const QString audited = QString::fromStdString(web.siteAddress("audited.localhost"));
    web.rankSite("茶叶", site, 7, 0);
    const QByteArray list = "\xEF\xBB\xBF" + QByteArray::fromStdString(site) + "\t茶叶\n";
    const CliRun batch = run({"batch", "-", "--format", "json", "--no-history"}, list);
    ASSERT_EQ(batch.code, 0) << batch.err.toStdString();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(batch.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray runs = document["runs"].toArray();
    ASSERT_EQ(runs.size(), 2);
    const QJsonObject overview = runs[0].toObject();
    EXPECT_EQ(overview["kind"], "overview");
    EXPECT_EQ(overview["site"].toString().toStdString(), site);
    EXPECT_EQ(overview["end"], "ended");
    EXPECT_FALSE(overview["started"].toString().isEmpty());
    const QJsonObject baidu = figureOf(overview, "CQ_BAIDU_SITE");
    EXPECT_EQ(baidu["caption"], "百度 收录数量");
    EXPECT_EQ(baidu["state"], "real");
    EXPECT_EQ(baidu["number"].toDouble(), baidu["text"].toString().toDouble());
    EXPECT_TRUE(baidu["address"].toString().startsWith("http://127.0.0.1:"));
    EXPECT_EQ(figureOf(overview, "thumbnail")["picture"], true);
    EXPECT_TRUE(figureOf(overview, "title")["text"].toString().contains("首页"));
    const QJsonObject keyword = runs[1].toObject();
    EXPECT_EQ(keyword["kind"], "keyword");
    EXPECT_EQ(keyword["keyword"], "茶叶");
    EXPECT_EQ(figureOf(keyword, "baidu_position")["number"].toDouble(), 7);

    const CliRun audit = run({"audit", audited, "--format", "json", "--no-history"});
    ASSERT_EQ(audit.code, 0) << audit.err.toStdString();
    const QJsonObject auditRun = QJsonDocument::fromJson(audit.out)["runs"][0].toObject();
    EXPECT_EQ(auditRun["kind"], "audit");
    const QJsonArray rows = auditRun["rows"].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["cells"]["host"]["text"].toString().toStdString(), friends[0]);
    for (const char *cell : {"google_count", "pagerank", "baidu_count", "baidu_snapshot",
                             "link_count", "link_back", "weight"})
        EXPECT_TRUE(rows[1]["cells"][cell].isObject()) << cell;
    EXPECT_EQ(figureOf(auditRun, "links")["number"].toDouble(), 2);
    EXPECT_TRUE(figureOf(auditRun, "weightless_link_backs")["text"].isString());
}

// A link back whose robots.txt answered 5xx is doubtful: the JSON, the table and the
// CSV say so and why, as they say a link back's no-weight reason, and the exit code
// counts it as no failure.
TEST_F(CliProgram, ALinkBackWhoseRobotsTxtFailsIsDoubtfulEverywhere) {
    std::vector<fakeweb::FriendSite> friends = {{"busy.localhost", true, 2},
                                                {"shut.localhost", true, 2}};
    friends[1].robotsTxt = "User-agent: *\nDisallow: /$\n";
    fakeweb::installLinkAudit(web, "audited.localhost", friends);
    web.setRobotsTxt("busy.localhost", fakeweb::Reply{503, "busy", "text/plain"});
    const QString audited = QString::fromStdString(web.siteAddress("audited.localhost"));
    const QString cause =
        QStringLiteral("robots.txt 暂时无法读取（服务器返回 503），搜索引擎此时会视为全站禁止");

    const CliRun json = run({"audit", audited, "--format", "json", "--no-history"});
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(json.out)["runs"][0]["rows"].toArray();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject busy = rows[0]["cells"]["link_back"].toObject();
    EXPECT_EQ(busy["text"], "有");
    EXPECT_EQ(busy["state"], "doubtful");
    EXPECT_EQ(busy["cause"].toString(), cause);
    EXPECT_EQ(busy["failure"], "robots_unreadable");
    EXPECT_EQ(busy["status"].toInt(), 503);
    const QJsonObject shut = rows[1]["cells"]["link_back"].toObject();
    EXPECT_EQ(shut["state"], "real");
    EXPECT_EQ(shut["cause"].toString(), QStringLiteral("对方 robots.txt 禁止抓取"));

    const CliRun table = run({"audit", audited, "--no-history"});
    EXPECT_EQ(table.code, 0);
    EXPECT_TRUE(QString::fromUtf8(table.out).contains(QStringLiteral("反链：") + cause))
        << table.out.toStdString();
    const CliRun csv = run({"audit", audited, "--format", "csv", "--no-history"});
    EXPECT_EQ(csv.code, 0);
    EXPECT_TRUE(QString::fromUtf8(csv.out).contains(QStringLiteral("反链：") + cause))
        << csv.out.toStdString();
}

// A page that declares UTF-16 may hold half a surrogate pair; the JSON must still be
// read by a strict reader, which rejects a document holding "\ud800" as a whole.
TEST_F(CliProgram, AUtf16PageWithHalfAPairGivesJsonThatStrictReadersTake) {
    const QString page = QStringLiteral("<html><head><title>Shop") + QChar(0xD800) +
                         QStringLiteral("x</title></head></html>");
    const QByteArray utf16(reinterpret_cast<const char *>(page.utf16()), page.size() * 2);
    ASSERT_EQ(QSysInfo::ByteOrder, QSysInfo::LittleEndian) << "the page is written as UTF-16LE";
    web.setHomePage("shop.localhost",
                    fakeweb::Reply(200, utf16.toStdString(), "text/html; charset=utf-16le"));
    const CliRun json =
        run({"overview", QString::fromStdString(site), "--format", "json", "--no-history"});
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(json.out).toUtf8(), json.out) << "valid UTF-8 throughout";
    static const QRegularExpression surrogateEscape(QStringLiteral("\\\\u[dD][89a-fA-F]"));
    EXPECT_FALSE(surrogateEscape.match(QString::fromUtf8(json.out)).hasMatch())
        << json.out.toStdString();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QString title = figureOf(document["runs"][0].toObject(), "title")["text"].toString();
    EXPECT_EQ(title.compare(QStringLiteral("shop") + QChar(0xFFFD) + QStringLiteral("x"),
                            Qt::CaseInsensitive),
              0)
        << title.toStdString();
}

TEST_F(CliProgram, AnAuditWhoseHomePageFailsSaysWhy) {
    // Nothing listens on the loopback's discard port: the home page is refused.
    const CliRun audit = run({"audit", "127.0.0.1:9", "--no-history"});
    EXPECT_EQ(audit.code, 4) << "no figure of the audit came from an answer";
    const QString table = QString::fromUtf8(audit.out);
    const qsizetype links = table.indexOf("共计链接");
    ASSERT_GE(links, 0) << table.toStdString();
    const QString line = table.mid(links, table.indexOf('\n', links) - links);
    EXPECT_TRUE(line.contains("无法连接服务器")) << line.toStdString();
}

TEST_F(CliProgram, TheProgressBarIsForATerminalOnly) {
    const QString s = QString::fromStdString(site);
    const CliRun onTerminal =
        runCli(QStringList{"overview", s, "--no-history"} << fakeweb::endpointArguments(),
               home.path(), {}, StandardError::Terminal);
    EXPECT_EQ(onTerminal.code, 0);
    EXPECT_TRUE(onTerminal.err.contains("项")) << onTerminal.err.toStdString();
    EXPECT_TRUE(onTerminal.err.contains('\r'));
    EXPECT_FALSE(onTerminal.out.contains("项]")) << "the bar stays off the output";

    const CliRun quiet = runCli(QStringList{"overview", s, "--no-history", "--quiet"}
                                    << fakeweb::endpointArguments(),
                                home.path(), {}, StandardError::Terminal);
    EXPECT_EQ(quiet.code, 0);
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();

    const CliRun onPipe = run({"overview", s, "--no-history"});
    EXPECT_EQ(onPipe.code, 0);
    EXPECT_TRUE(onPipe.err.isEmpty()) << onPipe.err.toStdString();
}

TEST_F(CliProgram, CtrlCStopsTheRunsWritesWhatCameAndRecordsThemAsStopped) {
    // The thumbnails never come: the first site cannot end by itself.
    web.server(EP_THUMBNAIL).hold("");
    const QByteArray list = QByteArray::fromStdString(site) + "\nsecond.localhost\n";
    CliProcess cli(
        QStringList{"batch", "-", "--jobs", "1", "--format", "json", "--store", storeFile()}
            << fakeweb::endpointArguments(),
        home.path(), list);
    // Mid-run: the counts have been asked for, the thumbnail is being waited for.
    ASSERT_TRUE(waitUntil([this] {
        return !web.server(EP_THUMBNAIL).requests().empty() &&
               !web.server(EP_BAIDU).requests().empty();
    })) << cli.finish(std::chrono::seconds(1)).err.toStdString();
    cli.signal(SIGINT);
    const CliRun stopped = cli.finish();
    web.server(EP_THUMBNAIL).release("");
    EXPECT_EQ(stopped.code, 130) << stopped.err.toStdString();
    const QJsonArray runs = QJsonDocument::fromJson(stopped.out)["runs"].toArray();
    ASSERT_EQ(runs.size(), 1) << "the second site never started";
    EXPECT_EQ(runs[0]["end"], "stopped");
    EXPECT_EQ(figureOf(runs[0].toObject(), "thumbnail")["picture"], false);

    const HistoryStore store(storeFile());
    ASSERT_TRUE(store.isOpen()) << store.error().toStdString();
    const std::vector<StoredRun> kept = store.runsOf(QString::fromStdString(site));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].record.end, RunEnd::Stopped);
    EXPECT_TRUE(store.runsOf("second.localhost").empty());
}

TEST_F(CliProgram, HistoryShowsWhatTheRunsRecorded) {
    const QString s = QString::fromStdString(site);
    ASSERT_EQ(run({"overview", s, "--store", storeFile()}).code, 0);
    web.shiftBaiduCounts(1000);
    ASSERT_EQ(run({"overview", s, "--store", storeFile()}).code, 0);

    const CliRun series = runCli(
        {"history", s, "--figure", "CQ_BAIDU_SITE", "--format", "csv", "--store", storeFile()},
        home.path());
    ASSERT_EQ(series.code, 0) << series.err.toStdString();
    const QStringList lines = QString::fromUtf8(series.out).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << series.out.toStdString(); // the header and two runs
    const qint64 newer = lines[1].section(',', 4, 4).toLongLong();
    const qint64 older = lines[2].section(',', 4, 4).toLongLong();
    EXPECT_EQ(newer - older, 1000);

    // No runs is an error of its own: said on standard error, exit 1, whatever the format.
    const CliRun none =
        runCli({"history", "elsewhere.example.com", "--store", storeFile()}, home.path());
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(none.out.isEmpty()) << none.out.toStdString();
    EXPECT_EQ(none.err, QStringLiteral("tolvera-cli: elsewhere.example.com 还没有历史记录\n"));
    const CliRun noneAsJson =
        runCli({"history", "elsewhere.example.com", "--format", "json", "--store", storeFile()},
               home.path());
    EXPECT_EQ(noneAsJson.code, 1);
    EXPECT_TRUE(QJsonDocument::fromJson(noneAsJson.out)["runs"].toArray().isEmpty());
    EXPECT_TRUE(noneAsJson.err.contains("还没有历史记录"));
    const CliRun since =
        runCli({"history", s, "--since", "2999-01-01", "--format", "json", "--store", storeFile()},
               home.path());
    EXPECT_TRUE(QJsonDocument::fromJson(since.out)["runs"].toArray().isEmpty());
}

// Old runs go, the newest of each week stays, and the program says how much went;
// a store that cannot be written is exit code 3.
TEST_F(CliProgram, HistoryPruneRemovesOldRunsAndSaysSo) {
    const QDateTime longAgo = QDateTime::currentDateTimeUtc().addDays(-500);
    {
        HistoryStore store(storeFile());
        ASSERT_TRUE(store.isOpen()) << store.error().toStdString();
        for (int minutes = 0; minutes < 3; ++minutes) {
            RunRecord run =
                startRecord(RunKind::Site, "old.example", {}, longAgo.addSecs(minutes * 60));
            endRecord(run, RunEnd::Ended, run.started.addSecs(5));
            ASSERT_TRUE(store.record(run)) << store.error().toStdString();
        }
    }
    const CliRun pruned = runCli({"history", "--prune", "--store", storeFile()}, home.path());
    ASSERT_EQ(pruned.code, 0) << pruned.err.toStdString();
    EXPECT_TRUE(pruned.out.contains("删除了 2 次查询")) << pruned.out.toStdString();
    EXPECT_TRUE(pruned.out.contains("释放了")) << pruned.out.toStdString();
    const HistoryStore store(storeFile());
    const std::vector<StoredRun> left = store.runsOf("old.example");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].record.started, longAgo.addSecs(120));

    // A folder where the store's folder should be: nothing can be written there.
    QFile blocker(home.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const CliRun unwritable = runCli(
        {"history", "--prune", "--store", home.filePath("blocked/history.sqlite")}, home.path());
    EXPECT_EQ(unwritable.code, 3) << unwritable.err.toStdString();
}

} // namespace

// QProcess wants an application object; the tests need no event loop of it.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
