/*
 * Builds a top-level window showing one site's recorded runs as a table and one figure's chart.
 * showFigure asks the RunHistory for the runs and numbers each question, and only the answer to
 * the newest question reaches takeRuns. takeRuns stores the runs, lists the partners gone between
 * the two latest audits, derives the figure's series, then refills the table and redraws the
 * chart. The chart's viewport is filtered here, so its tooltips come from toolTipAt, which places
 * the pointer on the time axis and picks the nearest run. exportRows writes every stored run for
 * exportCsv.
 */
#include "shell/history_window.h"

#include "history/audit_comparison.h"
#include "history/figure_change.h"
#include "records/export_rows.h"
#include "shell/axis_ticks.h"
#include "shell/csv_export.h"
#include "shell/run_history.h"
#include "shell/tform1.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace tolvera {

namespace {

using F = FigureId;

// Site and Keyword get their own captions; Audit, and any value the switch does not name, falls
// through to the last caption.
QString kindText(RunKind kind) {
    switch (kind) {
    case RunKind::Site:
        return QStringLiteral("收录查询");
    case RunKind::Keyword:
        return QStringLiteral("关键字排名");
    case RunKind::Audit:
        break;
    }
    return QStringLiteral("友情链接");
}

// Running, and any value the switch does not name, gets the final caption.
QString endText(RunEnd end) {
    switch (end) {
    case RunEnd::Ended:
        return QStringLiteral("完成");
    case RunEnd::Stopped:
        return QStringLiteral("停止");
    case RunEnd::Superseded:
        return QStringLiteral("被新查询取代");
    case RunEnd::Running:
        break;
    }
    return QStringLiteral("未完成");
}

// Shown in the machine's local zone, to the minute; the table, the tooltips and the export all use
// this form.
QString localTime(const QDateTime &at) {
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Milliseconds since the epoch serve as a run's x coordinate, the unit QDateTimeAxis works in.
qint64 msecs(const QDateTime &at) {
    return at.toMSecsSinceEpoch();
}

// The y-axis over the recorded range, never forced to 0, its ticks at round values
// and written as the table writes numbers (1,351,161).
void fitAxis(QValueAxis *axis, double low, double high, bool whole) {
    // roundTicks gives the first and last round ticks around the range, the step and the decimals;
    // dynamic ticks then start at the first tick and repeat every step.
    const AxisTicks ticks = roundTicks(low, high, whole);
    axis->setRange(ticks.first, ticks.last);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(ticks.first);
    axis->setTickInterval(ticks.step);
    // With 2 decimals the format is %.2f; the chart's localized English numbers add the thousands
    // separators.
    axis->setLabelFormat(QStringLiteral("%.") + QString::number(ticks.decimals) + u'f');
}

// Near enough to a run's place on the time axis for its tooltip, in pixels.
constexpr qreal kHoverReach = 10;

// Why a run has no value on the curve: the failure's cause, a position outside the
// first hundred, a text that is no number, or a run that ended before the figure.
QString gapCause(const FigureValue *value, FigureId figure) {
    // The checks run in order: a recorded failure, then a missing value or no text, then a keyword
    // position (text but no number), then text that did not parse.
    if (value && value->failure.failed())
        return describeFailure(value->failure);
    if (!value || !value->hasText)
        return QStringLiteral("这次查询没有取到这个数");
    if (isKeywordPosition(figure))
        return QStringLiteral("不在前 100 名");
    return QStringLiteral("不是数字：") + value->text;
}

} // namespace

// Built once, on first call: every count query's figure in CountQuery order, then the fixed list
// of other figures.
const std::vector<FigureId> &chartableFigures() {
    static const std::vector<FigureId> figures = [] {
        std::vector<FigureId> list;
        for (int i = 0; i < kCountQueryCount; ++i)
            list.push_back(figureOf(static_cast<CountQuery>(i)));
        for (const FigureId id :
             {F::WorldRank, F::PageRank, F::SogouRank, F::BaiduPosition, F::GooglePosition,
              F::AuditLinks, F::AveragePageRank, F::OwnPageRank, F::LinkBacks})
            list.push_back(id);
        return list;
    }();
    return figures;
}

// history_ is kept as a reference, so the RunHistory must outlive the window.
HistoryWindow::HistoryWindow(QWidget *parent, const RunHistory &history, const QString &site,
                             FigureId figure)
    : QWidget(parent, Qt::Window)
    , history_(history)
    , site_(site)
    , figure_(figure) {
    setObjectName(QStringLiteral("HistoryWindow"));
    // The window frees itself when closed, so no pointer to it may be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("历史记录 - ") + site);
    resize(760, 560);

    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("historyHeading"));
    heading_->setTextFormat(Qt::PlainText);
    chooser_ = new QComboBox(this);
    chooser_->setObjectName(QStringLiteral("historyFigure"));
    for (const FigureId id : chartableFigures())
        chooser_->addItem(figureCaption(id), static_cast<int>(id));
    allRuns_ = new QCheckBox(QStringLiteral("显示全部查询"), this);
    allRuns_->setObjectName(QStringLiteral("historyAllRuns"));
    auto *exportButton = new QPushButton(kExportCommand, this);
    exportButton->setObjectName(QStringLiteral("historyExport"));
    chart_ = new QChartView(new QChart, this);
    chart_->setObjectName(QStringLiteral("historyChart"));
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->chart()->legend()->hide();
    chart_->chart()->setLocalizeNumbers(true);
    chart_->chart()->setLocale(QLocale(QLocale::English)); // 1,351,161 as in the table
    // The viewport's events pass through eventFilter, which takes over the chart's tooltips.
    chart_->viewport()->installEventFilter(this);
    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("historyRuns"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    gone_ = new QLabel(this);
    gone_->setObjectName(QStringLiteral("historyGone"));
    gone_->setTextFormat(Qt::PlainText);
    gone_->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->addWidget(heading_, 1);
    top->addWidget(chooser_);
    top->addWidget(allRuns_);
    top->addWidget(exportButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(chart_, 3);
    layout->addWidget(table_, 2);
    layout->addWidget(gone_);

    heading_->setText(QStringLiteral("正在读取 %1 的历史记录…").arg(site));
    // showFigure moves the combo box under a signal blocker, so its own changes never come back
    // through here.
    connect(chooser_, &QComboBox::currentIndexChanged, this, [this](int index) {
        showFigure(static_cast<FigureId>(chooser_->itemData(index).toInt()));
    });
    connect(exportButton, &QPushButton::clicked, this, &HistoryWindow::exportCsv);
    // Toggling only refills the table from the runs already held; no new question is asked.
    connect(allRuns_, &QCheckBox::toggled, this, &HistoryWindow::fillTable);
    // The first question is asked here; the window opens with the reading heading and fills when
    // the answer comes.
    showFigure(figure);
}

void HistoryWindow::showFigure(FigureId figure) {
    figure_ = figure;
    // A figure that is not in the chooser leaves the combo box where it is, but is still shown.
    const int index = chooser_->findData(static_cast<int>(figure));
    if (index >= 0 && index != chooser_->currentIndex()) {
        const QSignalBlocker quiet(chooser_);
        chooser_->setCurrentIndex(index);
    }
    // Every run for the table, the one figure for the curve, and the rows of the two
    // latest audits for the partners gone between them.
    RunSelection selection;
    selection.figure = figure;
    selection.auditsWithRows = 2;
    // Cleared at once, so series() is empty while the answer is awaited.
    series_.clear();
    // Each question gets a new number; an answer whose number is no longer asked_ is dropped, so a
    // slow answer for an earlier figure never overwrites a later one. isLoading compares asked_
    // with answered_.
    const int question = ++asked_;
    history_.runsOf(site_, selection, this, [this, question](std::vector<StoredRun> runs) {
        if (question != asked_)
            return; // a figure chosen since: its answer is on the way
        answered_ = question;
        takeRuns(std::move(runs));
    });
}

void HistoryWindow::takeRuns(std::vector<StoredRun> runs) {
    runs_ = std::move(runs);
    if (runs_.empty()) {
        heading_->setText(site_ + QStringLiteral(" 还没有历史记录"));
    } else {
        heading_->setText(
            QStringLiteral("%1 的历史记录：共 %2 次查询").arg(site_).arg(runs_.size()));
    }
    // The partners gone between the two latest audits.
    std::vector<const StoredRun *> audits;
    for (const StoredRun &run : runs_)
        if (run.record.kind == RunKind::Audit)
            audits.push_back(&run);
    gone_->clear();
    if (audits.size() >= 2) {
        // audits keeps the order of runs_, so with runs newest first audits[1] is the earlier
        // audit and audits[0] the latest; both are passed to partnersGone in that order.
        const QStringList gone = partnersGone(audits[1]->record, audits[0]->record);
        if (!gone.isEmpty())
            gone_->setText(
                QStringLiteral("最近一次友情链接检查比上次少了 %1 个：").arg(gone.size()) +
                gone.join(QStringLiteral("、")));
    }
    // Any later choice would have dropped this answer, so figure_ is still the figure this answer
    // was asked for.
    series_ = seriesOf(runs_, figure_);
    fillTable();
    drawCurve();
}

void HistoryWindow::fillTable() {
    const QStringList headers = {QStringLiteral("时间"), QStringLiteral("查询"),
                                 QStringLiteral("结束"), figureCaption(figure_),
                                 QStringLiteral("说明")};
    // clear drops the items and the headers, so the headers are set again on each fill.
    table_->clear();
    table_->setColumnCount(static_cast<int>(headers.size()));
    table_->setHorizontalHeaderLabels(headers);
    // The runs that hold the figure, unless the user asks for every run of the site.
    std::vector<const RunRecord *> listed;
    for (const StoredRun &stored : runs_) {
        const RunRecord &run = stored.record;
        // A run is listed when it is of the figure's kind and holds the figure, or whenever all
        // runs are asked for.
        if (allRuns_->isChecked() || (run.kind == kindOf(figure_) && run.figure(figure_)))
            listed.push_back(&run);
    }
    table_->setRowCount(static_cast<int>(listed.size()));
    for (int row = 0; row < static_cast<int>(listed.size()); ++row) {
        const RunRecord &run = *listed[static_cast<std::size_t>(row)];
        // A listed run of another kind shows empty figure and note cells.
        const FigureValue *value = run.kind == kindOf(figure_) ? run.figure(figure_) : nullptr;
        const QStringList cells = {localTime(run.started), kindText(run.kind), endText(run.end),
                                   value ? groupedNumber(value->text) : QString(),
                                   value ? figureNote(*value) : QString()};
        for (int column = 0; column < static_cast<int>(cells.size()); ++column)
            table_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // Fixed widths: measuring every cell of three years of runs would take longer
    // than reading them.
    const int widths[] = {130, 90, 100, 130, 240};
    for (int column = 0; column < static_cast<int>(std::size(widths)); ++column)
        table_->setColumnWidth(column, widths[column]);
}

void HistoryWindow::drawCurve() {
    QChart *chart = chart_->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis); // hands the axis back to us
        delete axis;
    }
    chart->setTitle(figureCaption(figure_));
    const Extremes extremes = extremesOf(series_, figure_);
    // A negative best means no run has a value; the chart then keeps only its title, with no axes
    // or series.
    if (extremes.best < 0) {
        chart->setTitle(figureCaption(figure_) + QStringLiteral("：没有记录到数值"));
        return;
    }
    auto *time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("MM-dd"));
    auto *values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%.0f"));
    // For figures where smaller is better, the axis is reversed so the best value is at the top.
    values->setReverse(smallerIsBetter(figure_)); // position or rank 1 at the top
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);

    // One line for each stretch of runs with a value: a failed run breaks the line.
    // Each line gets its points at once, before it joins the chart: a point added to
    // a shown line has the chart work out the whole line again.
    double low = 0;
    double high = 0;
    // low and high start at the first valued point, not at 0, so the axis covers only the recorded
    // range.
    bool first = true;
    QList<QList<QPointF>> stretches;
    // Starting broken lets the first valued point open a stretch, and each run without a value
    // closes the current one: values 5, none, 7, 8 give the stretches {5} and {7, 8}.
    bool broken = true;
    for (const SeriesPoint &point : series_) {
        if (!point.value) {
            broken = true;
            continue;
        }
        if (broken)
            stretches.emplace_back();
        broken = false;
        stretches.back().append(QPointF(static_cast<qreal>(msecs(point.at)), *point.value));
        low = first ? *point.value : std::min(low, *point.value);
        high = first ? *point.value : std::max(high, *point.value);
        first = false;
    }
    for (const QList<QPointF> &stretch : stretches) {
        auto *line = new QLineSeries;
        line->setPointsVisible(true);
        // Every stretch gets the same colour, so the pieces read as one curve.
        line->setColor(QColor(40, 110, 190)); // one curve, however many pieces
        line->replace(stretch);
        chart->addSeries(line);
        line->attachAxis(time);
        line->attachAxis(values);
    }
    // Each extreme becomes its own one-point scatter series with a name and a colour, drawn over
    // the line.
    const auto mark = [&](int index, const QColor &colour, const QString &name) {
        const SeriesPoint &point = series_[static_cast<std::size_t>(index)];
        auto *dot = new QScatterSeries;
        dot->setName(name);
        dot->setColor(colour);
        dot->setMarkerSize(10);
        dot->append(static_cast<qreal>(msecs(point.at)), *point.value);
        chart->addSeries(dot);
        dot->attachAxis(time);
        dot->attachAxis(values);
    };
    mark(extremes.best, QColor(30, 150, 60), QStringLiteral("最好"));
    mark(extremes.worst, QColor(200, 40, 40), QStringLiteral("最差"));
    // Ticks stay whole only when every valued point is an integer; runs without a value are not
    // counted.
    const bool whole = std::all_of(series_.begin(), series_.end(), [](const SeriesPoint &point) {
        return !point.value || *point.value == std::floor(*point.value);
    });
    fitAxis(values, low, high, whole);
    // The time axis spans from the series' first point to its last, runs without a value included.
    time->setRange(series_.front().at.toLocalTime(), series_.back().at.toLocalTime());
}

