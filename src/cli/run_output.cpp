/*
 * Turns recorded runs into what tolvera-cli prints, an aligned table, CSV or JSON, and into the
 * checks behind its exit code. Every path goes through figureViews, which lists a run's figures in
 * the window's order and turns each into a FigureView via viewOf and stateOf. Text, number, note
 * and state are thus worked out once and read alike by every format. Tables end in alignedGrid,
 * which passes cells through terminalSafe and pads columns by display width; CSV comes from
 * wideCsvRows or the audit export rows, JSON from runJson. anyFigureFailed and anyFigureAnswered
 * scan the same views and audit cells.
 */
#include "cli/run_output.h"

#include "cli/terminal_text.h"
#include "cli/text_width.h"
#include "fetch/text.h"
#include "platform/csv_file.h"
#include "records/export_rows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <map>
#include <tolvera_version.h>

namespace tolvera::cli {

namespace {

// A value wider than this is cut in the table (the CSV and the JSON keep it whole).
constexpr int kWidestValue = 48;
// The width every audit row cell but the last is cut to in the table, where several such cells
// share a line.
constexpr int kWidestCell = 28;

// No value, or a text that never came with no failure, is Missing; otherwise the failure's weight
// picks the state. The last return covers a weight the switch does not name.
FigureState stateOf(const FigureValue *value, bool came) {
    if (!value || (!came && !value->failure.failed()))
        return FigureState::Missing;
    switch (weightOf(value->failure)) {
    case FailureWeight::None:
        return FigureState::Real;
    case FailureWeight::Doubtful:
        return FigureState::Doubtful;
    case FailureWeight::Certain:
        return FigureState::Failed;
    }
    return FigureState::Failed;
}

FigureView viewOf(FigureId id, const FigureValue *value) {
    FigureView view;
    view.id = id;
    view.value = value;
    if (!value)
        return view;
    // The thumbnail shows whether a picture exists, not its text; every other figure shows its
    // text with control characters trimmed.
    const bool picture = id == FigureId::Thumbnail;
    if (picture)
        view.text = value->picture ? QStringLiteral("有") : QStringLiteral("无");
    else
        view.text = trimControls(value->text);
    view.textCame = value->hasText;
    // Only a finite number is kept, so NaN or infinity never reaches the JSON number field.
    if (value->number && std::isfinite(*value->number))
        view.number = value->number;
    view.cause = figureNote(*value);
    // For the thumbnail, a picture or a text counts as came: a picture with no text is not
    // Missing, and with no failure it is Real.
    view.state =
        stateOf(value, picture ? value->picture.has_value() || value->hasText : value->hasText);
    return view;
}

// The words for a run's kind, its end and a figure's state: a stable key for the
// JSON, and the caption the table shows (the window's own words where it has them).
struct KindWords {
    RunKind kind;
    const char *key;
    const char16_t *caption;
};
constexpr KindWords kKinds[] = {
    {RunKind::Site, "overview", u"收录查询"},
    {RunKind::Keyword, "keyword", u"关键字排名"},
    {RunKind::Audit, "audit", u"友情链接"},
};

struct EndWords {
    RunEnd end;
    const char *key;
    const char16_t *caption;
};
constexpr EndWords kEnds[] = {
    {RunEnd::Running, "running", u"未完成"},
    {RunEnd::Ended, "ended", u"完成"},
    {RunEnd::Stopped, "stopped", u"已停止"},
    {RunEnd::Superseded, "superseded", u"被取代"},
};

struct StateWords {
    FigureState state;
    const char *key;
};
constexpr StateWords kStates[] = {
    {FigureState::Real, "real"},
    {FigureState::Doubtful, "doubtful"},
    {FigureState::Failed, "failed"},
    {FigureState::Missing, "missing"},
};

// A linear look-up in a small table by one field; a value not in the table falls back to its first
// entry, so an unlisted RunEnd reads as running.
template <typename Words, std::size_t N, typename Value>
const Words &wordsFor(const Words (&table)[N], Value Words::*field, Value value) {
    for (const Words &words : table)
        if (words.*field == value)
            return words;
    return table[0];
}

QString runCaption(const RunRecord &run) {
    const QString caption = kindCaption(run.kind);
    // A keyword run's caption carries its keyword in full-width parentheses after the kind's
    // caption.
    return run.kind == RunKind::Keyword ? caption + QStringLiteral("（%1）").arg(run.keyword)
                                        : caption;
}

QString endKey(RunEnd end) {
    return QLatin1String(wordsFor(kEnds, &EndWords::end, end).key);
}

QString endCaption(RunEnd end) {
    return QString::fromUtf16(wordsFor(kEnds, &EndWords::end, end).caption);
}

QString stateKey(FigureState state) {
    return QLatin1String(wordsFor(kStates, &StateWords::state, state).key);
}

// What the table says of a figure beside its value: its cause, or that it never came.
QString tableNote(const FigureView &view) {
    // A missing figure with no cause still gets a note in the table, so its blank value is not
    // read as an empty text; the JSON tells this by its state.
    if (view.state == FigureState::Missing && view.cause.isEmpty())
        return QStringLiteral("（没有结果）");
    return view.cause;
}

// A remote text in a table cell of at most `width` columns: made safe first, so
// that the cut counts every column the terminal will show.
QString tableCell(const QString &text, int width) {
    return fitted(terminalSafe(text), width);
}

QString runHeading(const RunRecord &run) {
    return terminalSafe(
               QStringLiteral("%1  %2  %3  %4")
                   .arg(run.site, runCaption(run), localTime(run.started), endCaption(run.end))) +
           QLatin1Char('\n');
}

QString figureBlock(const RunRecord &run) {
    QList<QStringList> rows = {
        {QStringLiteral("项目"), QStringLiteral("数值"), QStringLiteral("说明")}};
    for (const FigureView &view : figureViews(run))
        rows << QStringList{figureCaption(view.id), tableCell(view.text, kWidestValue),
                            tableNote(view)};
    return alignedGrid(rows, QStringLiteral("  "));
}

QString auditRowsBlock(const RunRecord &run) {
    // Keeps the first rows.size() + 1 export lines, the header and one a row; for 3 audit rows, 4
    // lines. Anything the export adds past them stays out of the table.
    QList<QStringList> rows = auditExportRows(run).mid(0, qsizetype(run.rows.size()) + 1);
    for (QStringList &row : rows)
        for (qsizetype column = 0; column + 1 < row.size(); ++column)
            row[column] = tableCell(row[column], kWidestCell);
    return alignedGrid(rows, QStringLiteral("  "));
}

// One line a run for a single figure: when, its keyword for a position, the value.
QString oneFigureLines(const std::vector<SiteRuns> &sites, FigureId figure) {
    // A position figure belongs to a keyword, so its lines carry the keyword after the time.
    const bool keyword = figureInfo(figure).scope == FigureScope::Keyword;
    QStringList header = {QStringLiteral("时间")};
    if (keyword)
        header << QStringLiteral("关键字");
    header << figureCaption(figure) << QStringLiteral("说明");
    QList<QStringList> rows = {header};
    for (const SiteRuns &site : sites)
        for (const auto &run : site.runs)
            for (const FigureView &view : figureViews(*run, figure)) {
                QStringList row = {localTime(run->started)};
                if (keyword)
                    row << run->keyword;
                row << tableCell(view.text, kWidestValue) << tableNote(view);
                rows << row;
            }
    return alignedGrid(rows, QString());
}

QJsonObject figureJson(const FigureView &view) {
    QJsonObject figure{{QStringLiteral("key"), figureKey(view.id)},
                       {QStringLiteral("caption"), figureCaption(view.id)},
                       {QStringLiteral("state"), stateKey(view.state)}};
    const FigureValue *value = view.value;
    // The thumbnail gives only whether a picture exists; other figures give their text, or null
    // when none came, so an empty text and an absent one stay apart.
    if (view.id == FigureId::Thumbnail)
        figure.insert(QStringLiteral("picture"), value && value->picture.has_value());
    else
        figure.insert(QStringLiteral("text"),
                      view.textCame ? QJsonValue(view.text) : QJsonValue(QJsonValue::Null));
    if (view.number)
        figure.insert(QStringLiteral("number"), *view.number);
    if (!view.cause.isEmpty())
        figure.insert(QStringLiteral("cause"), view.cause);
    if (value && value->failure.failed()) {
        figure.insert(QStringLiteral("failure"),
                      QString::fromLatin1(failureName(value->failure.kind)));
        // A status of 0 is left out of the object.
        if (value->failure.status != 0)
            figure.insert(QStringLiteral("status"), qint64(value->failure.status));
    }
    if (value && !value->address.isEmpty())
        figure.insert(QStringLiteral("address"), value->address);
    return figure;
}

QJsonObject rowJson(const AuditRowRecord &row, int seq) {
    QJsonObject cells;
    for (const FigureId id : kAuditRowCells) {
        // Each audit cell is a full figure object without its key, as the key already names it
        // within cells.
        const FigureView view = viewOf(id, row.cell(id));
        QJsonObject cell = figureJson(view);
        cell.remove(QStringLiteral("key"));
        cells.insert(figureKey(id), cell);
    }
    // seq counts from 1, in the rows' stored order.
    return {{QStringLiteral("seq"), seq},
            {QStringLiteral("our_links_nofollow"), row.ourLinksNofollow},
            {QStringLiteral("cells"), cells}};
}

QJsonObject runJson(const RunRecord &run, std::optional<FigureId> only) {
    QJsonObject object{{QStringLiteral("site"), run.site},
                       {QStringLiteral("kind"), kindKey(run.kind)},
                       {QStringLiteral("started"), run.started.toUTC().toString(Qt::ISODate)},
                       {QStringLiteral("ended"),
                        run.ended.isValid() ? QJsonValue(run.ended.toUTC().toString(Qt::ISODate))
                                            : QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("end"), endKey(run.end)}};
    if (run.kind == RunKind::Keyword)
        object.insert(QStringLiteral("keyword"), run.keyword);
    QJsonArray figures;
    for (const FigureView &view : figureViews(run, only))
        figures.append(figureJson(view));
    object.insert(QStringLiteral("figures"), figures);
    // Audit rows come only with a full run; with one figure asked for, the run gives just that
    // figure.
    if (run.kind == RunKind::Audit && !only) {
        QJsonArray rows;
        for (std::size_t i = 0; i < run.rows.size(); ++i)
            rows.append(rowJson(run.rows[i], int(i) + 1));
        object.insert(QStringLiteral("rows"), rows);
    }
    return object;
}

// The wide CSV: a line a site, a column a figure. The columns are every figure any
// line has, in the window's order: overview, positions, audit summary.
QList<QStringList> wideCsvRows(const std::vector<SiteRuns> &sites, std::optional<FigureId> only) {
    std::vector<FigureId> columns;
    // A kind's figures become columns only if some site has a run of that kind; overview runs
    // alone give no position or audit columns.
    for (const RunKind kind : {RunKind::Site, RunKind::Keyword, RunKind::Audit}) {
        const bool present = std::any_of(sites.begin(), sites.end(), [kind](const SiteRuns &s) {
            return std::any_of(s.runs.begin(), s.runs.end(),
                               [kind](const auto &run) { return run->kind == kind; });
        });
        if (!present)
            continue;
        for (const FigureId id : figuresInShownOrder(kind))
            if (!only || *only == id)
                columns.push_back(id);
    }
    QStringList header = {QStringLiteral("网址"), QStringLiteral("关键字"),
                          QStringLiteral("开始时间"), QStringLiteral("结果")};
    for (const FigureId id : columns)
        header << figureCaption(id);
    header << QStringLiteral("说明");
    QList<QStringList> rows = {header};
    for (const SiteRuns &site : sites) {
        if (site.runs.empty())
            continue;
        // Start time and result start from the site's first run. The keyword cell takes the last
        // keyword run's keyword, and each later run that did not end normally overwrites the
        // result, so the last such run's end wins.
        QStringList line = {site.site, QString(), localTime(site.runs.front()->started),
                            endCaption(site.runs.front()->end)};
        std::map<FigureId, FigureView> views;
        for (const auto &run : site.runs) {
            if (run->kind == RunKind::Keyword)
                line[1] = run->keyword;
            if (run->end != RunEnd::Ended)
                line[3] = endCaption(run->end);
            for (FigureView &view : figureViews(*run, only))
                views[view.id] = std::move(view);
        }
        QStringList notes;
        for (const FigureId id : columns) {
            const auto found = views.find(id);
            line << (found == views.end() ? QString() : found->second.text);
            if (found != views.end() && !found->second.cause.isEmpty())
                notes << figureCaption(id) + QStringLiteral("：") + found->second.cause;
        }
        // The causes fill one last column, each as caption, full-width colon and cause, joined by
        // " | ".
        rows << (line << notes.join(QStringLiteral(" | ")));
    }
    return rows;
}

} // namespace

QString kindKey(RunKind kind) {
    return QLatin1String(wordsFor(kKinds, &KindWords::kind, kind).key);
}

QString kindCaption(RunKind kind) {
    return QString::fromUtf16(wordsFor(kKinds, &KindWords::kind, kind).caption);
}

QString localTime(const QDateTime &at) {
    return at.isValid() ? at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                        : QString();
}

QString alignedGrid(QList<QStringList> rows, const QString &indent) {
    // Runs through terminalSafe before measuring, so widths count what the terminal will show;
    // tabs are replaced, since their width depends on where they fall.
    rows = terminalSafe(std::move(rows), Tabs::Replace);
    std::vector<int> widths;
    for (const QStringList &row : rows)
        for (qsizetype column = 0; column < row.size(); ++column) {
            if (static_cast<std::size_t>(column) >= widths.size())
                widths.push_back(0);
            widths[static_cast<std::size_t>(column)] =
                std::max(widths[static_cast<std::size_t>(column)], displayWidth(row[column]));
        }
    QString text;
    for (const QStringList &row : rows) {
        QString line = indent;
        for (qsizetype column = 0; column < row.size(); ++column) {
            // The last cell gets no padding, and trailing spaces are chopped, so no line ends in
            // blanks; a row whose last cell is empty loses the separator before it too.
            const bool last = column + 1 == row.size();
            line += last ? row[column]
                         : padded(row[column], widths[static_cast<std::size_t>(column)]) +
                               QStringLiteral("  ");
        }
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        text += line + QLatin1Char('\n');
    }
    return text;
}

std::vector<FigureView> figureViews(const RunRecord &run, std::optional<FigureId> only) {
    std::vector<FigureView> views;
    for (const FigureId id : figuresInShownOrder(run.kind)) {
        if (only && *only != id)
            continue;
        // The weightless link-back count is held on the run, not as a figure value, so its view is
        // built here, with its text present and its state Real.
        if (id == FigureId::WeightlessLinkBacks) {
            FigureView view;
            view.id = id;
            view.text = QString::number(run.weightlessLinkBacks);
            view.textCame = true;
            view.number = run.weightlessLinkBacks;
            view.state = FigureState::Real;
            views.push_back(view);
            continue;
        }
        views.push_back(viewOf(id, run.figure(id)));
    }
    return views;
}

bool anyFigureFailed(const Runs &runs) {
    for (const auto &run : runs) {
        // True at the first failure: a figure whose state is Failed, or an audit cell whose
        // failure weighs certain; doubtful ones don't count.
        for (const FigureView &view : figureViews(*run))
            if (view.state == FigureState::Failed)
                return true;
        for (const AuditRowRecord &row : run->rows)
            for (const auto &[id, cell] : row.cells)
                if (weightOf(cell.failure) == FailureWeight::Certain)
                    return true;
    }
    return false;
}

bool anyFigureAnswered(const Runs &runs) {
    for (const auto &run : runs) {
        for (const FigureView &view : figureViews(*run))
            if (view.value && view.id != FigureId::Domain && // the address asked about
                (view.state == FigureState::Real || view.state == FigureState::Doubtful))
                return true;
        for (const AuditRowRecord &row : run->rows)
            for (const auto &[id, cell] : row.cells)
                if (cell.hasText && weightOf(cell.failure) != FailureWeight::Certain)
                    return true;
    }
    return false;
}

QByteArray tableOutput(const std::vector<SiteRuns> &sites, std::optional<FigureId> only,
                       bool auditRows) {
    // With one figure asked for, the table is one line a run for it instead of a block a run.
    if (only)
        return oneFigureLines(sites, *only).toUtf8();
    QString text;
    for (const SiteRuns &site : sites) {
        for (const auto &run : site.runs) {
            // A blank line separates runs, none before the first.
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            text += runHeading(*run);
            // Audit rows print only when asked for and present, above the run's figure block.
            if (run->kind == RunKind::Audit && auditRows && !run->rows.empty())
                text += auditRowsBlock(*run) + QLatin1Char('\n');
            text += figureBlock(*run);
        }
    }
    return text.toUtf8();
}

QByteArray csvOutput(const std::vector<SiteRuns> &sites, std::optional<FigureId> only,
                     bool auditRows) {
    // An audit of its own is written as the window exports it: a line a link.
    if (auditRows && !only && sites.size() == 1 && sites.front().runs.size() == 1 &&
        sites.front().runs.front()->kind == RunKind::Audit)
        return csvDocument(terminalSafe(auditExportRows(*sites.front().runs.front()), Tabs::Keep));
    // Every other case, one figure asked for too, goes into the wide CSV, a line a site.
    return csvDocument(terminalSafe(wideCsvRows(sites, only), Tabs::Keep));
}

QByteArray jsonOutput(const std::vector<SiteRuns> &sites, std::optional<FigureId> only) {
    QJsonArray runs;
    for (const SiteRuns &site : sites)
        for (const auto &run : site.runs)
            runs.append(runJson(*run, only));
    // The same document shape as the history listings: program, version, then the runs in site and
    // run order.
    const QJsonObject document{{QStringLiteral("program"), QStringLiteral("tolvera-cli")},
                               {QStringLiteral("version"), QStringLiteral(TOLVERA_VERSION)},
                               {QStringLiteral("runs"), runs}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

} // namespace tolvera::cli
