#include "shell/links_tab.h"

#include "fetch/text.h"
#include "linkaudit/audit_numbers.h"
#include "linkaudit/audit_run.h"
#include "linkaudit/harvest.h"
#include "records/run_record.h"
#include "shell/csv_export.h"
#include "shell/figure_controls.h"
#include "shell/figure_marks.h"
#include "shell/input_texts.h"
#include "shell/picture_button.h"
#include "shell/shown_value.h"
#include "shell/tform1.h"
#include "shell/url_opener.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

namespace tolvera {

namespace {

struct GridColumn {
    const char16_t *header;
    int width;
};
constexpr GridColumn kGridColumns[kAuditColumns] = {
    {u"序号", 30},     {u"链接地址", 150}, {u"谷歌收录", 69}, {u"Pr", 30},       {u"百度收录", 59},
    {u"百度快照", 59}, {u"链接数", 59},    {u"反链", 59},     {u"获取权重", 59},
};

// The table's fields shown in columns 0 to 7; column 8 has none.
constexpr LinkField kColumnFields[] = {LF_SEQ,  LF_HTTP, LF_GGSL, LF_PR,
                                       LF_BDSL, LF_BDKZ, LF_LZS,  LF_FL};

QString cellText(const QTableWidget *grid, int row, int column) {
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? wholeValue(item) : QString();
}

// A cell written anew carries the mark of what it shows now, or none. It is made
// whole before it joins the grid: one change for the view, not one per property,
// which counts when hundreds of rows deliver at once.
void setCell(QTableWidget *grid, int row, int column, const QString &text,
             const FigureMark &mark = {}) {
    QTableWidgetItem *item = newValueCell(text);
    if (!mark.isEmpty())
        setCellMark(item, mark);
    grid->setItem(row, column, item);
}

// The audited site's own links to a host that all say nofollow pass it no weight.
const QString kOwnLinksNofollow = QStringLiteral("本站指向该网站的链接都带 nofollow，不传递权重");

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
    , linkStop_(std::make_shared<StopFlag>(0)) {
    controls_.StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(controls_.Button4, &QAbstractButton::clicked, this, &LinksTab::Button4Click);
    connect(controls_.Button5, &QAbstractButton::clicked, this, &LinksTab::Button5Click);
    connect(controls_.StringGrid1, &QTableWidget::cellDoubleClicked, this,
            &LinksTab::StringGrid1DblClick);
    connect(form.Timer2(), &QTimer::timeout, this, &LinksTab::Timer2Timer);
    offerCsvExport(controls_.StringGrid1, [this] { exportCsv(); });
}

void LinksTab::exportCsv() {
    askAndExportCsv(form_, controls_.Edit8, QStringLiteral("友情链接"),
                    [this] { return auditCsvRows(form_); });
}

LinksTab::~LinksTab() {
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
    const RunTicket run = ledger_.start(RunKind::Audit);
    closeGate(); // the audit before this one starts no more rows
    endRecord(record_, RunEnd::Superseded, now());
    record_ = startRecord(RunKind::Audit, address, QString(), now());
    reset();
    repaintWithoutInput();

    client1_.clear();
    getqty1(client1_, controls_.Edit8->text()); // blocks for the home page, within the fetch limits
    emit harvested(client1_.count());
    if (client1_.count() == 0)
        return;

    initStringGrid(client1_);
    controls_.Button4->setEnabled(false);
    repaintWithoutInput();
    QTableWidget *grid = controls_.StringGrid1;
    QStringList hosts;
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = kGoogleColumn; column < kAuditColumns; ++column)
            if (trimControls(cellText(grid, row, column)).isEmpty())
                setCell(grid, row, column, kWaiting);
        hosts << trimControls(cellText(grid, row, kHostColumn));
        recordDelivery(record_, Delivery::cell(run, row, FigureId::RowHost, hosts.back()), now());
        record_.rows[static_cast<std::size_t>(row)].ourLinksNofollow = client1_.row(row).nofollow;
    }
    recordDelivery(
        record_, Delivery::of(run, FigureId::AuditLinks, QString::number(grid->rowCount())), now());
    auditGate_ = WorkerGate::create(auditRowsAtOnce());
    startAudit(hosts, address, channel_, linkStop_, run, auditGate_);
    emit auditLaunched();
}

