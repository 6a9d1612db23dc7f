#pragma once

#include "cli/run_output.h"
#include "cli/site_job.h"

#include <functional>
#include <memory>
#include <vector>

namespace tolvera::cli {

// Every site of a command, asked about a few at a time: a site starts when one
// before it has ended, in the order given. On the event loop's thread.
class SiteQueue {
public:
    // `finished` hears every run once it is over (to record it); `done` once, when every site is
    // over or the queue was interrupted and its running sites have handed their runs on.
    SiteQueue(std::vector<JobPlan> plans, int atOnce, SiteJob::Finished finished,
              std::function<void()> done);

    void start();
    // Ctrl+C: the running sites stop now, as stopped; the waiting ones never start.
    void interrupt();
    bool wasInterrupted() const { return interrupted_; }

    FiguresDone progress() const;
    int sites() const { return static_cast<int>(jobs_.size()); }
    int startedSites() const { return started_; }
    // The newest site started, for the progress bar.
    QString newestSite() const;

    // Each site that started, with its finished runs, in the order given.
    std::vector<SiteRuns> results() const;

private:
    void jobChanged();
    void startWaiting();

    std::vector<std::unique_ptr<SiteJob>> jobs_;
    int atOnce_;
    std::function<void()> done_;
    int started_ = 0;
    bool interrupted_ = false;
    bool doneSaid_ = false;
};

} // namespace tolvera::cli
