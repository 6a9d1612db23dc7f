// A figure's curve over the recorded runs: failed runs are gaps, never zeros.
#include "history/figure_series.h"

#include <gtest/gtest.h>

using namespace tolvera;

namespace {

// Builds a stored run holding one figure, started at 09:00 UTC on the given day of November 2026,
// so a higher day is a later run. The number is kept only when the text parses as a double and
// there is no failure, so a timed-out "0" keeps its text but has no value.
StoredRun run(RunKind kind, int day, FigureId id, const QString &text,
              FailureKind failure = FailureKind::None) {
    StoredRun stored;
    stored.record.kind = kind;
    stored.record.started = QDateTime(QDate(2026, 11, day), QTime(9, 0), Qt::UTC);
    FigureValue &value = stored.record.figures[id];
    value.text = text;
    value.hasText = true;
    value.failure = {failure};
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok && failure == FailureKind::None)
        value.number = number;
    return stored;
}

} // namespace

// The keyword run lacks the count, so four points remain, turned from newest-first into time
// order: 1200, 900, the gap, 1300. A count is best when largest, so best is index 3 (1300) and
// worst is index 1 (900), and the gap is neither.
TEST(FigureSeries, FailedRunsAreGapsAndTheOrderIsTime) {
    const FigureId baidu = figureOf(CQ_BAIDU_SITE);
    // Newest first, as the store gives them; a keyword run in between has no count.
    const std::vector<StoredRun> runs = {
        run(RunKind::Site, 4, baidu, "1300"),
        run(RunKind::Keyword, 3, FigureId::BaiduPosition, "4"),
        run(RunKind::Site, 3, baidu, "0", FailureKind::TimedOut),
        run(RunKind::Site, 2, baidu, "900"),
        run(RunKind::Site, 1, baidu, "1200"),
    };
    const std::vector<SeriesPoint> series = seriesOf(runs, baidu);
    ASSERT_EQ(series.size(), 4u);
    EXPECT_EQ(series[0].value, 1200);
    EXPECT_EQ(series[1].value, 900);
    EXPECT_EQ(series[2].value, std::nullopt) << "a failure is a gap, not 0";
    EXPECT_EQ(series[2].text, "0");
    EXPECT_EQ(series[3].value, 1300);
    const Extremes extremes = extremesOf(series, baidu);
    EXPECT_EQ(extremes.best, 3);
    EXPECT_EQ(extremes.worst, 1);
}

// In time order the points are 9, a gap for the 0, and 2. The smallest, at index 2, is best and 9,
// at index 0, is worst. An empty series has no best, which comes back as -1.
TEST(FigureSeries, PositionsAreBestWhenSmallestAndZeroIsNoPoint) {
    const FigureId id = FigureId::GooglePosition;
    const std::vector<StoredRun> runs = {
        run(RunKind::Keyword, 3, id, "2"),
        run(RunKind::Keyword, 2, id, "0"),
        run(RunKind::Keyword, 1, id, "9"),
    };
    const std::vector<SeriesPoint> series = seriesOf(runs, id);
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[1].value, std::nullopt) << "not in the first hundred";
    const Extremes extremes = extremesOf(series, id);
    EXPECT_EQ(extremes.best, 2);
    EXPECT_EQ(extremes.worst, 0);
    EXPECT_EQ(extremesOf({}, id).best, -1);

    // A world rank, too, is best when smallest, and its 0 is no gap.
    const std::vector<SeriesPoint> ranks =
        seriesOf({run(RunKind::Site, 2, FigureId::WorldRank, "4200"),
                  run(RunKind::Site, 1, FigureId::WorldRank, "5000")},
                 FigureId::WorldRank);
    EXPECT_EQ(extremesOf(ranks, FigureId::WorldRank).best, 1);
}
