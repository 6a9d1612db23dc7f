// Timing harness for the site query run, run by hand:
//   QT_QPA_PLATFORM=offscreen build/default/bench/site_run_bench
// A click on 查询 against services that all answer after 100 ms, five runs after a
// warm-up, each figure as the median and the worst of the five:
// (a) wall time from the click to 100 % over the critical path, the five requests in
//     a row of the five-query workers, 5 x 100 ms (target <= 1.10);
// (b) the window thread's longest stall from the end of the click's handler to
//     100 %: the longest event it handled (target <= 20 ms), and the longest gap of
//     a 5 ms heartbeat beside this machine's own gap with nothing running
//     (window_stalls.h); the click's handler, which writes the settings file,
//     on its own line.
#include "runs/worker_threads.h"
#include "shell/overview_tab.h"
#include "shell/picture_button.h"
#include "shell/tform1.h"
#include "simulated_web.h"
#include "window_stalls.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLatencyMs = 100;
constexpr double kCriticalPathMs = 5 * kLatencyMs;
constexpr int kRuns = 5;

struct Sample {
    double wallMs = 0;
    double clickMs = 0;
    bench::LongestEvent event;
    double heartbeatGapMs = 0;
};

Sample oneRun(bench::TimedApplication &app, tolvera::TForm1 &form) {
    Sample sample;
    bench::Heartbeat heartbeat;
    QElapsedTimer wall;
    wall.start();
    form.overview().BitBtn1->click();
    sample.clickMs = wall.nsecsElapsed() / 1e6;
    app.watch(true);
    heartbeat.start();
    while (form.overviewTab().progress() < 100)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    sample.wallMs = wall.nsecsElapsed() / 1e6;
    heartbeat.stop();
    app.watch(false);
    sample.event = app.longest();
    sample.heartbeatGapMs = heartbeat.longestGapMs();
    // Let the timer give the buttons back and the threads end before the next run.
    while (!form.overview().BitBtn1->isEnabled() || tolvera::runningThreads() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return sample;
}

template <typename Field> void printFigure(const char *what, std::vector<Sample> samples, Field f) {
    std::sort(samples.begin(), samples.end(),
              [&f](const Sample &a, const Sample &b) { return f(a) < f(b); });
    std::printf("    %s: median %.1f ms, worst %.1f ms\n", what, f(samples[samples.size() / 2]),
                f(samples.back()));
}

} // namespace

int main(int argc, char **argv) {
    bench::TimedApplication app(argc, argv);
    fakeweb::SimulatedWeb web;
    web.setLatency(std::chrono::milliseconds(kLatencyMs));
    QTemporaryDir settings;
    tolvera::TForm1 form({false, settings.path()});
    form.show();
    form.overview().Edit1->setText(QString::fromStdString(web.siteAddress("bench.localhost")));

    oneRun(app, form); // warm-up: loads the character-set converters and fonts
    std::vector<Sample> samples;
    for (int i = 0; i < kRuns; ++i)
        samples.push_back(oneRun(app, form));
    const double idleGap = bench::idleGapMs(3000);

    std::printf("site run, %d ms per request, %d runs after a warm-up\n", kLatencyMs, kRuns);
    std::vector<double> walls;
    for (const Sample &s : samples)
        walls.push_back(s.wallMs);
    std::sort(walls.begin(), walls.end());
    std::printf("(a) click to 100 %%: median %.1f ms, worst %.1f ms; median ratio to %.0f ms: "
                "%.3f (target <= 1.10)\n",
                walls[walls.size() / 2], walls.back(), kCriticalPathMs,
                walls[walls.size() / 2] / kCriticalPathMs);
    std::printf("(b) window thread after the click's handler (target <= 20 ms):\n");
    printFigure("longest event handled", samples, [](const Sample &s) { return s.event.wallMs; });
    printFigure("its CPU time", samples, [](const Sample &s) { return s.event.cpuMs; });
    printFigure("longest heartbeat gap", samples, [](const Sample &s) { return s.heartbeatGapMs; });
    std::printf("    this machine's heartbeat gap with nothing running, over 3 s: %.1f ms\n",
                idleGap);
    printFigure("the click's handler", samples, [](const Sample &s) { return s.clickMs; });
    return 0;
}