QString HistoryWindow::toolTipAt(const QPoint &viewPoint) const {
    const QChart *chart = chart_->chart();
    const auto times = chart->axes(Qt::Horizontal);
    const auto *time = times.isEmpty() ? nullptr : qobject_cast<const QDateTimeAxis *>(times[0]);
    const QRectF plot = chart->plotArea();
    const QPointF at = chart->mapFromScene(chart_->mapToScene(viewPoint));
    // There is no tip before an axis exists, with no series, or outside the plot area widened by
    // kHoverReach on each side.
    if (!time || series_.empty() || !plot.adjusted(-kHoverReach, 0, kHoverReach, 0).contains(at))
        return {};
    const double from = static_cast<double>(time->min().toMSecsSinceEpoch());
    // span is at least one millisecond, so equal ends (a single run) never divide by zero.
    const double span = std::max(1.0, static_cast<double>(time->max().toMSecsSinceEpoch()) - from);
    const auto xOf = [&](const SeriesPoint &point) {
        // x is worked out linearly from the axis range: a run halfway through it, in a 400-pixel
        // plot whose left edge is at 50, sits at 50 + 0.5 * 400 = 250.
        return plot.left() + (static_cast<double>(msecs(point.at)) - from) / span * plot.width();
    };
    // The nearest run is chosen by horizontal distance alone; the pointer's height plays no part.
    const auto nearest = std::min_element(
        series_.begin(), series_.end(), [&](const SeriesPoint &a, const SeriesPoint &b) {
            return std::abs(xOf(a) - at.x()) < std::abs(xOf(b) - at.x());
        });
    // A nearest run 12 pixels away is beyond the 10-pixel reach and gives no tip.
    if (std::abs(xOf(*nearest) - at.x()) > kHoverReach)
        return {};
    const QString day = localTime(nearest->at);
    if (nearest->value)
        return day + u'\n' + figureCaption(figure_) + QStringLiteral("：") +
               groupedNumber(nearest->text);
    const FigureValue *value = nullptr;
    // A run without a value is found again in runs_ by kind and start time to get its cause; when
    // several match, the last one found is used.
    for (const StoredRun &run : runs_)
        if (run.record.kind == kindOf(figure_) && run.record.started == nearest->at)
            value = run.record.figure(figure_);
    return day + QStringLiteral("\n没有数值：") + gapCause(value, figure_);
}

