#pragma once

#include "records/figure_id.h"

#include <QString>

namespace tolvera {

// Where each figure shows in the window: the one table from figure ids to the
// controls of the layout (by object name) and to the audit grid's columns.

// The audit grid's columns.
enum AuditColumn {
    kSeqColumn,
    kHostColumn,
    kGoogleColumn,
    kPageRankColumn,
    kBaiduColumn,
    kSnapshotColumn,
    kLinksColumn,
    kLinkBackColumn,
    kWeightColumn,
};
inline constexpr int kAuditColumns = kWeightColumn + 1;

// The control a figure of the overview, the keyword ranking or the audit's summary
// shows in; empty for an audit row's cells.
QString controlOf(FigureId id);

// The grid column of an audit row's cell; -1 for every other figure (the no-weight
// reason shows as the link-back cell's mark, not in a column of its own).
int columnOf(FigureId cell);

// The figure a control of the overview or the audit's summary shows; None for any
// other control.
FigureId figureOfControl(const QString &control);

} // namespace tolvera
