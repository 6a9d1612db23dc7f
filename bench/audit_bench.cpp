// Timing harness for the friend-link audit, run by hand:
//   QT_QPA_PLATFORM=offscreen build/default/bench/audit_bench
// An audited home page with 500 friend links, every request answered after 100 ms
// by the simulated web in a process of its own; five audits, each figure as the
// median and the worst of the five:
// (a) wall time from the click to 100 % over the critical path, the harvest and a
//     row's five requests in a row, 6 x 100 ms (target <= 1.5);
// (b) peak resident memory of this process (target <= 300 MiB);
// (c) the window thread's time from the harvest to the end of the click's handler
//     (laying out the grid and handing the 506 workers to the thread that starts
//     them), and its longest stall from then to 100 %, while the workers are being
//     started and run: the longest event it handled (target <= 20 ms), and the
//     longest gap of a 5 ms heartbeat beside this machine's own gap with nothing
//     running (window_stalls.h);
// (d) the same requests without the program (raw_pipeline.h), after each of the
//     program's audits, against the same simulated web: wall time and CPU beside
//     the program's.
#include "process_usage.h"
#include "queries/endpoints.h"
#include "raw_pipeline.h"
#include "runs/worker_threads.h"
#include "shell/links_tab.h"
#include "shell/picture_button.h"
#include "shell/tform1.h"
#include "simweb_process.h"
#include "window_stalls.h"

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
constexpr int kRuns = 5;

struct Sample {
    double wallMs = 0;
    double startingMs = 0;     // the harvest to the end of the click's handler
    double afterHarvestMs = 0; // the rows' part, as the raw pipeline's
    double cpuSeconds = 0;     // this process, from the click to 100 %
    bench::LongestEvent event;
    double heartbeatGapMs = 0;
    bench::RawAudit raw;
};

Sample oneAudit(bench::TimedApplication &app, tolvera::TForm1 &form) {
    Sample sample;
    bench::Heartbeat heartbeat;
    QElapsedTimer wall;
    QElapsedTimer starting;
    tolvera::LinksTab &tab = form.linksTab();
    const auto harvested =
        QObject::connect(&tab, &tolvera::LinksTab::harvested, [&] { starting.start(); });
    const auto launched = QObject::connect(&tab, &tolvera::LinksTab::auditLaunched, [&] {
        sample.startingMs = starting.nsecsElapsed() / 1e6;
        app.watch(true);
        heartbeat.start();
    });
    const double cpuBefore = bench::cpuSeconds(RUSAGE_SELF);
    wall.start();
    form.links().Button4->click();
    while (form.links().RzProgressBar2->value() < 100)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    sample.wallMs = wall.nsecsElapsed() / 1e6;
    sample.afterHarvestMs = starting.nsecsElapsed() / 1e6;
    sample.cpuSeconds = bench::cpuSeconds(RUSAGE_SELF) - cpuBefore;
    heartbeat.stop();
    app.watch(false);
    sample.event = app.longest();
    sample.heartbeatGapMs = heartbeat.longestGapMs();
    QObject::disconnect(harvested);
    QObject::disconnect(launched);
    while (tolvera::runningThreads() > 0 || !form.links().Button4->isEnabled())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // The same work without the program, against the same simulated web.
    QStringList hosts;
    for (const tolvera::AuditRowRecord &row : tab.record().rows)
        hosts << row.cell(tolvera::FigureId::RowHost)->text;
    sample.raw = bench::runRawAudit(hosts);
    return sample;
}

template <typename Field>
std::pair<double, double> medianAndWorst(std::vector<Sample> samples, Field f) {
    std::sort(samples.begin(), samples.end(),
              [&f](const Sample &a, const Sample &b) { return f(a) < f(b); });
    return {f(samples[samples.size() / 2]), f(samples.back())};
}

template <typename Field>
void printFigure(const char *what, const std::vector<Sample> &samples, Field f,
                 const char *unit = "ms") {
    const auto [median, worst] = medianAndWorst(samples, f);
    std::printf("    %s: median %.2f %s, worst %.2f %s\n", what, median, unit, worst, unit);
}

} // namespace

int main(int argc, char **argv) {
    bench::TimedApplication app(argc, argv);
    QProcess server;
    const QString site = fakeweb::startSimulatedWebProcess(
        server, QStringLiteral(SIMWEB_SERVER),
        {"--latency", QString::number(kLatencyMs), "--friends", QString::number(kFriends)});
    // The simulated web stands for servers elsewhere, which take no processor of
    // this machine: it runs as nice as the program's workers, below the window.
    setpriority(PRIO_PROCESS, static_cast<id_t>(server.processId()), 10);
    if (site.isEmpty()) {
        std::printf("the simulated web did not start\n");
        return 1;
    }
    QTemporaryDir settings;
    tolvera::TForm1 form({false, settings.path()});
    form.show();
    form.links().Edit8->setText(site);

    std::vector<Sample> samples;
    for (int i = 0; i < kRuns; ++i)
        samples.push_back(oneAudit(app, form));
    const double idleGap = bench::idleGapMs(3000);

    std::printf("audit of %d friend links, %d ms per request, %d audits\n", kFriends, kLatencyMs,
                kRuns);
    const auto wall = medianAndWorst(samples, [](const Sample &s) { return s.wallMs; });
    std::printf("(a) click to 100 %%: median %.1f ms, worst %.1f ms; median ratio to %.0f ms: "
                "%.3f (target <= 1.5)\n",
                wall.first, wall.second, kCriticalPathMs, wall.first / kCriticalPathMs);
    std::printf("(b) peak resident memory: %.1f MiB (target <= 300 MiB)\n",
                bench::peakResidentMiB());
    std::printf("(c) window thread:\n");
    printFigure("from the harvest to the handler's end", samples,
                [](const Sample &s) { return s.startingMs; });
    std::printf("    from then to 100 %% (target <= 20 ms):\n");
    printFigure("longest event handled", samples, [](const Sample &s) { return s.event.wallMs; });
    printFigure("its CPU time", samples, [](const Sample &s) { return s.event.cpuMs; });
    std::printf("      each audit's longest, by QEvent type (43: a batch of deliveries, "
                "1: a timer, 77: a paint):");
    for (const Sample &s : samples)
        std::printf(" %d: %.1f ms;", s.event.type, s.event.wallMs);
    std::printf("\n");
    printFigure("longest heartbeat gap", samples, [](const Sample &s) { return s.heartbeatGapMs; });
    std::printf("    this machine's heartbeat gap with nothing running, over 3 s: %.1f ms\n",
                idleGap);
    std::printf("(d) the raw pipeline (libcurl GET, decode, lower-case, one pattern per request; "
                "a thread per link), %d of %d pages matched in the last:\n",
                samples.back().raw.matched, kFriends * 5);
    printFigure("raw wall time", samples, [](const Sample &s) { return s.raw.wallMs; });
    printFigure("program from the harvest to 100 %", samples,
                [](const Sample &s) { return s.afterHarvestMs; });
    printFigure(
        "program over raw, wall", samples,
        [](const Sample &s) { return s.afterHarvestMs / s.raw.wallMs; }, "x");
    printFigure(
        "raw CPU", samples, [](const Sample &s) { return s.raw.cpuSeconds; }, "s");
    printFigure(
        "program CPU from the click", samples, [](const Sample &s) { return s.cpuSeconds; }, "s");
    server.closeWriteChannel();
    server.waitForFinished(5000);
    std::printf("    the simulated web's CPU over its whole life: %.2f s; %d cores\n",
                bench::cpuSeconds(RUSAGE_CHILDREN), QThread::idealThreadCount());
    return 0;
}
