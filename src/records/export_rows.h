#pragma once

#include "records/run_record.h"

#include <QList>
#include <QStringList>
#include <map>
#include <vector>

namespace tolvera {

// The figures a window shows now, each as the run that last wrote it left it: the
// overview's time-window cells may still hold an earlier run's values.
using ShownFigures = std::map<FigureId, FigureValue>;

// The figures of a run of the kind in the order the window shows them: the
// overview's single figures, the thumbnail and the count grid; the two positions;
// the audit's summary below its rows, the weightless link backs last.
std::vector<FigureId> figuresInShownOrder(RunKind kind);

// Why a figure is no value, and why a link back passes no weight, as an exported
// file says it beside the figure; empty for a real figure.
QString figureNote(const FigureValue &value);

// The overview as an export lists it: a header (项目, 数值, 来源地址, 说明), then
// every figure with its caption in the order the tab shows them, the thumbnail as
// 有 or 无, and the keyword positions, captioned with their keyword, when shown.
QList<QStringList> overviewExportRows(const ShownFigures &shown, const QString &keyword);

// The friend-link audit as an export lists it: the grid's header and 说明, a line a
// link with its cells as shown ("..." for one still waiting) and the causes of its
// failures and no-weight reasons, the columns that share a cause named together;
// then the summary figures, caption first, and the link backs that pass no weight.
QList<QStringList> auditExportRows(const RunRecord &audit);

} // namespace tolvera
