#pragma once

#include "records/run_record.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tolvera::cli {

using Runs = std::vector<std::shared_ptr<const RunRecord>>;

// The runs of one site, in the order they were asked for: the line (or block) of
// the output that belongs to that site.
struct SiteRuns {
    QString site;
    Runs runs;
};

// How far one figure of a run can be trusted, as the exit code counts it: a page
// that arrived without the figure may be a real zero, so it is doubtful, not failed.
enum class FigureState { Real, Doubtful, Failed, Missing };

// One figure as the command line shows it: the text as the window shows it (the
// thumbnail as 有 or 无), its cause and how far it can be trusted.
struct FigureView {
    FigureId id = FigureId::None;
    const FigureValue *value = nullptr; // none for a figure that never came
    QString text;
    bool textCame = false; // a text has come: else the figure has at most a cause
    std::optional<double> number;
    QString cause;
    FigureState state = FigureState::Missing;
};

// The figures of the run in the order the window shows them; `only` keeps one.
std::vector<FigureView> figureViews(const RunRecord &run, std::optional<FigureId> only = {});

// Whether any figure of the runs, an audit row's cells included, failed for sure.
bool anyFigureFailed(const Runs &runs);

// Whether any figure of the runs came from an answer, real or doubtful (a page
// that came without its figure was an answer too): none, and nothing could be
// asked at all. Figures the runs work out themselves do not count.
bool anyFigureAnswered(const Runs &runs);

// The three outputs. The table lines up in a terminal: a block a run, or with
// `only` a line a run. The CSV is the window's defused document: a line a site and
// a column a figure, or an audit alone as the window exports it, a line a link.
// Table and CSV replace the control characters of remote texts (see terminalSafe);
// the JSON keeps every text as the window shows it, escaped, audit rows included;
// the README describes it.
// `auditRows`: whether the table and the CSV list an audit's rows or its summary
// only (the history's many audits).
QByteArray tableOutput(const std::vector<SiteRuns> &sites, std::optional<FigureId> only = {},
                       bool auditRows = true);
QByteArray csvOutput(const std::vector<SiteRuns> &sites, std::optional<FigureId> only = {},
                     bool auditRows = true);
// The words for a kind of run: a stable key for the JSON ("overview", "keyword",
// "audit") and the caption a table shows.
QString kindKey(RunKind kind);
QString kindCaption(RunKind kind);

// A time as the table and the CSV show it: the local time to the second.
QString localTime(const QDateTime &at);

// Rows of cells, each column as wide as its widest cell; the last column is not
// padded. Every cell is made safe for the terminal here, whatever it holds.
QString alignedGrid(QList<QStringList> rows, const QString &indent);

QByteArray jsonOutput(const std::vector<SiteRuns> &sites, std::optional<FigureId> only = {});

} // namespace tolvera::cli
