/*
 * Builds a figure's curve over stored runs and finds its extreme points. seriesOf keeps only runs
 * of the kind kindOf picks for the figure, makes one point per run (valueless where the figure
 * failed, lacked text or a number, or is a keyword position of 0), and orders them by start;
 * extremesOf then returns indexes into that curve.
 */
#include "history/figure_series.h"

#include <algorithm>

namespace tolvera {

RunKind kindOf(FigureId figure) {
    switch (figureInfo(figure).scope) {
    case FigureScope::Site:
        return RunKind::Site;
    case FigureScope::Keyword:
        return RunKind::Keyword;
    // Audit row and summary figures both come from audit runs.
    case FigureScope::AuditRow:
    case FigureScope::AuditSummary:
        break;
    }
    return RunKind::Audit;
}

std::vector<SeriesPoint> seriesOf(const std::vector<StoredRun> &runs, FigureId figure) {
    std::vector<SeriesPoint> series;
    const RunKind kind = kindOf(figure);
    for (const StoredRun &run : runs) {
        if (run.record.kind != kind)
            continue;
        SeriesPoint point{run.record.started, {}, {}};
        if (const FigureValue *value = run.record.figure(figure)) {
            point.text = value->text;
            if (!value->failure.failed() && value->hasText && value->number &&
                !(isKeywordPosition(figure) && *value->number == 0))
                point.value = value->number;
        }
        series.push_back(point);
    }
    // Unstable sort: runs that started at the same time keep no fixed order.
    std::sort(series.begin(), series.end(),
              [](const SeriesPoint &a, const SeriesPoint &b) { return a.at < b.at; });
    return series;
}

Extremes extremesOf(const std::vector<SeriesPoint> &series, FigureId figure) {
    Extremes found;
    const bool smaller = smallerIsBetter(figure);
    const auto better = [smaller](double a, double b) { return smaller ? a < b : a > b; };
    for (int i = 0; i < static_cast<int>(series.size()); ++i) {
        const std::optional<double> &value = series[static_cast<std::size_t>(i)].value;
        if (!value)
            continue;
        // Strict comparisons keep the earliest of equal values: with smaller better, values 3, 1,
        // 1 give best 1 and worst 0.
        if (found.best < 0 || better(*value, *series[static_cast<std::size_t>(found.best)].value))
            found.best = i;
        if (found.worst < 0 || better(*series[static_cast<std::size_t>(found.worst)].value, *value))
            found.worst = i;
    }
    return found;
}

} // namespace tolvera
