// The history store's costs, run by hand:
//   build/default/bench/history_bench [folder]
// (a) what HistoryRecorder::record() costs its caller for an audit of 2,000 rows, as
//     the window hands it over (shared, uncopied; target <= 1 ms: the window goes
//     on), and beside it a copying hand-over; and the writer's time
//     to write it, from the hand-over to the end of flush() (target <= 100 ms);
// (b) the file's size per recorded site overview, over 1,095 daily runs of one site
//     (three years; target <= 2 KiB a run);
// (c) runsOf() for that site, every figure of every run (the JSON of `tolvera-cli
//     history`), beside the store's opening on the same file;
// (d) the store's opening on a year of weekly audits of 2,000 rows: its quick_check
//     reads the whole file.
// Each time is the median and the worst of 5. The files go to a temporary folder, or
// to `folder` (on the disk to be measured).
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "sample_runs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using namespace tolvera;

namespace {

using Clock = std::chrono::steady_clock;

// The thread's own CPU time: what the work costs, whatever else the machine runs.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void print(const char *what, std::vector<double> samples, const char *target) {
    std::sort(samples.begin(), samples.end());
    std::printf("  %-46s median %8.3f ms   worst %8.3f ms   (target %s)\n", what,
                samples[samples.size() / 2], samples.back(), target);
}

qint64 sizeOnDisk(const QString &file) {
    qint64 bytes = 0;
    for (const char *suffix : {"", "-wal", "-shm"})
        bytes += QFileInfo(file + QLatin1String(suffix)).size();
    return bytes;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary(argc > 1 ? QString::fromLocal8Bit(argv[1]) + "/history-bench-XXXXXX"
                                     : QDir::tempPath() + "/history-bench-XXXXXX");
    if (!temporary.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    constexpr int kRepeats = 5;
    const QDateTime base(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);

    // (a) An audit of 2,000 rows handed to the recorder.
    {
        constexpr int kRows = 2000;
        const QString file = historyFile(temporary.filePath(QStringLiteral("a")));
        HistoryRecorder recorder(file);
        recorder.flush(std::chrono::minutes(1)); // the store is open
        std::vector<double> caller;
        std::vector<double> callerCpu;
        std::vector<double> copying;
        std::vector<double> writer;
        for (int i = 0; i < kRepeats; ++i) {
            const auto audit = std::make_shared<const RunRecord>(
                samples::auditRun(QStringLiteral("bench.example"), base.addDays(i), kRows));
            const auto start = Clock::now();
            const double cpu = threadCpuMs();
            recorder.record(audit);
            callerCpu.push_back(threadCpuMs() - cpu);
            caller.push_back(msSince(start));
            recorder.flush(std::chrono::minutes(1));
            const auto copyStart = Clock::now();
            recorder.record(*audit);
            copying.push_back(msSince(copyStart));
            recorder.flush(std::chrono::minutes(1));
            recorder.record(audit);
            const auto handedOver = Clock::now();
            if (!recorder.flush(std::chrono::minutes(1)))
                std::fprintf(stderr, "the writer did not finish within a minute\n");
            writer.push_back(msSince(handedOver));
        }
        std::printf(
            "(a) an audit of %d rows (%zu figure lines)\n", kRows,
            samples::figureLines(samples::auditRun(QStringLiteral("bench.example"), base, kRows)));
        print("record(), the caller's time", caller, "<= 1 ms");
        print("record(), the caller's CPU time", callerCpu, "<= 1 ms");
        print("record() of a copy, the caller's time", copying, "none");
        print("the writer's time, until flush() returns", writer, "<= 100 ms");
    }

    // (b) Three years of daily site overviews.
    constexpr int kDays = 1095;
    const QString site = QStringLiteral("daily.example.com");
    const QString file = historyFile(temporary.filePath(QStringLiteral("b")));
    {
        HistoryStore store(file);
        if (!store.isOpen()) {
            std::fprintf(stderr, "%s\n", store.error().toUtf8().constData());
            return 1;
        }
        const auto start = Clock::now();
        int failed = 0;
        for (int day = 0; day < kDays; ++day)
            failed += !store.record(samples::siteRun(site, base.addDays(day)));
        const double ms = msSince(start);
        std::printf("(b) %d daily site overviews of %zu figures each, %d not recorded, written "
                    "in %.0f ms (%.2f ms a run)\n",
                    kDays, samples::siteRun(site, base).figures.size(), failed, ms, ms / kDays);
    }
    // Closed: the journal is in the file, and the file is all there is.
    const qint64 bytes = sizeOnDisk(file);
    std::printf("  file size %.1f KiB, %.0f bytes = %.2f KiB a run   (target <= 2 KiB)\n",
                double(bytes) / 1024.0, double(bytes) / kDays, double(bytes) / kDays / 1024.0);

    // (c) The history window's question, on that file.
    {
        std::vector<double> opening;
        std::vector<double> reading;
        std::size_t runs = 0;
        for (int i = 0; i < kRepeats; ++i) {
            const auto start = Clock::now();
            const HistoryStore store(file);
            opening.push_back(msSince(start));
            const auto asked = Clock::now();
            runs = store.runsOf(site).size();
            reading.push_back(msSince(asked));
        }
        std::printf("(c) runsOf() on %zu site overviews\n", runs);
        print("opening the store (quick_check included)", opening, "none; once a window");
        print("runsOf(), every figure", reading, "none");
    }

    // (d) A year of weekly audits of 2,000 rows.
    {
        constexpr int kWeeks = 52;
        const QString audits = historyFile(temporary.filePath(QStringLiteral("d")));
        {
            HistoryStore store(audits);
            for (int week = 0; week < kWeeks; ++week)
                store.record(samples::auditRun(site, base.addDays(7 * week), 2000));
        }
        std::vector<double> opening;
        for (int i = 0; i < kRepeats; ++i) {
            const auto start = Clock::now();
            const HistoryStore store(audits);
            opening.push_back(msSince(start));
        }
        std::printf("(d) %d weekly audits of 2,000 rows, file size %.1f MiB\n", kWeeks,
                    double(sizeOnDisk(audits)) / 1024.0 / 1024.0);
        print("opening the store (quick_check included)", opening, "none");
    }
    return 0;
}
