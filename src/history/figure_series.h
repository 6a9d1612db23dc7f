#pragma once

#include "history/figure_change.h"
#include "history/history_store.h"

#include <QDateTime>
#include <optional>
#include <vector>

namespace tolvera {

// One recorded run's point on a figure's curve: when the run started, the figure's
// text, and its value; no value for a failed figure, one that did not come, or a
// keyword position of "0" (not in the first hundred): the curve has a gap there,
// never a zero.
struct SeriesPoint {
    QDateTime at;
    QString text;
    std::optional<double> value;
};

// The figure's curve over the recorded runs of the kind that delivers it (a count
// from the site runs, a position from the keyword runs, a summary figure from the
// audits), oldest first.
std::vector<SeriesPoint> seriesOf(const std::vector<StoredRun> &runs, FigureId figure);

// The run kind whose records hold the figure.
RunKind kindOf(FigureId figure);

// The best and the worst points of a curve (indexes), none for a curve without a
// value; for a rank or a position the best is the smallest.
struct Extremes {
    int best = -1;
    int worst = -1;
};
Extremes extremesOf(const std::vector<SeriesPoint> &series, FigureId figure);

} // namespace tolvera
