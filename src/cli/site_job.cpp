/*
 * Runs one site's overview, keyword ranking and link audit without a window, and tells how far
 * they are. start opens a run in the RunBook for each planned kind and starts its workers, which
 * share the delivery channel, the stop flag and, for the audit rows, a gate. Deliveries come back
 * through receive and receiveAll into the book. The book's finish callback lands in runOver, which
 * keeps the record, hands it on and reports once the last run is over. The audit first reads the
 * home page on its own thread and passes it back through the relay to harvested, which then starts
 * the row workers.
 */
#include "cli/site_job.h"

#include "linkaudit/audit_run.h"
#include "linkaudit/harvest.h"
#include "overview/site_workers.h"
#include "runs/channel_sink.h"
#include "runs/worker_threads.h"

#include <QDateTime>
#include <set>

namespace tolvera::cli {

namespace {

QDateTime now() {
    return QDateTime::currentDateTimeUtc();
}

// The figures a run's workers fill, each once.
int figuresOf(const std::vector<WorkerRow> &rows) {
    // A set, so a figure filled by several steps, or by a step and an afterwards step, counts
    // once: two rows that both fill the same figure give 1.
    std::set<FigureId> figures;
    for (const WorkerRow &row : rows) {
        for (const WorkerStep &step : row.steps)
            figures.insert(step.figure);
        for (const WorkerStep &step : row.afterwards)
            figures.insert(step.figure);
    }
    return static_cast<int>(figures.size());
}

// A figure counts as done once it has a text, a failure or a picture; a value with none of these
// is still waiting.
bool accountedFor(const FigureValue &value) {
    return value.hasText || value.failure.failed() || value.picture.has_value();
}

// Done counts the summary figures the own-site workers fill (AuditLinks and ValidOutput not among
// them), capped at their number, plus each row cell but the host; all grows by one for each such
// cell. With own = 5 and 2 rows of 4 counted cells, all is 13.
FiguresDone auditDone(const RunRecord &audit) {
    // Static, so the worker list is counted once per process.
    static const int own = figuresOf(ownSiteWorkers());
    FiguresDone progress{0, own};
    for (const auto &[figure, value] : audit.figures)
        if (figureInfo(figure).scope == FigureScope::AuditSummary &&
            figure != FigureId::AuditLinks && figure != FigureId::ValidOutput &&
            accountedFor(value))
            ++progress.done;
    progress.done = std::min(progress.done, own);
    for (const AuditRowRecord &row : audit.rows) {
        for (const FigureId cell : kAuditRowCells) {
            if (cell == FigureId::RowHost)
                continue;
            ++progress.all;
            const FigureValue *value = row.cell(cell);
            progress.done += value && accountedFor(*value) ? 1 : 0;
        }
    }
    return progress;
}

int expectedFigures(RunKind kind) {
    static const int site = figuresOf(siteWorkers());
    static const int keyword = figuresOf(keywordWorkers());
    // Any kind but Site takes the keyword count; the audit is counted by auditDone instead.
    return kind == RunKind::Site ? site : keyword;
}

} // namespace

SiteJob::SiteJob(JobPlan plan, Finished finished, std::function<void()> changed)
    : DeliveryReceiver(nullptr)
    , plan_(std::move(plan))
    , finished_(std::move(finished))
    , changed_(std::move(changed))
    , channel_(std::make_shared<DeliveryChannel>(this))
    , stop_(std::make_shared<StopFlag>(0))
    , relay_(std::make_shared<HarvestRelay>()) {
    relay_->job = this;
    // Wired before any run starts, so every finished run reaches runOver.
    book_.onFinished(
        [this](std::shared_ptr<const RunRecord> record) { runOver(std::move(record)); });
}

SiteJob::~SiteJob() {
    {
        const std::lock_guard guard(relay_->lock);
        // Cleared under the relay's lock, so a harvest thread that finishes later finds no job and
        // posts nothing to a destroyed object.
        relay_->job = nullptr; // a harvest still on its way is dropped
    }
    stop_->store(1);
    if (gate_)
        gate_->close();
    channel_->close();
}

void SiteJob::start() {
    if (started_)
        return;
    started_ = true;
    const QDateTime at = now();
    if (plan_.overview) {
        // runsGoing_ is raised for each planned run, and runOver lowers it, so isDone stays false
        // until every run has reported.
        ++runsGoing_;
        const RunTicket run = book_.start(RunKind::Site, plan_.site, QString(), at);
        startWorkers(siteWorkers(), {plan_.site, QString()}, channel_, stop_, run);
    }
    if (!plan_.keyword.isEmpty()) {
        ++runsGoing_;
        const RunTicket run = book_.start(RunKind::Keyword, plan_.site, plan_.keyword, at);
        startWorkers(keywordWorkers(), {plan_.site, plan_.keyword}, channel_, stop_, run);
    }
    if (plan_.audit) {
        ++runsGoing_;
        startAudit(at);
    }
    // With an empty plan no run will ever call changed_, so it is called here once to show the job
    // already done.
    if (runsGoing_ == 0 && changed_)
        changed_();
}

void SiteJob::startAudit(const QDateTime &at) {
    const RunTicket run = book_.start(RunKind::Audit, plan_.site, QString(), at);
    auto table = std::make_shared<LinkTable>();
    // The home page is read off this thread: a slow site must not hold up the other
    // sites' deliveries, the progress bar or Ctrl+C.
    const bool reading = startThread([relay = relay_, run, table, address = plan_.site] {
        const Finding found = harvestHomePage(*table, address);
        const std::lock_guard guard(relay->lock);
        // The job is read under the lock so the destructor cannot clear it between the check and
        // the post; the queued call makes harvested run on the job's own thread.
        if (SiteJob *job = relay->job)
            QMetaObject::invokeMethod(
                job, [job, run, table, found] { job->harvested(run, table, found); },
                Qt::QueuedConnection);
    });
    // Without a thread the harvest counts as failed for a local shortage with an empty table, so
    // harvested ends the audit at once.
    if (!reading)
        harvested(run, table, {QStringLiteral("0"), Failure(FailureKind::LocalShortage), {}});
}

void SiteJob::harvested(RunTicket run, const std::shared_ptr<LinkTable> &table,
                        const Finding &found) {
    // A harvest that comes after stop, or for a run the book no longer holds as current, is
    // dropped.
    if (stopped_ || !book_.isCurrent(run))
        return;
    const QDateTime at = now();
    if (table->count() == 0) {
        // Nothing to audit; the count says why, where the page did not come.
        book_.take(Delivery::of(run, FigureId::AuditLinks, Outcome(found)), at);
        book_.finish(RunKind::Audit, at);
        return;
    }
    // The gate keeps only auditRowsAtOnce() rows going together and is kept so stop and the
    // destructor can close it.
    const QStringList hosts = recordHarvest(book_, run, *table, at);
    gate_ = WorkerGate::create(auditRowsAtOnce());
    tolvera::startAudit(hosts, plan_.site, channel_, stop_, run, gate_);
    // The rows now count in figuresDone, so progress is told again.
    if (changed_)
        changed_();
}

void SiteJob::stop() {
    if (!started_ || isDone())
        return;
    // stopped_ makes a harvest still on its way be ignored by harvested.
    stopped_ = true;
    stop_->store(1);
    if (gate_)
        gate_->close(); // rows still queued never start
    book_.close(now());
}

void SiteJob::receive(const Delivery &delivery) {
    receiveAll({delivery});
}

// A batch shares one time stamp and tells changed_ once, not once per delivery.
void SiteJob::receiveAll(const std::vector<Delivery> &deliveries) {
    const QDateTime at = now();
    for (const Delivery &delivery : deliveries)
        book_.take(delivery, at);
    if (changed_)
        changed_();
}

void SiteJob::runOver(std::shared_ptr<const RunRecord> record) {
    // Indexed by kind, so records() returns overview, keyword and audit in that order.
    over_[static_cast<std::size_t>(record->kind)] = record;
    --runsGoing_;
    // The record is handed on before changed_, so it is out before the queue can retire this job.
    if (finished_)
        finished_(std::move(record));
    if (runsGoing_ == 0 && changed_)
        changed_();
}

FiguresDone SiteJob::plannedFigures(const JobPlan &plan) {
    return {0, (plan.overview ? expectedFigures(RunKind::Site) : 0) +
                   (plan.keyword.isEmpty() ? 0 : expectedFigures(RunKind::Keyword))};
}

// A run that is over counts all its figures as done; one still going counts its accounted figures,
// capped at the expected number: 9 of 12 while going, 12 of 12 once over.
FiguresDone SiteJob::figuresDone() const {
    if (!started_)
        return plannedFigures(plan_);
    FiguresDone progress;
    const auto add = [&progress](FiguresDone part) {
        progress.done += part.done;
        progress.all += part.all;
    };
    const auto count = [&](RunKind kind, bool planned) {
        if (!planned)
            return;
        const auto index = static_cast<std::size_t>(kind);
        const RunRecord &record = over_[index] ? *over_[index] : book_.record(kind);
        if (kind == RunKind::Audit) {
            FiguresDone audit = auditDone(record);
            if (over_[index])
                audit.done = audit.all;
            add(audit);
            return;
        }
        const int all = expectedFigures(kind);
        int done = 0;
        for (const auto &[figure, value] : record.figures)
            done += accountedFor(value) ? 1 : 0;
        add({over_[index] ? all : std::min(done, all), all});
    };
    count(RunKind::Site, plan_.overview);
    count(RunKind::Keyword, !plan_.keyword.isEmpty());
    count(RunKind::Audit, plan_.audit);
    return progress;
}

std::vector<std::shared_ptr<const RunRecord>> SiteJob::records() const {
    std::vector<std::shared_ptr<const RunRecord>> records;
    for (const auto &record : over_)
        if (record)
            records.push_back(record);
    return records;
}

} // namespace tolvera::cli