bool HistoryWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == chart_->viewport() && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, chart_->viewport());
        // The event is consumed even when the tip is empty, so the chart view never shows a tip of
        // its own, and any tip already shown is hidden.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Unlike the table, every stored run is exported, with the raw text rather than the grouped
// number, and with the site, keyword and source address added.
QList<QStringList> HistoryWindow::exportRows() const {
    QList<QStringList> rows = {{QStringLiteral("时间"), QStringLiteral("查询"),
                                QStringLiteral("网站"), QStringLiteral("关键字"),
                                QStringLiteral("结束"), figureCaption(figure_),
                                QStringLiteral("来源地址"), QStringLiteral("说明")}};
    for (const StoredRun &stored : runs_) {
        const RunRecord &run = stored.record;
        const FigureValue *value = run.kind == kindOf(figure_) ? run.figure(figure_) : nullptr;
        rows << QStringList{localTime(run.started),
                            kindText(run.kind),
                            run.site,
                            run.keyword,
                            endText(run.end),
                            value ? value->text : QString(),
                            value ? value->address : QString(),
                            value ? figureNote(*value) : QString()};
    }
    return rows;
}

void HistoryWindow::exportCsv() {
    // The rows go as a function that askAndSaveCsv calls to build them; the file name carries the
    // site and today's date.
    askAndSaveCsv(this, exportFileName(site_, QStringLiteral("历史记录"), QDate::currentDate()),
                  [this] { return exportRows(); });
}

} // namespace tolvera
