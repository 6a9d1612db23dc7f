// The command line's demo against the simulated web in a process of its own, as
// scripts/demo-cli starts it: its endpoints named by its --help, its sample sites on
// the same port at every start (so that the demo's history grows), one service closed.
#include "cli_process.h"
#include "history/history_store.h"
#include "refusing_port.h"
#include "simweb_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvera;
using namespace tolvera::test;

namespace {

// The simulated web's process, ended when its standard input closes.
class WebProcess {
public:
    explicit WebProcess(const QStringList &arguments) {
        site_ = fakeweb::startSimulatedWebProcess(process_, SIMWEB_SERVER, arguments);
    }
    ~WebProcess() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10'000))
            process_.kill();
        process_.waitForFinished();
    }
    WebProcess(const WebProcess &) = delete;
    WebProcess &operator=(const WebProcess &) = delete;
    const QString &site() const { return site_; }

private:
    QProcess process_;
    QString site_;
};

TEST(DemoWeb, HelpNamesEveryEndpoint) {
    QProcess help;
    help.start(SIMWEB_SERVER, {"--help"});
    ASSERT_TRUE(help.waitForFinished(10'000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    for (int i = 0; i < kEndpointCount; ++i) {
        const QString line =
            QStringLiteral("  %1 %2\n").arg(i).arg(endpointName(static_cast<Endpoint>(i)));
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << text.toStdString();
    }
}

TEST(DemoWeb, TheSameSitesAtEveryStartGrowOneHistoryWithYahooClosed) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("store"));
    const QString store = home.filePath("store/history.sqlite");
    // A port free now: bound and let go, as a fixed port of the demo's would be.
    const int port = testsupport::RefusingPort().port();
    ASSERT_GT(port, 0);
    const QStringList arguments = {"--latency",    "0",
                                   "--friends",    "1",
                                   "--failing",    "EP_YAHOO_SITEMAP",
                                   "--sites-port", QString::number(port)};
    QString firstSite;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        const WebProcess web(arguments);
        ASSERT_FALSE(web.site().isEmpty()) << "the simulated web did not come up";
        EXPECT_TRUE(web.site().endsWith(QStringLiteral(":%1").arg(port)))
            << web.site().toStdString();
        if (start == 0)
            firstSite = web.site();
        EXPECT_EQ(web.site(), firstSite);
        const CliRun run = runCli(QStringList{"overview", web.site(), "--store", store}
                                      << fakeweb::endpointArguments(),
                                  home.path());
        EXPECT_EQ(run.code, 1) << run.err.toStdString();
        const QString table = QString::fromUtf8(run.out);
        const qsizetype yahoo = table.indexOf("雅虎 收录数量");
        ASSERT_GE(yahoo, 0) << run.out.toStdString();
        EXPECT_TRUE(table.mid(yahoo, table.indexOf('\n', yahoo) - yahoo).contains("503"));
    }
    const HistoryStore kept(store);
    ASSERT_TRUE(kept.isOpen()) << kept.error().toStdString();
    EXPECT_EQ(kept.runsOf(firstSite).size(), 2u);
}

TEST(DemoWeb, AnUnknownFailingServiceIsRefused) {
    QProcess web;
    web.start(SIMWEB_SERVER, {"--failing", "EP_NOWHERE"});
    ASSERT_TRUE(web.waitForFinished(10'000));
    EXPECT_EQ(web.exitCode(), 2);
    EXPECT_TRUE(web.readAllStandardError().contains("EP_NOWHERE"));
}

} // namespace

// QProcess wants an application object; the tests need no event loop of it.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
