// The history after years of use, run by hand:
//   QT_QPA_PLATFORM=offscreen build/default/bench/history_scale_bench [folder]
// A store seeded with three years of daily overviews of 50 sites and a weekly audit
// of 2,000 rows for 5 of them, as the recorder writes them. Printed: the file's size
// (per site run, target <= 2 KiB; per audit row, target <= 120 bytes); opening the
// history window on a site with audits until its curve is drawn (target <= 150 ms),
// and the window thread's share of it (asking, target <= 1 ms; drawing the answer);
// `tolvera-cli history SITE --figure CQ_BAIDU_SITE` from start to exit (target
// <= 200 ms); a previous-run question (target <= 5 ms); pruning the store. Each time
// is the median and the worst of 5. The files go to a temporary folder, or to
// `folder`/history-scale (on the disk to be measured), which is kept and seeded only
// when it has no store yet; pruning works on a copy.
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "sample_runs.h"
#include "shell/history_window.h"
#include "shell/run_history.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace tolvera;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSites = 50;
constexpr int kAuditedSites = 5;
constexpr int kDays = 3 * 365;
constexpr int kAuditRows = 2000;
constexpr int kRepeats = 5;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void print(const char *what, std::vector<double> samples, const char *target) {
    std::sort(samples.begin(), samples.end());
    std::printf("  %-52s median %8.3f ms   worst %8.3f ms   (target %s)\n", what,
                samples[samples.size() / 2], samples.back(), target);
}

qint64 sizeOnDisk(const QString &file) {
    qint64 bytes = 0;
    for (const char *suffix : {"", "-wal", "-shm"})
        bytes += QFileInfo(file + QLatin1String(suffix)).size();
    return bytes;
}

QString siteName(int site) {
    return QStringLiteral("site%1.example.com").arg(site);
}

