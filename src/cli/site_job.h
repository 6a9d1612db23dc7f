#pragma once

#include "fetch/finding.h"
#include "linkaudit/link_table.h"
#include "records/run_book.h"
#include "runs/delivery_channel.h"
#include "runs/worker.h"
#include "runs/worker_gate.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>

namespace tolvera::cli {

// What to ask about one site: its overview, its keyword ranking (when a keyword is
// given), its friend-link audit; any of them.
struct JobPlan {
    QString site;
    QString keyword;
    bool overview = false;
    bool audit = false;
};

// How far a job is, in figures: those that came (or whose cause came) of all it
// will have. An audit's rows count once its home page has been read.
struct FiguresDone {
    int done = 0;
    int all = 0;
};

// One site's runs without a window: starts the same workers a tab of the window
// starts, takes their deliveries into the records through a RunBook and hands
// each record on once its run is over. Lives on a thread with an event loop.
class SiteJob : public DeliveryReceiver {
public:
    using Finished = std::function<void(std::shared_ptr<const RunRecord>)>;
    SiteJob(JobPlan plan, Finished finished, std::function<void()> changed);
    ~SiteJob() override;

    void start();
    // Ctrl+C: every run still going ends now, as stopped, with what it had.
    void stop();

    const JobPlan &plan() const { return plan_; }
    bool isStarted() const { return started_; }
    bool isDone() const { return started_ && runsGoing_ == 0; }
    FiguresDone figuresDone() const;
    // The figures of a job with this plan before it starts: its audit's rows are
    // not known yet.
    static FiguresDone plannedFigures(const JobPlan &plan);
    // The finished runs, overview, keyword ranking and audit in that order.
    std::vector<std::shared_ptr<const RunRecord>> records() const;

    void receive(const Delivery &delivery) override;
    void receiveAll(const std::vector<Delivery> &deliveries) override;

private:
    // Carries the audit's harvest from its thread to the job while the job lives.
    struct HarvestRelay {
        std::mutex lock;
        SiteJob *job = nullptr;
    };

    void startAudit(const QDateTime &now);
    void harvested(RunTicket run, const std::shared_ptr<LinkTable> &table, const Finding &found);
    void runOver(std::shared_ptr<const RunRecord> record);

    JobPlan plan_;
    Finished finished_;
    std::function<void()> changed_;
    RunBook book_;
    std::shared_ptr<DeliveryChannel> channel_;
    std::shared_ptr<StopFlag> stop_;
    std::shared_ptr<WorkerGate> gate_;
    std::shared_ptr<HarvestRelay> relay_;
    std::array<std::shared_ptr<const RunRecord>, kRunKinds> over_;
    bool started_ = false;
    bool stopped_ = false;
    int runsGoing_ = 0;
};

} // namespace tolvera::cli
