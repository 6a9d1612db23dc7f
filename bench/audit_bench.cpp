// Timing harness for the friend-link audit, run by hand:
//   QT_QPA_PLATFORM=offscreen build/default/bench/audit_bench
// An audited home page with 500 friend links, every request answered after 100 ms
// by the simulated web in a process of its own:
// (a) wall time from the click to 100 % over the critical path, the harvest and a
//     row's five requests in a row, 6 x 100 ms (target <= 1.5);
// (b) peak resident memory of this process (target <= 300 MiB);
// (c) the window thread's time from the harvest to the end of the click's handler
//     (laying out the grid and handing the 506 workers to the thread that starts
//     them), and its longest stall from then to 100 %, while the workers are being
//     started and run, from a 5 ms heartbeat timer (target <= 20 ms);
// (d) the same requests without the program (raw_pipeline.h), after the program's
//     audit, against the same simulated web: wall time and CPU beside the program's.
#include "process_usage.h"
#include "queries/endpoints.h"
#include "raw_pipeline.h"
#include "runs/worker_threads.h"
#include "shell/links_tab.h"
#include "shell/picture_button.h"
#include "shell/tform1.h"
#include "simweb_process.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kLatencyMs = 100;
constexpr int kFriends = 500;
constexpr double kCriticalPathMs = 6 * kLatencyMs;

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QProcess server;
    const QString site = fakeweb::startSimulatedWebProcess(
        server, QStringLiteral(SIMWEB_SERVER),
        {"--latency", QString::number(kLatencyMs), "--friends", QString::number(kFriends)});
    if (site.isEmpty()) {
        std::printf("the simulated web did not start\n");
        return 1;
    }
    QTemporaryDir settings;
    tolvera::TForm1 form({false, settings.path()});
    form.show();
    form.links().Edit8->setText(site);

    QElapsedTimer heartbeat;
    double longestStall = 0;
    bool started = false;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (started)
            longestStall = std::max(longestStall, heartbeat.nsecsElapsed() / 1e6 - 5);
        heartbeat.restart();
    });

    QElapsedTimer wall;
    QElapsedTimer starting;
    double startingMs = 0;
    tolvera::LinksTab &tab = form.linksTab();
    QObject::connect(&tab, &tolvera::LinksTab::harvested, [&] { starting.start(); });
    QObject::connect(&tab, &tolvera::LinksTab::auditLaunched, [&] {
        startingMs = starting.nsecsElapsed() / 1e6;
        started = true;
        heartbeat.start();
        beat.start(5);
    });
    const double cpuBefore = bench::cpuSeconds(RUSAGE_SELF);
    wall.start();
    form.links().Button4->click();
    while (form.links().RzProgressBar2->value() < 100)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double wallMs = wall.nsecsElapsed() / 1e6;
    const double afterHarvestMs = starting.nsecsElapsed() / 1e6; // the rows' part, as raw's
    const double cpuAudit = bench::cpuSeconds(RUSAGE_SELF) - cpuBefore;
    beat.stop();
    while (tolvera::runningThreads() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    std::printf("audit of %d friend links, %d ms per request\n", kFriends, kLatencyMs);
    std::printf("(a) click to 100 %%: %.1f ms; ratio to %.0f ms: %.3f (target <= 1.5)\n", wallMs,
                kCriticalPathMs, wallMs / kCriticalPathMs);
    std::printf("(b) peak resident memory: %.1f MiB (target <= 300 MiB)\n",
                bench::peakResidentMiB());
    std::printf("(c) window thread from the harvest to the handler's end: %.1f ms; "
                "longest stall from then to 100 %%: %.1f ms (target <= 20 ms)\n",
                startingMs, longestStall);
    // The same work without the program, against the same simulated web.
    QStringList hosts;
    const QTableWidget *grid = form.links().StringGrid1;
    for (int row = 0; row < grid->rowCount(); ++row)
        hosts << grid->item(row, 1)->text().trimmed();
    const bench::RawAudit raw = bench::runRawAudit(hosts);
    std::printf("(d) the raw pipeline (libcurl GET, decode, lower-case, one pattern per request; "
                "a thread per link): %.1f ms, CPU %.2f s, %d of %d pages matched;\n"
                "    the program from the harvest to 100 %%: %.1f ms, %.2f x the raw pipeline's "
                "wall time; CPU from the click %.2f s against %.2f s\n",
                raw.wallMs, raw.cpuSeconds, raw.matched, int(hosts.size()) * 5, afterHarvestMs,
                afterHarvestMs / raw.wallMs, cpuAudit, raw.cpuSeconds);
    server.closeWriteChannel();
    server.waitForFinished(5000);
    std::printf("    CPU time from the click to 100 %%: this process %.2f s; the simulated web's "
                "whole life %.2f s; %d cores\n",
                cpuAudit, bench::cpuSeconds(RUSAGE_CHILDREN), QThread::idealThreadCount());
    return 0;
}