// Closes the store so that its journal is in the file, and says how big it is.
qint64 settledSize(const QString &file) {
    { HistoryStore store(file); }
    return sizeOnDisk(file);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QTemporaryDir temporary(QDir::tempPath() + "/history-scale-XXXXXX");
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) + "/history-scale" : temporary.path();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "no folder\n");
        return 1;
    }
    const QString file = historyFile(folder);
    const QDateTime first = QDateTime::currentDateTimeUtc().addDays(-kDays);
    const int audits = kAuditedSites * ((kDays - 3 + 6) / 7);

    // The seed: a day at a time, every site, then the weekly audits.
    const bool seeded = QFileInfo::exists(file);
    if (!seeded) {
        const auto seeding = Clock::now();
        {
            HistoryStore store(file);
            if (!store.isOpen()) {
                std::fprintf(stderr, "%s\n", store.error().toUtf8().constData());
                return 1;
            }
            for (int day = 0; day < kDays; ++day)
                for (int site = 0; site < kSites; ++site)
                    store.record(
                        samples::siteRun(siteName(site), first.addDays(day).addSecs(site)));
        }
        const qint64 siteBytes = settledSize(file);
        {
            HistoryStore store(file);
            for (int day = 3; day < kDays; day += 7)
                for (int site = 0; site < kAuditedSites; ++site)
                    store.record(samples::auditRun(
                        siteName(site), first.addDays(day).addSecs(3600 + site), kAuditRows));
        }
        const qint64 bytes = settledSize(file);
        std::printf("seeded %d site runs and %d audits of %d rows in %.0f s\n", kSites * kDays,
                    audits, kAuditRows, msSince(seeding) / 1000);
        std::printf("  per site run %.0f bytes   (target <= 2048)\n",
                    double(siteBytes) / (kSites * kDays));
        std::printf("  per audit row %.1f bytes   (target <= 120)\n",
                    double(bytes - siteBytes) / (double(audits) * kAuditRows));
    }
    std::printf("file size %.1f MiB\n", double(settledSize(file)) / 1024 / 1024);

    const QString site = siteName(0); // one with audits
    {
        RunSelection windows;
        windows.figure = figureOf(CQ_BAIDU_SITE);
        windows.auditsWithRows = 2;
        RunSelection clis = windows;
        clis.kind = RunKind::Site;
        clis.auditsWithRows = 0;
        std::vector<double> opening;
        std::vector<double> window;
        std::vector<double> cli;
        for (int i = 0; i < kRepeats; ++i) {
            const auto start = Clock::now();
            const HistoryStore store(file);
            opening.push_back(msSince(start));
            const auto asked = Clock::now();
            store.runsOf(site, windows);
            window.push_back(msSince(asked));
            const auto cliAsked = Clock::now();
            store.runsOf(site, clis);
            cli.push_back(msSince(cliAsked));
        }
        std::printf("the store on its own\n");
        print("opened (its check included)", opening, "none");
        print("the history window's read", window, "none");
        print("tolvera-cli history --figure's read", cli, "none");
    }
    {
        RunHistory history(nullptr, folder);
        history.flush(); // the writer has the store open
        std::vector<double> opening;
        std::vector<double> asking;
        std::vector<double> drawing;
        for (int i = 0; i < kRepeats; ++i) {
            const auto start = Clock::now();
            const double cpu = threadCpuMs();
            auto *window = new HistoryWindow(nullptr, history, site, figureOf(CQ_BAIDU_SITE));
            window->show();
            asking.push_back(threadCpuMs() - cpu);
            const double beforeAnswer = threadCpuMs();
            const QDeadlineTimer deadline(std::chrono::minutes(1));
            while (window->isLoading() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            window->repaint(); // the curve painted, not just laid out
            opening.push_back(msSince(start));
            drawing.push_back(threadCpuMs() - beforeAnswer);
            window->close();
            QCoreApplication::processEvents();
        }
        std::printf("the history window on %s (%d site runs, %d audits)\n", qPrintable(site), kDays,
                    audits / kAuditedSites);
        print("opened until the curve is drawn", opening, "<= 150 ms");
        print("window thread CPU: building it and asking", asking, "<= 1 ms for the asking");
        print("window thread CPU: the answer drawn", drawing, "none; no reading");
    }
    {
        std::vector<double> wall;
        for (int i = 0; i < kRepeats; ++i) {
            QProcess cli;
            const auto start = Clock::now();
            cli.start(QStringLiteral(TOLVERA_CLI),
                      {QStringLiteral("history"), site, QStringLiteral("--figure"),
                       QStringLiteral("CQ_BAIDU_SITE"), QStringLiteral("--store"), file});
            cli.waitForFinished(60'000);
            wall.push_back(msSince(start));
            if (cli.exitCode() != 0 || cli.readAllStandardOutput().count('\n') < kDays)
                std::fprintf(stderr, "tolvera-cli history: exit %d\n", cli.exitCode());
        }
        std::printf("tolvera-cli history %s --figure CQ_BAIDU_SITE\n", qPrintable(site));
        print("wall time, start to exit", wall, "<= 200 ms");
    }
    {
        const HistoryStore store(file);
        std::vector<double> asked;
        std::vector<double> audit;
        for (int i = 0; i < kRepeats; ++i) {
            const auto start = Clock::now();
            if (!store.previousRun(RunKind::Site, siteName(i), {}, QDateTime::currentDateTimeUtc()))
                std::fprintf(stderr, "no previous run\n");
            asked.push_back(msSince(start));
            const auto auditStart = Clock::now();
            store.previousRun(RunKind::Audit, siteName(i), {}, QDateTime::currentDateTimeUtc());
            audit.push_back(msSince(auditStart));
        }
        std::printf("previous-run questions\n");
        print("a site overview's", asked, "<= 5 ms");
        print("an audit's, its 2,000 rows read", audit, "none");
    }
    {
        const QString copy = folder + QStringLiteral("/pruned.sqlite");
        QFile::remove(copy);
        QFile::copy(file, copy);
        HistoryStore store(copy);
        const auto start = Clock::now();
        const std::optional<PruneResult> pruned = store.prune(QDateTime::currentDateTimeUtc());
        const double ms = msSince(start);
        if (pruned)
            std::printf("pruning: %d runs removed, %.1f MiB freed in %.0f ms; file now %.1f MiB\n",
                        pruned->runs, double(pruned->bytesFreed) / 1024 / 1024, ms,
                        double(settledSize(copy)) / 1024 / 1024);
        else
            std::fprintf(stderr, "pruning failed: %s\n", store.error().toUtf8().constData());
        QFile::remove(copy);
    }
    return 0;
}
