/*
 * Runs the jobs of a command's sites a few at once, starting them in the order given as places
 * free up. Each job reports through jobChanged, which retires it once done, starts the waiting
 * sites that now fit and says done once. Progress sums the planned figures of waiting sites, the
 * kept figures of retired ones and the live figures of running jobs. A retired job is parked in
 * retired_ and destroyed on a later turn of the event loop, since it is retired from inside its
 * own call.
 */
#include "cli/site_queue.h"

#include <QMetaObject>
#include <algorithm>

namespace tolvera::cli {

namespace {

void add(FiguresDone &total, FiguresDone part) {
    total.done += part.done;
    total.all += part.all;
}

void take(FiguresDone &total, FiguresDone part) {
    total.done -= part.done;
    total.all -= part.all;
}

} // namespace

SiteQueue::SiteQueue(std::vector<JobPlan> plans, int atOnce, SiteJob::Finished finished,
                     std::function<void()> done)
    : plans_(std::move(plans))
    , atOnce_(std::max(atOnce, 1))
    , finished_(std::move(finished))
    , done_(std::move(done)) {
    for (const JobPlan &plan : plans_)
        add(waitingFigures_, SiteJob::plannedFigures(plan));
}

SiteQueue::~SiteQueue() = default;

void SiteQueue::start() {
    startWaiting();
    // With no plans, every site counts as started, so done is said at once.
    sayDoneWhenOver();
}

void SiteQueue::startWaiting() {
    // A job's start can call jobChanged, which lands here again; the outer loop then picks up the
    // freed place.
    if (starting_)
        return; // a job that ended as it started: the loop below goes on
    starting_ = true;
    while (!interrupted_ && started_.size() < plans_.size() &&
           running_.size() < static_cast<std::size_t>(atOnce_)) {
        const std::size_t index = started_.size();
        JobPlan &plan = plans_[index];
        // Its planned figures leave the waiting sum before the plan is moved into its job.
        take(waitingFigures_, SiteJob::plannedFigures(plan));
        // The entry is made before the job starts, so a jobChanged during start finds it.
        started_.push_back({{plan.site, {}}, nullptr});
        started_.back().job = std::make_unique<SiteJob>(std::move(plan), finished_,
                                                        [this, index] { jobChanged(index); });
        running_.push_back(index);
        started_.back().job->start();
    }
    starting_ = false;
}

void SiteQueue::interrupt() {
    interrupted_ = true;
    // Copied because a stopped job can be retired, which erases it from running_ during the loop.
    const std::vector<std::size_t> running = running_; // a stopped job leaves running_
    for (const std::size_t index : running)
        if (SiteJob *job = started_[index].job.get())
            job->stop();
    sayDoneWhenOver();
}

void SiteQueue::jobChanged(std::size_t index) {
    // A retired entry has no job, so a late call for it only starts waiting sites.
    if (started_[index].job && started_[index].job->isDone())
        retire(index);
    startWaiting();
    sayDoneWhenOver();
}

void SiteQueue::retire(std::size_t index) {
    Started &site = started_[index];
    add(overFigures_, site.job->figuresDone());
    site.over.runs = site.job->records();
    running_.erase(std::find(running_.begin(), running_.end(), index));
    retired_.push_back(std::move(site.job));
    // Only the first job retired before the next turn posts the clearing; later ones join the same
    // vector.
    if (retired_.size() == 1)
        QMetaObject::invokeMethod(
            &turns_, [this] { retired_.clear(); }, Qt::QueuedConnection);
}

void SiteQueue::sayDoneWhenOver() {
    const bool allStarted = started_.size() == plans_.size();
    // doneSaid_ keeps done_ to a single call.
    if (running_.empty() && (interrupted_ || allStarted) && !doneSaid_) {
        doneSaid_ = true;
        if (done_)
            done_();
    }
}

FiguresDone SiteQueue::progress() const {
    FiguresDone total = waitingFigures_;
    add(total, overFigures_);
    for (const std::size_t index : running_)
        add(total, started_[index].job->figuresDone());
    return total;
}

QString SiteQueue::newestSite() const {
    return started_.empty() ? QString() : started_.back().over.site;
}

std::vector<SiteRuns> SiteQueue::results() const {
    std::vector<SiteRuns> results;
    results.reserve(started_.size());
    for (const Started &site : started_)
        results.push_back(site.job ? SiteRuns{site.over.site, site.job->records()} : site.over);
    return results;
}

} // namespace tolvera::cli
