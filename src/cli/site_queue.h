#pragma once

#include "cli/run_output.h"
#include "cli/site_job.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace tolvera::cli {

// Every site of a command, asked about a few at a time: a site starts when one
// before it has ended, in the order given. On the event loop's thread. A site's job
// is made when it starts and let go once its runs are over, and the figures of the
// sites that wait or are over are kept as sums: what a delivery costs does not grow
// with the number of sites.
class SiteQueue {
public:
    // `finished` hears every run once it is over (to record it); `done` once, when every site is
    // over or the queue was interrupted and its running sites have handed their runs on.
    SiteQueue(std::vector<JobPlan> plans, int atOnce, SiteJob::Finished finished,
              std::function<void()> done);
    ~SiteQueue();
    SiteQueue(const SiteQueue &) = delete;
    SiteQueue &operator=(const SiteQueue &) = delete;

    void start();
    // Ctrl+C: the running sites stop now, as stopped; the waiting ones never start.
    void interrupt();
    bool wasInterrupted() const { return interrupted_; }

    FiguresDone progress() const;
    int sites() const { return static_cast<int>(plans_.size()); }
    int startedSites() const { return static_cast<int>(started_.size()); }
    // The newest site started, for the progress bar.
    QString newestSite() const;

    // Each site that started, with its finished runs, in the order given.
    std::vector<SiteRuns> results() const;

private:
    // A site that started: its job while its runs go, its runs once they are over.
    struct Started {
        SiteRuns over;
        std::unique_ptr<SiteJob> job;
    };

    void jobChanged(std::size_t index);
    void startWaiting();
    void retire(std::size_t index);
    void sayDoneWhenOver();

    std::vector<JobPlan> plans_; // a plan is handed to its job when the site starts
    int atOnce_;
    SiteJob::Finished finished_;
    std::function<void()> done_;
    std::vector<Started> started_;
    std::vector<std::size_t> running_; // indices into started_, at most atOnce_
    FiguresDone waitingFigures_;
    FiguresDone overFigures_;
    // A job is let go from inside its own call to us: it is destroyed at the next turn
    // of the event loop (or with the queue), never while its call is on the stack.
    std::vector<std::unique_ptr<SiteJob>> retired_;
    QObject turns_; // the receiver of that turn's call; gone with the queue
    bool interrupted_ = false;
    bool doneSaid_ = false;
    bool starting_ = false;
};

} // namespace tolvera::cli