void LinksTab::Button5Click() {
    linkStop_->store(1);
    endRecord(record_, RunEnd::Stopped, now());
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
    for (int column = 0; column < kAuditColumns; ++column) {
        grid->setColumnWidth(column, kGridColumns[column].width);
        headers << QString::fromUtf16(kGridColumns[column].header);
    }
    grid->setHorizontalHeaderLabels(headers);
    controls_.labels[0]->setText(QString::number(table.count()));
    for (int row = 0; row < table.count(); ++row) {
        const LinkRow &link = table.row(row);
        for (int column = 0; column < kAuditColumns - 1; ++column) {
            const LinkField field = kColumnFields[column];
            const QString text =
                field == LF_SEQ ? QString::number(link.seq) : trimControls(link.text(field));
            FigureMark mark;
            if (field == LF_HTTP && link.nofollow)
                mark.note = kOwnLinksNofollow;
            setCell(grid, row, column, text, mark);
        }
    }
}

void LinksTab::StringGrid1DblClick(int row, int column) {
    if (column == kHostColumn)
        openInBrowser(QStringLiteral("http://") +
                      trimControls(cellText(controls_.StringGrid1, row, column)));
}

void LinksTab::receive(const Delivery &delivery) {
    if (!ledger_.isCurrent(delivery.run) || delivery.kind == DeliveryKind::Share)
        return; // a newer audit owns the tab now; own-site workers take no part in the bar
    recordDelivery(record_, delivery, now());
    switch (delivery.kind) {
    case DeliveryKind::Bar: {
        // Summaries arrive in the order they were made; the bar never goes back.
        QProgressBar *bar = controls_.RzProgressBar2;
        bar->setValue(std::max(bar->value(), delivery.share));
        return;
    }
    case DeliveryKind::WholeRow:
        if (delivery.row >= 0 && delivery.row < links())
            markWaitingCells(delivery.row, FigureMark::of(delivery.outcome));
        return;
    case DeliveryKind::Figure:
        if (delivery.row >= 0)
            showCell(delivery.row, delivery.figure, delivery.outcome);
        else
            showSummary(delivery.figure, delivery.outcome);
        return;
    case DeliveryKind::Share:
        return;
    }
}

void LinksTab::showCell(int row, FigureId figure, const Outcome &outcome) {
    QTableWidget *grid = controls_.StringGrid1;
    const int column = columnOf(figure);
    if (row >= grid->rowCount() || column < 0)
        return;
    if (const QString *text = outcome.text())
        setCell(grid, row, column, *text, FigureMark::of(outcome));
    else if (QTableWidgetItem *cell = grid->item(row, column))
        addToCellMark(cell, outcome.noWeight); // a later reason for its value
    if (column == kLinkBackColumn)
        updateLinkBackNote();
}

void LinksTab::showSummary(FigureId figure, const Outcome &outcome) {
    auto *label = form_.findChild<QLabel *>(controlOf(figure));
    if (!label)
        return;
    const QString *text = outcome.text();
    if (!text) {
        setFieldMark(label, FigureMark::of(outcome)); // why it has no figure
        return;
    }
    showValue(label, *text);
    setFieldMark(label, FigureMark::of(outcome));
    if (figure == FigureId::AveragePageRank || figure == FigureId::OwnPageRank)
        updateValidOutput();
    if (figure == FigureId::LinkBacks)
        updateLinkBackNote();
}

void LinksTab::markWaitingCells(int row, const FigureMark &mark) {
    for (int column = kGoogleColumn; column < kAuditColumns; ++column) {
        QTableWidgetItem *cell = controls_.StringGrid1->item(row, column);
        if (cell && cell->text() == kWaiting)
            setCellMark(cell, mark);
    }
}

void LinksTab::updateLinkBackNote() {
    // Label9 counts every link back, as it always has; the tooltip says how many of
    // them the linking sites keep from passing weight.
    QLabel *linkBacks = controls_.labels[8];
    if (wholeValue(linkBacks).isEmpty())
        return;
    const QString note =
        QStringLiteral("其中 %1 个反链不传递权重").arg(record_.weightlessLinkBacks);
    const QString said = markToolTip(fieldMark(linkBacks));
    linkBacks->setToolTip(plainToolTip(said.isEmpty() ? note : said + u'\n' + note));
}

QDateTime LinksTab::now() {
    return QDateTime::currentDateTimeUtc();
}

int LinksTab::links() const {
    return controls_.StringGrid1->rowCount();
}

void LinksTab::updateValidOutput() {
    const std::optional<double> valid = validOutputOf(record_);
    controls_.labels[9]->setText(valid ? numberText(*valid) : QString());
}

} // namespace tolvera
