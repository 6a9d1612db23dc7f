#pragma once

#include "history/figure_change.h"
#include "history/history_store.h"
#include "records/export_rows.h"
#include "records/run_book.h"
#include "runs/delivery_channel.h"
#include "runs/worker.h"

#include <QHash>
#include <memory>

class QWidget;

namespace tolvera {

class TForm1;
struct OverviewControls;

// The site overview tab at work: the site query run, the keyword ranking, the
// supervising timer and the launchers. Workers deliver through the channel; a
// delivery of a run that a newer run of its kind has superseded is dropped.
class OverviewTab : public DeliveryReceiver {
    Q_OBJECT
public:
    explicit OverviewTab(TForm1 &form);
    ~OverviewTab() override; // closes the channel: later deliveries are dropped

    void BitBtn1Click(); // starts a site run
    void Button3Click(); // requests a stop
    void BitBtn2Click(); // starts a keyword ranking
    void Timer1Timer();
    void clearSiteFields();
    void clearph();
    void launch(const QString &control); // TXTBD1Click ... Image6Click
    // "导出为 CSV…": every figure the tab shows, into a file the user names.
    void exportCsv();

    std::uint8_t siteStop() const { return siteStop_->load(); }
    // The keyword the positions on show were asked for.
    const QString &rankedKeyword() const { return keywordRecord().keyword; }
    int progress() const { return progress_; } // may pass 100 when runs overlap
    // What the newest site run and keyword ranking found, as the tab received it.
    const RunRecord &siteRecord() const { return runs_.record(RunKind::Site); }
    const RunRecord &keywordRecord() const { return runs_.record(RunKind::Keyword); }
    // Every figure the tab shows now, as the run that last wrote it left it.
    const ShownFigures &shownFigures() const { return shown_; }

    void receive(const Delivery &delivery) override;
    void receiveAll(const std::vector<Delivery> &deliveries) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool siteGiven(); // says so and puts the focus into Edit1 when not
    void setProgress(int value);
    // The field of the figure shows what shown_ holds for it, or nothing.
    void render(FigureId figure);
    void forget(FigureId figure); // the field empties
    FigureChange changeSincePrevious(FigureId figure, const FigureValue &value) const;
    // The same site's previous run of the run's kind, read off the window's thread;
    // the fields are drawn again with it once it comes.
    void askForPrevious(RunTicket run, const QString &site, const QString &keyword,
                        const QDateTime &now);

    TForm1 &form_;
    const OverviewControls &controls_;
    std::shared_ptr<DeliveryChannel> channel_;
    std::shared_ptr<StopFlag> siteStop_;
    RunBook runs_;
    // The same site's runs before the ones on show, as the store had them when
    // these started: what each figure is compared with.
    std::optional<StoredRun> previousSite_;
    std::optional<StoredRun> previousKeyword_;
    int progress_ = 0;
    QHash<FigureId, QWidget *> fields_; // where the figures of both runs show
    ShownFigures shown_;
};

} // namespace tolvera
