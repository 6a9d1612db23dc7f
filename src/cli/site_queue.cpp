#include "cli/site_queue.h"

#include <algorithm>

namespace tolvera::cli {

SiteQueue::SiteQueue(std::vector<JobPlan> plans, int atOnce, SiteJob::Finished finished,
                     std::function<void()> done)
    : atOnce_(std::max(atOnce, 1))
    , done_(std::move(done)) {
    for (JobPlan &plan : plans)
        jobs_.push_back(
            std::make_unique<SiteJob>(std::move(plan), finished, [this] { jobChanged(); }));
}

void SiteQueue::start() {
    startWaiting();
    jobChanged();
}

void SiteQueue::startWaiting() {
    const auto running = [this] {
        return std::count_if(jobs_.begin(), jobs_.end(),
                             [](const auto &job) { return job->isStarted() && !job->isDone(); });
    };
    while (!interrupted_ && started_ < sites() && running() < atOnce_)
        jobs_[static_cast<std::size_t>(started_++)]->start();
}

void SiteQueue::interrupt() {
    interrupted_ = true;
    for (const auto &job : jobs_)
        job->stop();
    jobChanged();
}

void SiteQueue::jobChanged() {
    startWaiting();
    const bool allOver = std::all_of(jobs_.begin(), jobs_.begin() + started_,
                                     [](const auto &job) { return job->isDone(); });
    if (allOver && (interrupted_ || started_ == sites()) && !doneSaid_) {
        doneSaid_ = true;
        if (done_)
            done_();
    }
}

FiguresDone SiteQueue::progress() const {
    FiguresDone total;
    for (const auto &job : jobs_) {
        const FiguresDone part = job->figuresDone();
        total.done += part.done;
        total.all += part.all;
    }
    return total;
}

QString SiteQueue::newestSite() const {
    return started_ > 0 ? jobs_[static_cast<std::size_t>(started_ - 1)]->plan().site : QString();
}

std::vector<SiteRuns> SiteQueue::results() const {
    std::vector<SiteRuns> results;
    for (const auto &job : jobs_)
        if (job->isStarted())
            results.push_back({job->plan().site, job->records()});
    return results;
}

} // namespace tolvera::cli
