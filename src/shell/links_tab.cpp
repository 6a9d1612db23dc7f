#include "shell/links_tab.h"

#include "fetch/text.h"
#include "linkaudit/audit_numbers.h"
#include "linkaudit/audit_run.h"
#include "linkaudit/harvest.h"
#include "shell/csv_export.h"
#include "shell/figure_controls.h"
#include "shell/figure_marks.h"
#include "shell/grid_columns.h"
#include "shell/input_texts.h"
#include "shell/picture_button.h"
#include "shell/run_history.h"
#include "shell/shown_value.h"
#include "shell/tform1.h"
#include "shell/url_opener.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

namespace tolvera {

namespace {

QPixmap dot(const QColor &colour) {
    QPixmap pixmap(6, 6);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(0, 0, 6, 6);
    return pixmap;
}

struct GridColumn {
    const char16_t *header;
    ColumnRule rule;
};
using Fit = ColumnFit;
// A host and a snapshot date take the grid's free width, as far as their cells need;
// a count column widens where a count needs it.
constexpr GridColumn kGridColumns[kAuditColumns] = {
    {u"序号", {30, Fit::Own}},       {u"链接地址", {150, Fit::TakesRoom}},
    {u"谷歌收录", {69, Fit::Grows}}, {u"Pr", {30, Fit::Own}},
    {u"百度收录", {59, Fit::Grows}}, {u"百度快照", {59, Fit::TakesRoom}},
    {u"链接数", {59, Fit::Own}},     {u"反链", {59, Fit::Own}},
    {u"获取权重", {59, Fit::Own}},
};

std::vector<ColumnRule> columnRules() {
    std::vector<ColumnRule> rules;
    for (const GridColumn &column : kGridColumns)
        rules.push_back(column.rule);
    return rules;
}

// The table's fields shown in columns 0 to 7; column 8 has none.
constexpr LinkField kColumnFields[] = {LF_SEQ,  LF_HTTP, LF_GGSL, LF_PR,
                                       LF_BDSL, LF_BDKZ, LF_LZS,  LF_FL};

// The small dot beside a cell that changed since the previous audit: green for a
// new partner, red for a link back lost, blue for a PageRank that moved.
QPixmap changeDot(CellChange::Kind kind) {
    static const QPixmap dots[] = {QPixmap(), dot(QColor(30, 150, 60)), dot(QColor(200, 40, 40)),
                                   dot(QColor(40, 90, 200))};
    return dots[kind];
}

// Many cells change at once: the grid repaints once for all of them.
template <typename Change> void withGridFrozen(QTableWidget *grid, Change change) {
    const bool wasOn = grid->updatesEnabled();
    grid->setUpdatesEnabled(false);
    change();
    grid->setUpdatesEnabled(wasOn);
}

// A cell written anew carries the mark of what it shows now, or none. It is made
// whole before it joins the grid: one change for the view, not one per property,
// which counts when hundreds of rows deliver at once.
void setCell(QTableWidget *grid, int row, int column, const QString &text,
             const FigureMark &mark = {}, const CellChange &change = {}) {
    QTableWidgetItem *item = newValueCell(text);
    if (!mark.isEmpty() || !change.line.isEmpty())
        setCellMark(item, mark, change.line);
    if (change.kind != CellChange::None)
        item->setData(Qt::DecorationRole, changeDot(change.kind));
    grid->setItem(row, column, item);
}

// Shows what was done so far while the window thread is about to block: no click
// or close may reach the window in between and run a command inside a command.
void repaintWithoutInput() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

LinksTab::LinksTab(TForm1 &form)
    : DeliveryReceiver(nullptr)
    , form_(form)
    , controls_(form.links())
    , channel_(std::make_shared<DeliveryChannel>(this))
    , linkStop_(std::make_shared<StopFlag>(0))
    , columns_(new FittedColumns(controls_.StringGrid1, columnRules())) {
    controls_.StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(controls_.Button4, &QAbstractButton::clicked, this, &LinksTab::Button4Click);
    connect(controls_.Button5, &QAbstractButton::clicked, this, &LinksTab::Button5Click);
    connect(controls_.StringGrid1, &QTableWidget::cellDoubleClicked, this,
            &LinksTab::StringGrid1DblClick);
    connect(form.Timer2(), &QTimer::timeout, this, &LinksTab::Timer2Timer);
    runs_.onFinished([&form](std::shared_ptr<const RunRecord> run) {
        form.runHistory().record(std::move(run));
    });
    offerCommands(controls_.StringGrid1,
                  {{kExportCommand, "exportCsv", [this] { exportCsv(); }},
                   {kHistoryCommand, "showHistory", [&form] { form.showHistory(); }}});
}

void LinksTab::exportCsv() {
    askAndExportCsv(form_, controls_.Edit8, QStringLiteral("友情链接"),
                    [this] { return auditCsvRows(form_); });
}

LinksTab::~LinksTab() {
    runs_.close(now()); // an audit still going is kept as stopped
    channel_->close();
    closeGate();
}

void LinksTab::Button4Click() {
    if (givesNothing(controls_.Edit8, kAddressHint)) {
        QMessageBox::information(&form_, kApplicationTitle, kAskForAddress);
        controls_.Edit8->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!form_.saveSetting(settings_keys::kAddress1, controls_.Edit8->text()))
        return;
    const QString address = trimControls(controls_.Edit8->text());
    closeGate(); // the audit before this one starts no more rows
    const RunTicket run = runs_.start(RunKind::Audit, address, QString(), now());
    comparison_ = AuditComparison();
    form_.runHistory().previous(RunKind::Audit, address, QString(), now(), this,
                                [this, run](std::optional<StoredRun> previous) {
                                    if (runs_.isCurrent(run) && previous)
                                        compareWith(previous->record);
                                });
    reset();
    repaintWithoutInput();

    client1_.clear();
    getqty1(client1_, controls_.Edit8->text()); // blocks for the home page, within the fetch limits
    emit harvested(client1_.count());
    if (client1_.count() == 0) {
        runs_.finish(RunKind::Audit, now()); // nothing to audit: done
        return;
    }

    initStringGrid(client1_);
    controls_.Button4->setEnabled(false);
    const QStringList hosts = recordHarvest(runs_, run, client1_, now());
    withGridFrozen(controls_.StringGrid1, [this] {
        for (int row = 0; row < links(); ++row)
            renderRow(row); // every figure still to come shows "..."
    });
    renderSummary(FigureId::AuditLinks);
    repaintWithoutInput();
    auditGate_ = WorkerGate::create(auditRowsAtOnce());
    startAudit(hosts, address, channel_, linkStop_, run, auditGate_);
    emit auditLaunched();
}

void LinksTab::Button5Click() {
    linkStop_->store(1);
    runs_.stop(RunKind::Audit, now());
    closeGate(); // rows still queued never start; running ones skip what is left
}

void LinksTab::closeGate() {
    if (auditGate_)
        auditGate_->close();
}

void LinksTab::Timer2Timer() {
    if (tickEndsRun(controls_.RzProgressBar2->value() == 100, *linkStop_))
        controls_.Button4->setEnabled(true);
}

void LinksTab::reset() {
    for (QLabel *label : controls_.labels) {
        showValue(label, QString());
        setFieldMark(label, {});
    }
    linkStop_->store(0);
    controls_.StringGrid1->hide();
    controls_.StringGrid1->setRowCount(0);
    controls_.RzProgressBar2->setValue(0);
}

void LinksTab::initStringGrid(const LinkTable &table) {
    QTableWidget *grid = controls_.StringGrid1;
    grid->show();
    grid->setColumnCount(kAuditColumns);
    grid->setRowCount(table.count());
    QStringList headers;
    for (const GridColumn &column : kGridColumns)
        headers << QString::fromUtf16(column.header);
    grid->setHorizontalHeaderLabels(headers);
    columns_->restart();
    controls_.labels[0]->setText(QString::number(table.count()));
    for (int row = 0; row < table.count(); ++row) {
        const LinkRow &link = table.row(row);
        for (int column = 0; column < kAuditColumns - 1; ++column) {
            const LinkField field = kColumnFields[column];
            const QString text =
                field == LF_SEQ ? QString::number(link.seq) : trimControls(link.text(field));
            FigureMark mark;
            if (field == LF_HTTP && link.nofollow)
                mark.note = kOurLinksNofollow;
            setCell(grid, row, column, text, mark);
        }
    }
}

void LinksTab::StringGrid1DblClick(int row, int column) {
    const std::vector<AuditRowRecord> &rows = record().rows;
    if (column != kHostColumn || row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return;
    const FigureValue *host = rows[static_cast<std::size_t>(row)].cell(FigureId::RowHost);
    if (host)
        openInBrowser(QStringLiteral("http://") + trimControls(host->text));
}

void LinksTab::receive(const Delivery &delivery) {
    receiveAll({delivery});
}

void LinksTab::receiveAll(const std::vector<Delivery> &deliveries) {
    // Every delivery into the record first; then each touched cell and label drawn
    // once, and the grid laid out once for all of them.
    const QDateTime at = now();
    std::vector<std::pair<int, FigureId>> cells;
    std::vector<FigureId> summary;
    int bar = -1;
    for (const Delivery &delivery : deliveries) {
        // Own-site workers take no part in the bar.
        if (delivery.kind == DeliveryKind::Share || !runs_.take(delivery, at))
            continue; // or a newer audit owns the tab now
        switch (delivery.kind) {
        case DeliveryKind::Bar:
            bar = std::max(bar, delivery.share);
            break;
        case DeliveryKind::WholeRow:
            for (const FigureId cell : kAuditRowCells)
                cells.emplace_back(delivery.row, cell);
            break;
        case DeliveryKind::Figure:
            if (delivery.row >= 0)
                cells.emplace_back(delivery.row, delivery.figure);
            else
                summary.push_back(delivery.figure);
            break;
        case DeliveryKind::Share:
        case DeliveryKind::Over: // the book hands the record on
            break;
        }
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    withGridFrozen(controls_.StringGrid1, [this, &cells] {
        for (const auto &[row, cell] : cells)
            renderCell(row, cell);
    });
    std::sort(summary.begin(), summary.end());
    summary.erase(std::unique(summary.begin(), summary.end()), summary.end());
    for (const FigureId figure : summary)
        renderSummary(figure);
    const bool linkBackTouched = std::any_of(cells.begin(), cells.end(), [](const auto &cell) {
        return cell.second == FigureId::RowLinkBack;
    });
    if (linkBackTouched)
        renderSummary(FigureId::LinkBacks); // its tooltip counts those passing no weight
    // Summaries arrive in the order they were made; the bar never goes back.
    QProgressBar *progress = controls_.RzProgressBar2;
    if (bar > progress->value())
        progress->setValue(bar);
}

void LinksTab::renderRow(int row) {
    for (const FigureId cell : kAuditRowCells)
        renderCell(row, cell);
}

void LinksTab::renderCell(int row, FigureId cell) {
    const int column = columnOf(cell);
    if (row < 0 || row >= links() || column < 0)
        return;
    const AuditRowRecord &rowRecord = record().rows[static_cast<std::size_t>(row)];
    const FigureValue *value = rowRecord.cell(cell);
    FigureMark mark = value ? markOf(*value) : FigureMark{};
    if (cell == FigureId::RowHost && rowRecord.ourLinksNofollow)
        mark.note = kOurLinksNofollow;
    // The cell shows its figure as delivered; "..." until one has come.
    const QString text = value && value->hasText ? value->text : kWaiting;
    setCell(controls_.StringGrid1, row, column, text, mark,
            comparison_.cellChange(rowRecord, cell));
}

void LinksTab::renderSummary(FigureId figure) {
    auto *label = form_.findChild<QLabel *>(controlOf(figure));
    if (!label)
        return;
    const FigureValue *value = record().figure(figure);
    showValue(label, value ? value->text : QString());
    QString note;
    if (figure == FigureId::LinkBacks && value && !value->text.isEmpty())
        // Label9 counts every link back, as it always has; the tooltip says how many
        // of them the linking sites keep from passing weight.
        note = QStringLiteral("其中 %1 个反链不传递权重").arg(record().weightlessLinkBacks);
    if (figure == FigureId::AuditLinks)
        note = goneNote(comparison_.gone(record()));
    setFieldMark(label, value ? markOf(*value) : FigureMark{}, note);
    if (figure == FigureId::AveragePageRank || figure == FigureId::OwnPageRank)
        renderValidOutput();
}

QDateTime LinksTab::now() {
    return QDateTime::currentDateTimeUtc();
}

int LinksTab::links() const {
    return controls_.StringGrid1->rowCount();
}

void LinksTab::compareWith(RunRecord previous) {
    comparison_ = AuditComparison(std::move(previous));
    if (record().rows.empty())
        return; // the harvest is still to come; its rows are drawn with the comparison
    withGridFrozen(controls_.StringGrid1, [this] {
        for (int row = 0; row < links(); ++row)
            renderRow(row);
    });
    renderSummary(FigureId::AuditLinks);
}

QString LinksTab::goneNote(const QStringList &gone) {
    if (gone.isEmpty())
        return {};
    constexpr qsizetype kNamed = 20; // a tooltip, not a list: the history window has them all
    QString note = QStringLiteral("比上次少了 %1 个友情链接：").arg(gone.size()) +
                   gone.mid(0, kNamed).join(QStringLiteral("、"));
    if (gone.size() > kNamed)
        note += QStringLiteral(" 等");
    return note;
}

void LinksTab::renderValidOutput() {
    const std::optional<double> valid = validOutputOf(record());
    showValue(controls_.labels[9], valid ? numberText(*valid) : QString());
}

} // namespace tolvera
