// tolvera-cli in a shell's hands: remote text on a terminal, a reader that stops
// early, signals from the keyboard, a service manager and a closed terminal.
#include "forked_cli.h"
#include "history/history_store.h"
#include "simulated_web.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvera;
using namespace tolvera::test;

namespace {

// Each test gets its own simulated web and temporary home. The runs started in one test share that
// test's web, so a server fault or hold set in one loop pass is still in place in the next pass.
class CliInAShell : public ::testing::Test {
protected:
    fakeweb::SimulatedWeb web;
    QTemporaryDir home;
    // This is the address the simulated web gives for the shop host. Every run in these tests asks
    // about it.
    QString site = QString::fromStdString(web.siteAddress("shop.localhost"));

    // The endpoint arguments are appended to the caller's own arguments. This points each forked
    // run at the simulated services rather than real ones.
    QStringList withEndpoints(QStringList arguments) const {
        return arguments << fakeweb::endpointArguments();
    }
    // A store named on the command line gets no folder made for it.
    void SetUp() override { ASSERT_TRUE(QDir(home.path()).mkpath("store")); }
    // The store file lives inside the folder that SetUp makes. The signal tests pass it with
    // --store, so their runs share one history.
    QString storeFile() const { return home.filePath("store/history.sqlite"); }
};

// What a terminal would act on: every control character but the line ends (CSV
// ends its records with CRLF), DEL, and the C1 controls in UTF-8.
QString controlsIn(const QByteArray &bytes) {
    // Each offending character is reported as "U+xxxx at index; ", so an empty result means clean.
    // For example, "a\r\nb" yields nothing, while "a\rb" yields "U+000d at 1; ".
    QString found;
    const QString text = QString::fromUtf8(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A CR counts as a line end only when an LF follows it. A lone CR can move the cursor back
        // and overwrite text, so it is reported.
        const bool lineEnd =
            c == u'\n' || (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n');
        // Two ranges are flagged: below 0x20 outside line ends, and 0x7F to 0x9F, which covers DEL
        // and the C1 controls. U+202E lies outside both ranges, so the bidi override is checked
        // for separately below.
        if ((c < 0x20 && !lineEnd) || (c >= 0x7F && c <= 0x9F))
            found += QStringLiteral("U+%1 at %2; ").arg(int(c), 4, 16, QChar('0')).arg(i);
    }
    return found;
}

TEST_F(CliInAShell, AHostileTitleReachesTheTerminalAsTextOnly) {
    // The title mixes escape sequences, a C1 control and a bidi override with plain text, so one
    // page exercises every kind of control the terminal check looks for.
    const std::string title = "Shop\x1b]0;PWNED\x07\x1b[31mred\x1b[2J\xc2\x9b"
                              "2J\xe2\x80\xae"
                              "evil";
    web.setHomePage("shop.localhost",
                    fakeweb::Reply(200, "<html><head><title>" + title + "</title></head></html>",
                                   "text/html; charset=utf-8"));
    // Both human-readable formats go to a terminal-like output. Each one must show the title's
    // text while passing on none of its controls.
    for (const char *format : {"table", "csv"}) {
        ForkedCli cli(withEndpoints({"overview", site, "--no-history", "--format", format}),
                      home.path(), {ForkedCli::Output::Terminal, false, {}});
        ASSERT_TRUE(cli.started());
        const ChildEnd end = cli.finish();
        EXPECT_TRUE(end.exited && end.code == 0) << format << " " << end.code;
        // The progress bar's own sequences are all the terminal gets to act on.
        QByteArray shown = cli.out();
        // A carriage return followed by erase-to-end-of-line is stripped first. With that gone,
        // any control still left must have come from the title.
        shown.replace("\r\x1b[K", "");
        EXPECT_TRUE(controlsIn(shown).isEmpty())
            << format << ": " << controlsIn(shown).toStdString();
        EXPECT_FALSE(shown.contains("\xe2\x80\xae")) << format << ": a bidi override";
        // The match ignores case, so the check holds whether the visible letters keep their case
        // or not.
        EXPECT_TRUE(QString::fromUtf8(shown).contains("pwned", Qt::CaseInsensitive))
            << format << ": the title is shown, as text\n"
            << shown.toStdString();
    }

    // Written to a file, the CSV is as safe; the JSON keeps the title as it came.
    ForkedCli toFile(withEndpoints({"overview", site, "--no-history", "--format", "csv", "-o",
                                    home.filePath("out.csv")}),
                     home.path(), {});
    ASSERT_EQ(toFile.finish().code, 0);
    QFile csv(home.filePath("out.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray csvBytes = csv.readAll();
    EXPECT_TRUE(controlsIn(csvBytes).isEmpty()) << controlsIn(csvBytes).toStdString();

    // JSON is the machine format, so the raw title is expected inside it. Only the JSON string
    // escaping stands between it and a reader.
    ForkedCli json(withEndpoints({"overview", site, "--no-history", "--format", "json"}),
                   home.path(), {});
    ASSERT_EQ(json.finish().code, 0);
    const QJsonDocument document = QJsonDocument::fromJson(json.out());
    QString shownTitle;
    for (const QJsonValue figure : document["runs"][0]["figures"].toArray())
        if (figure["key"] == "title")
            shownTitle = figure["text"].toString();
    // The title figure must still hold the escape sequence, compared without regard to case. JSON
    // output is not filtered the way the terminal and CSV outputs are.
    EXPECT_TRUE(shownTitle.contains(QString::fromUtf8("\x1b]0;pwned\x07"), Qt::CaseInsensitive))
        << shownTitle.toStdString();
}

TEST_F(CliInAShell, AReaderThatStopsEarlyIsNoError) {
    struct Case {
        const char *what;
        bool failing;
        int code;
    };
    // The exit code reflects the runs, 0 or 1 by whether a service failed, and never a write
    // error. In both cases stderr stays empty, so a closed pipe produces no message.
    for (const Case &c : {Case{"every figure real", false, 0}, Case{"a service failed", true, 1}}) {
        if (c.failing)
            web.server(EP_YAHOO_SITEMAP).setFault([](fakeweb::Reply &reply) {
                reply.status = 503;
                reply.body = "<html>Service Unavailable</html>";
            });
        ForkedCli cli(withEndpoints({"overview", site, "--no-history"}), home.path(),
                      {ForkedCli::Output::ClosedPipe, false, {}});
        const ChildEnd end = cli.finish();
        EXPECT_TRUE(end.exited) << c.what;
        EXPECT_EQ(end.code, c.code) << c.what << ": " << cli.err().toStdString();
        EXPECT_TRUE(cli.err().isEmpty()) << c.what << ": " << cli.err().toStdString();
    }
}

// A run that cannot end by itself (its thumbnail never comes) meets a signal.
TEST_F(CliInAShell, SignalsEndTheRunsAsTheShellExpects) {
    struct Case {
        const char *what;
        int signal;
        bool typed; // a Ctrl+C typed at the terminal
        std::vector<int> ignored;
        ChildEnd expected;
        const char *runEnd;
    };
    // Exit codes follow the shell's 128 + signal number rule: SIGINT 2 gives 130, SIGTERM 15 gives
    // 143, SIGHUP 1 gives 129. A typed Ctrl+C instead expects the child to end by SIGINT itself.
    // Under an ignored SIGHUP, the run expects to finish with code 0.
    const Case cases[] = {
        {"SIGINT off a terminal", SIGINT, false, {}, {true, 130, 0}, "stopped"},
        {"Ctrl+C at the terminal", SIGINT, true, {}, {false, -1, SIGINT}, "stopped"},
        {"SIGTERM", SIGTERM, false, {}, {true, 143, 0}, "stopped"},
        {"SIGHUP", SIGHUP, false, {}, {true, 129, 0}, "stopped"},
        {"SIGHUP under nohup", SIGHUP, false, {SIGHUP}, {true, 0, 0}, "ended"},
    };
    for (const Case &c : cases) {
        // The thumbnail is held so the run cannot finish. The request count taken before the fork
        // lets the wait below tell when this child's request has arrived.
        web.server(EP_THUMBNAIL).hold("");
        const std::size_t asked = web.server(EP_THUMBNAIL).requests().size();
        ForkedCli cli(withEndpoints({"overview", site, "--format", "json", "--store", storeFile()}),
                      home.path(), {ForkedCli::Output::Files, c.typed, c.ignored});
        ASSERT_TRUE(waitUntil([&] { return web.server(EP_THUMBNAIL).requests().size() > asked; }))
            << c.what;
        if (c.typed)
            cli.type("\x03");
        else
            cli.signal(c.signal);
        if (!c.ignored.empty()) {
            // Nothing to see but a run that goes on: released, it ends as usual.
            web.server(EP_THUMBNAIL).release("");
        }
        const ChildEnd end = cli.finish();
        // This releases anything the ended child left held. The next case sets its own hold.
        web.server(EP_THUMBNAIL).release("");
        EXPECT_EQ(end.exited, c.expected.exited) << c.what;
        EXPECT_EQ(end.code, c.expected.code) << c.what << ": " << cli.err().toStdString();
        EXPECT_EQ(end.signal, c.expected.signal) << c.what;
        const QJsonDocument document = QJsonDocument::fromJson(cli.out());
        EXPECT_EQ(document["runs"][0]["end"].toString(), c.runEnd)
            << c.what << ": the output is written all the same\n"
            << cli.out().toStdString() << cli.err().toStdString();
    }
    const HistoryStore store(storeFile());
    // The store is shared by every case, so one run per case is expected, signalled runs included.
    EXPECT_EQ(store.runsOf(site).size(), std::size(cases)) << "every run is recorded";
}

// The store's write lock, held as another program's writer holds it.
class HeldWriteLock {
public:
    explicit HeldWriteLock(const QString &file) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kName);
        db.setDatabaseName(file);
        // BEGIN IMMEDIATE takes SQLite's reserved lock. Until ROLLBACK, any other connection's
        // write has to wait or fail, and held_ records whether that worked.
        held_ = db.open() && QSqlQuery(db).exec("BEGIN IMMEDIATE");
    }
    ~HeldWriteLock() {
        release();
        QSqlDatabase::removeDatabase(kName);
    }
    bool held() const { return held_; }
    // The handle lives in its own block so it is gone before removeDatabase runs in the
    // destructor. Qt warns when a connection is removed while a handle to it is still alive.
    void release() {
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            if (held_)
                QSqlQuery(db).exec("ROLLBACK");
            db.close();
        }
        held_ = false;
    }

private:
    static constexpr const char *kName = "held-write-lock";
    bool held_ = false;
};

TEST_F(CliInAShell, ASignalWhileTheHistoryIsWrittenCountsAndASecondDropsTheRest) {
    {
        // The store is made and closed before the lock is taken. The lock then sits on a store
        // that already exists.
        const HistoryStore made(storeFile());
        ASSERT_TRUE(made.isOpen()) << made.error().toStdString();
    }
    HeldWriteLock lock(storeFile());
    ASSERT_TRUE(lock.held());
    const QString tea = QString::fromStdString(web.siteAddress("tea.localhost"));
    ForkedCli cli(
        withEndpoints({"overview", site, tea, "--format", "json", "--store", storeFile()}),
        home.path(), {});
    // The output is whole: the runs are over, the history is being written.
    ASSERT_TRUE(waitUntil([&] {
        return QJsonDocument::fromJson(cli.outSoFar())["runs"].toArray().size() == 2;
    })) << cli.err().toStdString();
    // The first signal starts the shutdown. The second signal, sent while the write is still
    // blocked, makes the child give up the unwritten runs.
    cli.signal(SIGTERM);
    cli.signal(SIGINT);
    // The pattern captures the number of queries the message says went unrecorded.
    static const QRegularExpression droppedSaid(QStringLiteral("(\\d+) 次查询没有记入历史记录"));
    ASSERT_TRUE(waitUntil([&] { return droppedSaid.match(cli.err()).hasMatch(); }))
        << cli.err().toStdString();
    // The lock is released only after the drop is announced. This shows that dropped runs are not
    // written late once the store frees up.
    lock.release();
    const ChildEnd end = cli.finish();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 143) << "the first signal's: " << cli.err().toStdString();
    const int dropped = droppedSaid.match(cli.err()).captured(1).toInt();
    EXPECT_GE(dropped, 1);
    const HistoryStore store(storeFile());
    const std::size_t kept = store.runsOf(site).size() + store.runsOf(tea).size();
    // Each of the two runs is either recorded or counted as dropped, never both and never neither.
    EXPECT_EQ(kept + std::size_t(dropped), 2u)
        << "a run said not recorded is never recorded: " << cli.err().toStdString();
}

} // namespace
