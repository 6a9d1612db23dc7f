// tolvera-cli over a batch of 50 sites, 4 at a time, against the simulated web in
// a process of its own answering every request after 100 ms. A site run's longest
// chain of requests takes about 500 ms there, so the batch cannot take less than
// ceil(50 / 4) x 500 ms; the figure is the wall time over that (target <= 1.2).
// One warm-up, then five batches: the median and the worst.
//
// Then the cost of a delivery against the batch's length: every service and site
// refused at once by a loopback port that never listens (the thumbnails closed at
// once instead, so that the program's probe finds a service there), 16 sites at a time, Ctrl+C
// after 4 s; the sites ended by then for a list of 2,000 and for one of 100,000 (the
// longest allowed). A delivery that costs the same in any batch puts the ratio near 1.
#include "closing_port.h"
#include "refusing_port.h"
#include "simweb_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kSites = 50;
constexpr int kJobs = 4;
constexpr int kLatencyMs = 100;
constexpr int kRuns = 5;
constexpr double kSiteChainMs = 500;
constexpr double kCriticalPathMs = ((kSites + kJobs - 1) / kJobs) * kSiteChainMs;

// The batch's wall time in ms, or a negative number when it did not end well.
double oneBatch(const QString &list, const QStringList &endpoints) {
    QProcess cli;
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer wall;
    wall.start();
    cli.start(TOLVERA_CLI, QStringList{"batch", list, "--jobs", QString::number(kJobs),
                                       "--no-history", "--quiet", "--format", "csv"}
                               << endpoints);
    cli.closeWriteChannel();
    while (cli.state() != QProcess::NotRunning) {
        cli.waitForFinished(100);
        cli.readAllStandardOutput(); // the CSV: read, not kept
    }
    const double ms = double(wall.nsecsElapsed()) / 1e6;
    return cli.exitStatus() == QProcess::NormalExit && cli.exitCode() <= 1 ? ms : -ms;
}

constexpr int kShortList = 2'000;
constexpr int kLongList = 100'000;
constexpr int kScaleJobs = 16;
constexpr int kScaleWindowMs = 4'000;
constexpr int kScaleRuns = 3;

QString siteList(const QString &path, int sites, int port) {
    QFile list(path);
    if (!list.open(QIODevice::WriteOnly))
        return {};
    for (int i = 1; i <= sites; ++i)
        list.write(QStringLiteral("site%1.localhost:%2\n").arg(i).arg(port).toUtf8());
    return path;
}

// The sites whose run ended within the window; the rest of the list is stopped then.
int sitesEndedInWindow(const QString &list, const QStringList &endpoints) {
    QProcess cli;
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cli.start(TOLVERA_CLI, QStringList{"batch", list, "--jobs", QString::number(kScaleJobs),
                                       "--no-history", "--quiet", "--format", "csv"}
                               << endpoints);
    cli.closeWriteChannel();
    QByteArray csv;
    QElapsedTimer wall;
    wall.start();
    while (cli.state() != QProcess::NotRunning && wall.elapsed() < kScaleWindowMs) {
        cli.waitForFinished(50);
        csv += cli.readAllStandardOutput();
    }
    if (cli.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
    while (cli.state() != QProcess::NotRunning) {
        cli.waitForFinished(100);
        csv += cli.readAllStandardOutput();
    }
    csv += cli.readAllStandardOutput();
    return static_cast<int>(QString::fromUtf8(csv).count(QStringLiteral(",完成,")));
}

int medianEnded(const QString &list, const QStringList &endpoints) {
    std::vector<int> ended;
    for (int i = 0; i < kScaleRuns; ++i)
        ended.push_back(sitesEndedInWindow(list, endpoints));
    std::sort(ended.begin(), ended.end());
    return ended[ended.size() / 2];
}

void scaleOfTheQueue(const QTemporaryDir &dir) {
    const testsupport::RefusingPort refusing;
    const QString refused = QStringLiteral("http://127.0.0.1:%1").arg(refusing.port());
    const testsupport::ClosingPort closing;
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(closing.port());
    QStringList endpoints;
    for (int i = 0; i < tolvera::kEndpointCount; ++i) {
        const auto which = static_cast<tolvera::Endpoint>(i);
        if (tolvera::endpoint(which).startsWith(QLatin1String("http")))
            endpoints << QStringLiteral("--endpoint")
                      << tolvera::endpointName(which) + QLatin1Char('=') +
                             (which == tolvera::EP_THUMBNAIL ? closed : refused);
    }
    const QString shortList = siteList(dir.filePath("short.txt"), kShortList, refusing.port());
    const QString longList = siteList(dir.filePath("long.txt"), kLongList, refusing.port());
    const int fromShort = medianEnded(shortList, endpoints);
    const int fromLong = medianEnded(longList, endpoints);
    std::printf("sites ended in the first %d ms, %d at a time, every request refused (median of "
                "%d): a list of %d: %d; a list of %d: %d; ratio %.3f (near 1: a delivery costs "
                "the same in any batch)\n",
                kScaleWindowMs, kScaleJobs, kScaleRuns, kShortList, fromShort, kLongList, fromLong,
                fromShort > 0 ? double(fromLong) / fromShort : 0.0);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QProcess server;
    const QString site = fakeweb::startSimulatedWebProcess(
        server, QStringLiteral(SIMWEB_SERVER),
        {"--latency", QString::number(kLatencyMs), "--friends", "1"});
    if (site.isEmpty()) {
        std::printf("the simulated web did not start\n");
        return 1;
    }
    // The simulated web stands for servers elsewhere, which take no processor here.
    setpriority(PRIO_PROCESS, static_cast<id_t>(server.processId()), 10);
    const QString port = site.section(':', -1);
    QTemporaryDir dir;
    QFile list(dir.filePath("sites.txt"));
    if (!list.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 1; i <= kSites; ++i)
        list.write(QStringLiteral("site%1.localhost:%2\n").arg(i).arg(port).toUtf8());
    list.close();
    const QStringList endpoints = fakeweb::endpointArguments();

    oneBatch(list.fileName(), endpoints); // warm-up
    std::vector<double> samples;
    for (int i = 0; i < kRuns; ++i) {
        const double ms = oneBatch(list.fileName(), endpoints);
        if (ms < 0) {
            std::printf("a batch failed\n");
            return 1;
        }
        samples.push_back(ms);
    }
    std::sort(samples.begin(), samples.end());
    const double median = samples[samples.size() / 2];
    std::printf("tolvera-cli batch: %d sites, %d at a time, %d ms a request, %d batches\n", kSites,
                kJobs, kLatencyMs, kRuns);
    std::printf("wall: median %.0f ms, worst %.0f ms; critical path %.0f ms; median ratio %.3f, "
                "worst ratio %.3f (target <= 1.2)\n",
                median, samples.back(), kCriticalPathMs, median / kCriticalPathMs,
                samples.back() / kCriticalPathMs);
    server.closeWriteChannel();
    server.waitForFinished(5000);
    scaleOfTheQueue(dir);
    return 0;
}
