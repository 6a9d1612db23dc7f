/*
 * Runs the site overview tab: the two buttons start a site run or a keyword ranking in runs_, ask
 * the run history for the same site's previous run, empty the affected fields and start workers
 * that deliver back through channel_. receiveAll files each delivery into the RunBook, copies the
 * figure into shown_ and draws each touched field once. render shows a field's text or thumbnail
 * with a mark and a trend against the stored previous run. Timer1 re-enables the buttons when a
 * run ends, and clicks on the launcher controls open addresses in the browser.
 */
#include "shell/overview_tab.h"

#include "fetch/text.h"
#include "history/figure_series.h"
#include "overview/site_workers.h"
#include "runs/channel_sink.h"
#include "shell/csv_export.h"
#include "shell/figure_controls.h"
#include "shell/figure_marks.h"
#include "shell/input_texts.h"
#include "shell/launchers.h"
#include "shell/named_control.h"
#include "shell/picture_button.h"
#include "shell/run_history.h"
#include "shell/shown_value.h"
#include "shell/tform1.h"
#include "shell/trend_arrow.h"
#include "shell/url_opener.h"

#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>

namespace tolvera {

namespace {

// The figures whose fields a site run empties; the time-window cells keep the last
// run's values until they are overwritten.
constexpr FigureId kClearedFigures[] = {
    figureOf(CQ_BAIDU_SITE),  figureOf(CQ_BAIDU_DOMAIN), figureOf(CQ_GOOGLE_SITE),
    figureOf(CQ_GOOGLE_LINK), figureOf(CQ_YAHOO_SITE),   figureOf(CQ_YAHOO_LINK),
    figureOf(CQ_SOGOU_SITE),  figureOf(CQ_SOGOU_LINK),   figureOf(CQ_YOUDAO_SITE),
    figureOf(CQ_YOUDAO_LINK), FigureId::Domain,          FigureId::Title,
    FigureId::PageRank,       FigureId::SogouRank,       FigureId::WorldRank,
    figureOf(CQ_CHINARANK)};

// The stride is width * 3 because RGB888 rows are taken as unpadded, three bytes per pixel: a
// 120-pixel-wide picture gives 360 bytes a row.
QPixmap pixmapOf(const Picture &picture) {
    const QImage image(reinterpret_cast<const uchar *>(picture.rgb.constData()), picture.width,
                       picture.height, picture.width * 3, QImage::Format_RGB888);
    return QPixmap::fromImage(image.copy()); // the image only borrows the bytes
}

// A figure that came without a text (a cause alone) leaves the field's text, that
// of an earlier run perhaps, as it was: it shows that text with the new cause.
void putShown(ShownFigures &shown, FigureId id, const FigureValue &arrived) {
    // operator[] inserts a default value for a figure not yet shown; its hasText is false, so the
    // arrived value is taken whole.
    FigureValue &now = shown[id];
    if (arrived.hasText || !now.hasText) {
        now = arrived;
        return;
    }
    now.failure = arrived.failure;
    now.address = arrived.address;
    now.noWeight = arrived.noWeight;
    now.picture = arrived.picture;
    now.arrived = arrived.arrived;
}

} // namespace

// The channel is made with this tab as its receiver, so workers' deliveries come back to receive
// and receiveAll.
OverviewTab::OverviewTab(TForm1 &form)
    : DeliveryReceiver(nullptr)
    , form_(form)
    , controls_(form.overview())
    , channel_(std::make_shared<DeliveryChannel>(this))
    , siteStop_(std::make_shared<StopFlag>(0)) {
    // Each figure any site or keyword step produces is mapped to its control; a figure named by
    // two steps keeps one entry.
    for (const auto *rows : {&siteWorkers(), &keywordWorkers()})
        for (const WorkerRow &row : *rows)
            for (const WorkerStep &step : row.steps)
                fields_.insert(step.figure, named(&form, controlOf(step.figure)));
    // The filter routes mouse releases on every launcher control to eventFilter below.
    for (const QString &name : launcherControls())
        named(&form, name)->installEventFilter(this);
    // Each run record that finishes is handed to the window's run history.
    runs_.onFinished([&form](std::shared_ptr<const RunRecord> run) {
        form.runHistory().record(std::move(run));
    });

    connect(controls_.BitBtn1, &QAbstractButton::clicked, this, &OverviewTab::BitBtn1Click);
    connect(controls_.Button3, &QAbstractButton::clicked, this, &OverviewTab::Button3Click);
    connect(controls_.BitBtn2, &QAbstractButton::clicked, this, &OverviewTab::BitBtn2Click);
    connect(form.Timer1(), &QTimer::timeout, this, &OverviewTab::Timer1Timer);
    offerCommands(named(&form, QStringLiteral("TabSheet1")),
                  {{kExportCommand, "exportCsv", [this] { exportCsv(); }},
                   {kHistoryCommand, "showHistory", [&form] { form.showHistory(); }}});
}

OverviewTab::~OverviewTab() {
    runs_.close(QDateTime::currentDateTimeUtc()); // a run still going is kept as stopped
    channel_->close();
}

bool OverviewTab::siteGiven() {
    if (!givesNothing(controls_.Edit1, kAddressHint))
        return true;
    QMessageBox::information(&form_, kApplicationTitle, kAskForAddress);
    controls_.Edit1->setFocus(Qt::OtherFocusReason);
    return false;
}

void OverviewTab::BitBtn1Click() {
    // A run starts only if the address could be saved as a setting; otherwise the click does
    // nothing more.
    if (!siteGiven() || !form_.saveSetting(settings_keys::kAddress, controls_.Edit1->text()))
        return;
    const QString site = trimControls(controls_.Edit1->text());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The run is started before its previous run is asked for, so the ticket is already current
    // when askForPrevious's answer is checked with isCurrent.
    const RunTicket run = runs_.start(RunKind::Site, site, QString(), now);
    askForPrevious(run, site, QString(), now);
    // Site fields and positions are emptied before any worker can deliver, so no figure of the
    // last run stays beside the new one.
    clearSiteFields();
    clearph();
    controls_.BitBtn1->setEnabled(false);
    // One copy of the domain for every request of the run.
    const WorkerInput input{trimControls(controls_.Edit1->text()), QString()};
    startWorkers(siteWorkers(), input, channel_, siteStop_, run);
}

void OverviewTab::Button3Click() {
    // One stop flag serves both kinds of run, so both records are marked stopped.
    siteStop_->store(1);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    runs_.stop(RunKind::Site, now);
    runs_.stop(RunKind::Keyword, now);
}

void OverviewTab::BitBtn2Click() {
    if (!siteGiven())
        return;
    // The keyword is checked only once a site is given; both are required for a ranking.
    if (givesNothing(controls_.TXTGJ1, kKeywordHint)) {
        QMessageBox::information(&form_, kApplicationTitle, kAskForKeyword);
        controls_.TXTGJ1->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!form_.saveSetting(settings_keys::kKeyword, controls_.TXTGJ1->text()))
        return;
    const WorkerInput input{trimControls(controls_.Edit1->text()),
                            trimControls(controls_.TXTGJ1->text())};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const RunTicket run = runs_.start(RunKind::Keyword, input.site, input.keyword, now);
    askForPrevious(run, input.site, input.keyword, now);
    // Only the positions are emptied here; the site figures of an earlier site run stay on show.
    clearph();
    controls_.BitBtn2->setEnabled(false);
    startWorkers(keywordWorkers(), input, channel_, siteStop_, run);
}

void OverviewTab::Timer1Timer() {
    // Both buttons come back together, since either run's end may be reported. progress_ is
    // unclamped: a site run and a ranking both add shares, so it can pass 100.
    if (tickEndsRun(progress_ >= 100, *siteStop_)) {
        controls_.BitBtn1->setEnabled(true);
        controls_.BitBtn2->setEnabled(true);
    }
}

void OverviewTab::clearSiteFields() {
    setProgress(0);
    for (const FigureId figure : kClearedFigures)
        forget(figure);
    // The thumbnail is not in kClearedFigures, so it is forgotten on its own.
    forget(FigureId::Thumbnail);
}

void OverviewTab::clearph() {
    setProgress(0);
    forget(FigureId::BaiduPosition);
    forget(FigureId::GooglePosition);
}

void OverviewTab::forget(FigureId figure) {
    // With its entry gone, render finds no value and empties the field, its mark and its trend.
    shown_.erase(figure);
    render(figure);
}

void OverviewTab::launch(const QString &control) {
    const QString domain = trimControls(controls_.Edit1->text());
    // A control with no address for this domain opens nothing.
    if (const std::optional<QString> address = launcherAddress(control, domain))
        openInBrowser(*address);
}

void OverviewTab::exportCsv() {
    askAndExportCsv(form_, controls_.Edit1, QStringLiteral("收录查询"),
                    [this] { return overviewCsvRows(form_); });
}

void OverviewTab::receive(const Delivery &delivery) {
    // A single delivery takes the batch path, so both share one way of filing and drawing.
    receiveAll({delivery});
}

void OverviewTab::receiveAll(const std::vector<Delivery> &deliveries) {
    // Every delivery into the records first, then each touched field drawn once.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<FigureId> touched;
    int shares = 0;
    for (const Delivery &delivery : deliveries) {
        if (!runs_.take(delivery, now))
            continue; // a newer run of this kind owns the fields and the bar now
        if (delivery.kind == DeliveryKind::Share) {
            // Shares are summed so the bar moves once per batch.
            shares += delivery.share;
            continue;
        }
        const RunRecord &record = runs_.record(delivery.run.kind);
        // A figure the record did not keep leaves its field untouched.
        if (const FigureValue *value = record.figure(delivery.figure)) {
            putShown(shown_, delivery.figure, *value); // the field shows this run's figure now
            touched.push_back(delivery.figure);
        }
    }
    // Sorting and dropping repeats draws each field once: a batch touching Title, Domain, Title
    // draws two fields.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const FigureId figure : touched)
        render(figure);
    if (shares != 0)
        setProgress(progress_ + shares);
}

void OverviewTab::render(FigureId figure) {
    // A figure with no mapped control has nothing to draw.
    QWidget *field = fields_.value(figure);
    if (!field)
        return;
    const auto found = shown_.find(figure);
    const FigureValue *value = found == shown_.end() ? nullptr : &found->second;
    if (field == controls_.Image1) {
        // The thumbnail: a picture, or why there is none.
        if (value && value->picture)
            controls_.Image1->setPixmap(pixmapOf(*value->picture));
        else
            controls_.Image1->clear();
    } else {
        showValue(field, value ? value->text : QString());
    }
    // Without a value, the default FigureChange gives no line and no trend.
    const FigureChange change = value ? changeSincePrevious(figure, *value) : FigureChange{};
    setFieldMark(field, value ? markOf(*value) : FigureMark{}, change.line);
    showTrend(field, change.trend);
}

void OverviewTab::askForPrevious(RunTicket run, const QString &site, const QString &keyword,
                                 const QDateTime &now) {
    // The member optional of the run's kind is chosen by reference, so the callback fills the one
    // the comparison reads.
    std::optional<StoredRun> &previous =
        run.kind == RunKind::Keyword ? previousKeyword_ : previousSite_;
    // Until the answer comes, figures are compared with nothing rather than with an older run.
    previous.reset();
    form_.runHistory().previous(
        run.kind, site, keyword, now, this, [this, run, &previous](std::optional<StoredRun> found) {
            if (!runs_.isCurrent(run))
                return; // a newer run has asked for its own
            previous = std::move(found);
            // Every figure already on show is redrawn, including those that arrived before the
            // previous run did.
            std::vector<FigureId> drawn;
            for (const auto &[figure, value] : shown_)
                drawn.push_back(figure);
            for (const FigureId figure : drawn)
                render(figure); // what came before the answer gets its word too
        });
}

FigureChange OverviewTab::changeSincePrevious(FigureId figure, const FigureValue &value) const {
    if (figure == FigureId::Domain || figure == FigureId::Thumbnail)
        return {}; // the domain is the run's own input; a picture has no value to compare
    // A figure is compared with the previous run of its own kind, site or keyword.
    const std::optional<StoredRun> &previous =
        kindOf(figure) == RunKind::Keyword ? previousKeyword_ : previousSite_;
    if (!previous)
        return {};
    // The previous run's figure may be absent; changeSince gets the pointer and that run's start
    // time.
    return changeSince(figure, value, previous->record.figure(figure), previous->record.started);
}

void OverviewTab::setProgress(int value) {
    progress_ = value;
    // Only the bar is clamped: a progress_ of 130 shows 100, while Timer1's check still sees 130.
    controls_.RzProgressBar1->setValue(std::clamp(value, 0, 100));
}

bool OverviewTab::eventFilter(QObject *watched, QEvent *event) {
    // A click counts only when the button is released inside the control, so dragging off cancels
    // it.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *control = static_cast<QWidget *>(watched);
        if (mouse->button() == Qt::LeftButton &&
            control->rect().contains(mouse->position().toPoint()))
            launch(control->objectName());
    }
    // The event always goes on to the control itself.
    return false;
}

} // namespace tolvera
