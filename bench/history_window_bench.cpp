// Timing harness for the history window, run by hand:
//   QT_QPA_PLATFORM=offscreen build/default/bench/history_window_bench
// A store with 1,095 daily overview runs of one site (three years): the time from
// asking for the window to its first curve drawn and painted (target <= 150 ms),
// median and worst of 5; and the window thread's share of recording a 2,000-row
// audit, the copy handed to the writer (target <= 1 ms).
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "shell/history_window.h"
#include "shell/run_history.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolvera;

namespace {

constexpr int kRuns = 1095;
const QString kSite = QStringLiteral("shop.example.com");

RunRecord overviewRun(int daysAgo) {
    RunRecord run;
    run.kind = RunKind::Site;
    run.site = kSite;
    run.started = QDateTime::currentDateTimeUtc().addDays(-daysAgo);
    run.ended = run.started.addSecs(4);
    run.end = RunEnd::Ended;
    for (int i = 0; i < kCountQueryCount; ++i) {
        FigureValue &value = run.figures[figureOf(static_cast<CountQuery>(i))];
        value.number = 100000 + (i + 1) * (kRuns - daysAgo) * 13;
        value.text = QString::number(static_cast<qint64>(*value.number));
        value.hasText = true;
        value.address = QStringLiteral("http://www.baidu.com/s?wd=site:") + kSite;
        value.arrived = run.ended;
    }
    return run;
}

RunRecord bigAudit() {
    RunRecord run;
    run.kind = RunKind::Audit;
    run.site = kSite;
    run.started = QDateTime::currentDateTimeUtc();
    for (int row = 0; row < 2000; ++row) {
        AuditRowRecord cells;
        for (int i = 0; i < kFigureIdCount; ++i) {
            const auto id = static_cast<FigureId>(i);
            if (figureInfo(id).scope != FigureScope::AuditRow || id == FigureId::RowNoWeightReason)
                continue;
            FigureValue &value = cells.cells[id];
            value.text = QStringLiteral("friend%1.example.com").arg(row);
            value.hasText = true;
            value.address = QStringLiteral("http://friend%1.example.com/").arg(row);
        }
        run.rows.push_back(std::move(cells));
    }
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QTemporaryDir folder;
    {
        HistoryStore store(historyFile(folder.path()));
        for (int day = kRuns; day >= 1; --day)
            store.record(overviewRun(day));
    }
    RunHistory history(nullptr, folder.path());

    std::vector<double> opening;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto *window = new HistoryWindow(nullptr, history, kSite, figureOf(CQ_BAIDU_SITE));
        window->show();
        // The runs are read by the history's writer: drawn once they have come.
        const QDeadlineTimer deadline(std::chrono::minutes(1));
        while (window->isLoading() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        window->repaint(); // the curve painted, not just laid out
        opening.push_back(timer.nsecsElapsed() / 1e6);
        window->close();
        QCoreApplication::processEvents();
    }
    std::printf("history window over %d runs, opened and drawn: median %.1f ms, worst %.1f ms "
                "(target <= 150 ms)\n",
                kRuns, median(opening), *std::max_element(opening.begin(), opening.end()));

    const auto audit = std::make_shared<const RunRecord>(bigAudit());
    std::vector<double> handing;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        history.record(audit);
        handing.push_back(timer.nsecsElapsed() / 1e6);
        history.flush();
    }
    std::printf("a 2,000-row audit handed to the writer, window thread: median %.2f ms, worst "
                "%.2f ms (target <= 1 ms)\n",
                median(handing), *std::max_element(handing.begin(), handing.end()));
    return 0;
}
