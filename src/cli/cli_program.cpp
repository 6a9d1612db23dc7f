#include "cli/cli_program.h"

#include "cli/batch_file.h"
#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/history_listings.h"
#include "cli/interrupt_watch.h"
#include "cli/progress_line.h"
#include "cli/run_output.h"
#include "cli/service_probe.h"
#include "cli/site_queue.h"
#include "cli/terminal_text.h"
#include "cli/write_places.h"
#include "history/figure_series.h"
#include "history/history_recorder.h"
#include "history/history_store.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <tolvera_version.h>

namespace tolvera::cli {

namespace {

// How long the end of a run waits for the history's writer: past the store's own
// patience with another writer, so that a run held up by the window is still written.
constexpr std::chrono::seconds kHistoryPatience{10};
// Past it the user is told that the writer is still at work; the wait goes on (each
// write is bounded by the patience), and a second Ctrl+C drops what is still queued.
constexpr std::chrono::seconds kHistoryFlushLimit{15};
// How soon a signal is heard while the history is being written.
constexpr std::chrono::milliseconds kSignalHeardWithin{100};
// How often the progress bar is drawn.
constexpr int kProgressEveryMs = 100;

// Said on standard error when nothing could be asked, so that a journal shows an
// outage as one line rather than as a table of failures.
const QString kNothingAnswered = QStringLiteral("没有一个服务作答：没有网络，或每个服务都无法访问");

void say(FILE *stream, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// A message may name a site, a path or a store's error: made safe like the table.
void complain(const QString &message) {
    say(stderr, QStringLiteral("tolvera-cli: ") + terminalSafe(message) + QLatin1Char('\n'));
}

int usageError(const QString &message, std::optional<Command> command) {
    complain(message);
    say(stderr, QStringLiteral("\n") + usageText(command));
    return kUsageError;
}

// Writes the output where asked: standard output, or the file, replaced only once
// the whole of it is on disk. False (and said) when it could not be written. A
// reader of standard output that stopped early (`| head -1`) took what it wanted:
// no error, and the exit code stays the runs' own.
bool writeOutput(const QByteArray &bytes, const QString &path) {
    if (path.isEmpty()) {
        errno = 0;
        const std::size_t written =
            std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
        if (written == static_cast<std::size_t>(bytes.size()) && std::fflush(stdout) == 0)
            return true;
        if (errno == EPIPE)
            return true;
        complain(QStringLiteral("无法写入标准输出"));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        complain(QStringLiteral("无法写入 %1：%2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

QByteArray formatted(const Request &request, const std::vector<SiteRuns> &sites,
                     std::optional<FigureId> only, bool auditRows) {
    switch (request.format) {
    case Format::Table:
        return tableOutput(sites, only, auditRows);
    case Format::Csv:
        return csvOutput(sites, only, auditRows);
    case Format::Json:
        return jsonOutput(sites, only);
    }
    return {};
}

QString storeFile(const Request &request) {
    return request.store.isEmpty() ? historyFile() : request.store;
}

// Whether the history commands can go on with `store`; says why not, or that a
// damaged file was moved aside before a fresh one was made.
bool storeOpened(const HistoryStore &store) {
    if (!store.isOpen() || !store.movedAside().isEmpty())
        complain(store.error());
    return store.isOpen();
}

int showHistory(const Request &request) {
    const HistoryStore store(storeFile(request), kHistoryPatience);
    if (!storeOpened(store))
        return kNotWritten;
    const std::optional<FigureId> only = request.figure;
    // Only what is printed is read: the figure's runs and that figure, and an audit's
    // rows where the JSON lists them.
    RunSelection selection;
    if (only) {
        selection.kind = kindOf(*only);
        selection.figure = only;
    }
    if (request.since)
        selection.since = QDateTime(*request.since, QTime(0, 0));
    selection.auditsWithRows = request.format == Format::Json && !only ? -1 : 0;
    std::vector<SiteRuns> sites;
    for (StoredRun &stored : store.runsOf(request.sites.front(), selection)) {
        const RunRecord &run = stored.record;
        sites.push_back({run.site, {std::make_shared<const RunRecord>(std::move(stored.record))}});
    }
    if (sites.empty()) {
        // No runs is an answer a script must be able to tell from runs: said as an
        // error, with the CSV's header or the JSON's empty list still written for a
        // reader that parses the output whatever it holds.
        complain(QStringLiteral("%1 还没有历史记录").arg(request.sites.front()));
        if (request.format == Format::Table)
            return kSomeFailed;
        return writeOutput(formatted(request, sites, only, false), request.output) ? kSomeFailed
                                                                                   : kNotWritten;
    }
    return writeOutput(formatted(request, sites, only, false), request.output) ? kAllReal
                                                                               : kNotWritten;
}

// Counted by the store: a site's runs are never read for it.
int listSites(const Request &request) {
    const HistoryStore store(storeFile(request), kHistoryPatience);
    if (!storeOpened(store))
        return kNotWritten;
    const std::optional<std::vector<StoredSite>> sites = store.sites();
    if (!sites) {
        complain(store.error());
        return kNotWritten;
    }
    if (sites->empty()) {
        // As for a site without runs: said as an error, the CSV's header or the JSON's
        // empty list still written for a reader that parses whatever comes.
        complain(QStringLiteral("历史记录里还没有网站"));
        if (request.format == Format::Table)
            return kSomeFailed;
    }
    if (!writeOutput(siteListOutput(*sites, request.format), request.output))
        return kNotWritten;
    return sites->empty() ? kSomeFailed : kAllReal;
}

QString bytesText(qint64 bytes) {
    constexpr double kKiB = 1024.0;
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KiB").arg(QString::number(double(bytes) / kKiB, 'f', 1));
    return QStringLiteral("%1 MiB").arg(QString::number(double(bytes) / kKiB / kKiB, 'f', 1));
}

int pruneHistory(const Request &request) {
    HistoryStore store(storeFile(request), kHistoryPatience);
    if (!storeOpened(store))
        return kNotWritten;
    const std::optional<PruneResult> pruned = store.prune(QDateTime::currentDateTimeUtc());
    if (!pruned) {
        complain(store.error());
        return kNotWritten;
    }
    const QString said = QStringLiteral("删除了 %1 次查询，释放了 %2\n")
                             .arg(pruned->runs)
                             .arg(bytesText(pruned->bytesFreed));
    return writeOutput(said.toUtf8(), request.output) ? kAllReal : kNotWritten;
}

// The site an audit reads first, its home page: when it alone answers, there is
// something to ask.
QStringList directlyAsked(const Request &request) {
    if (request.command != Command::Audit)
        return {};
    const QString &site = request.sites.front();
    return {site.contains(QLatin1String("://")) ? site : QStringLiteral("http://") + site};
}

// Where the output and a store named on the command line would go, checked before
// the first query; the first problem, said, or nothing.
std::optional<QString> writePlaceProblem(const Request &request) {
    if (!request.output.isEmpty())
        if (std::optional<QString> problem = outputPlaceProblem(request.output))
            return problem;
    // --no-history leaves the store alone: where it would be does not matter.
    const bool storeUsed = request.command == Command::History ? !request.keys : !request.noHistory;
    if (storeUsed && !request.store.isEmpty())
        return storePlaceProblem(request.store);
    return std::nullopt;
}

std::vector<JobPlan> plansOf(const Request &request, QString *mistake) {
    std::vector<JobPlan> plans;
    switch (request.command) {
    case Command::Overview:
        for (const QString &site : request.sites)
            plans.push_back({site, {}, true, false});
        break;
    case Command::Keyword:
        plans.push_back({request.sites.front(), request.keyword, false, false});
        break;
    case Command::Audit:
        plans.push_back({request.sites.front(), {}, false, true});
        break;
    case Command::Batch: {
        BatchList list = readBatch(request.batchFile);
        *mistake = list.mistake;
        for (BatchEntry &entry : list.entries)
            plans.push_back({std::move(entry.site), std::move(entry.keyword), true, false});
        break;
    }
    case Command::History:
        break;
    }
    return plans;
}

// The runs asked for, until they are over or Ctrl+C; then the output, the history
// and the exit code.
class Session {
public:
    explicit Session(const Request &request)
        : request_(request) {}

    int run(std::vector<JobPlan> plans);

private:
    void recordRun(std::shared_ptr<const RunRecord> run);
    void drawProgress();
    void signalled(int signal);
    bool historyWritten(InterruptWatch &interrupts);
    void dropUnwrittenRuns();
    void complainOnce(const QString &message);

    const Request &request_;
    std::unique_ptr<HistoryRecorder> recorder_;
    int handedToHistory_ = 0;
    int recorded_ = 0;
    std::optional<ProgressLine> progressLine_;
    std::unique_ptr<SiteQueue> queue_;
    bool asking_ = false; // the queue's runs are under way
    int firstSignal_ = 0; // the signal that stopped the runs: the exit code's
    bool giveUp_ = false; // a second signal: what the history has not begun is dropped
    bool dropped_ = false;
    QSet<QString> told_; // the store's words: a closed store gives the same cause twice
};

int Session::run(std::vector<JobPlan> plans) {
    if (!request_.noHistory) {
        recorder_ = std::make_unique<HistoryRecorder>(storeFile(request_), kHistoryPatience);
        QObject::connect(recorder_.get(), &HistoryRecorder::recorded, [this] { ++recorded_; });
        QObject::connect(recorder_.get(), &HistoryRecorder::unavailable,
                         [this](const QString &why) { complainOnce(why); });
        QObject::connect(recorder_.get(), &HistoryRecorder::notRecorded,
                         [this](const QString &why) { complainOnce(why); });
    }
    if (ProgressLine::wanted(request_.quiet))
        progressLine_.emplace();
    QEventLoop loop;
    queue_ = std::make_unique<SiteQueue>(
        std::move(plans), request_.jobs,
        [this](std::shared_ptr<const RunRecord> run) { recordRun(std::move(run)); },
        [&loop] { loop.quit(); });
    InterruptWatch interrupts([this](int signal) { signalled(signal); });
    // Deliveries come by the hundred: the bar is drawn on a timer, not per delivery.
    QTimer progressTimer;
    if (progressLine_) {
        QObject::connect(&progressTimer, &QTimer::timeout, [this] { drawProgress(); });
        progressTimer.start(kProgressEveryMs);
    }
    asking_ = true;
    QTimer::singleShot(0, [this] {
        queue_->start();
        drawProgress(); // at once: a person sees the bar before its first tick
    });
    loop.exec();
    asking_ = false;
    progressTimer.stop();
    if (progressLine_)
        progressLine_->clear();

    // What arrived is written and recorded, interrupted or not.
    const std::vector<SiteRuns> sites = queue_->results();
    const bool written = writeOutput(formatted(request_, sites, {}, true), request_.output);
    interrupts.takeArrived(); // a signal during the write counts
    const bool recorded = historyWritten(interrupts);
    static_assert(exitCodeOfSignal(SIGINT) == kInterrupted &&
                  exitCodeOfSignal(SIGTERM) == kTerminated && exitCodeOfSignal(SIGHUP) == kHungUp);
    if (firstSignal_ != 0)
        return exitCodeOfSignal(firstSignal_);
    if (!written || !recorded)
        return kNotWritten;
    Runs all;
    for (const SiteRuns &site : sites)
        all.insert(all.end(), site.runs.begin(), site.runs.end());
    if (!all.empty() && !anyFigureAnswered(all)) {
        complain(kNothingAnswered);
        return kNothingAsked;
    }
    return anyFigureFailed(all) ? kSomeFailed : kAllReal;
}

void Session::recordRun(std::shared_ptr<const RunRecord> run) {
    if (!recorder_)
        return;
    ++handedToHistory_;
    recorder_->record(std::move(run));
}

void Session::signalled(int signal) {
    if (firstSignal_ == 0) {
        firstSignal_ = signal;
        if (asking_)
            queue_->interrupt();
        return;
    }
    giveUp_ = true;
}

// Waits for the writer, hearing signals meanwhile: the first (if none came before)
// sets the exit code, the next drops the runs not yet begun.
bool Session::historyWritten(InterruptWatch &interrupts) {
    if (!recorder_)
        return true;
    const auto toldAfter = std::chrono::steady_clock::now() + kHistoryFlushLimit;
    bool told = false;
    for (;;) {
        if (giveUp_ && !dropped_)
            dropUnwrittenRuns();
        if (recorder_->flush(kSignalHeardWithin))
            break;
        QCoreApplication::sendPostedEvents(recorder_.get()); // the writer's word so far
        interrupts.takeArrived();
        if (!told && std::chrono::steady_clock::now() >= toldAfter) {
            complain(QStringLiteral("还在写入历史记录"));
            told = true;
        }
    }
    interrupts.takeArrived();
    QCoreApplication::sendPostedEvents(recorder_.get()); // the writer's word on each run
    return recorded_ == handedToHistory_;
}

// Said only of runs taken back from the queue, which the writer never sees: the run
// being written meanwhile is written, and reported as any other.
void Session::dropUnwrittenRuns() {
    dropped_ = true;
    const int dropped = recorder_->dropQueuedRuns();
    if (dropped > 0)
        complain(
            QStringLiteral("%1 次查询没有记入历史记录（%2）").arg(dropped).arg(recorder_->file()));
}

// The store says why it could not be opened, then why a run was not recorded: for
// a store that never opened that is one cause, and the user hears it once.
void Session::complainOnce(const QString &message) {
    if (told_.contains(message))
        return;
    told_.insert(message);
    complain(message);
}

void Session::drawProgress() {
    if (!progressLine_)
        return;
    const FiguresDone done = queue_->progress();
    progressLine_->draw(done.done, done.all, queue_->startedSites(), queue_->sites(),
                        queue_->newestSite());
}

} // namespace

int runCli(const QStringList &arguments) {
    const Parsed parsed = parseCommandLine(arguments);
    switch (parsed.what) {
    case Parsed::What::Help:
        say(stdout, usageText(parsed.command));
        return kAllReal;
    case Parsed::What::Version:
        say(stdout, QStringLiteral("tolvera-cli " TOLVERA_VERSION "\n"));
        return kAllReal;
    case Parsed::What::Mistake:
        return usageError(parsed.mistake, parsed.command);
    case Parsed::What::Run:
        break;
    }
    const Request &request = parsed.request;
    QString mistake;
    std::vector<JobPlan> plans = plansOf(request, &mistake);
    if (!mistake.isEmpty())
        return usageError(mistake, request.command);
    if (const std::optional<QString> problem = writePlaceProblem(request)) {
        complain(*problem);
        return kNotWritten;
    }
    if (request.command == Command::History) {
        if (request.keys)
            return writeOutput(figureKeysOutput(request.format), request.output) ? kAllReal
                                                                                 : kNotWritten;
        if (request.list)
            return listSites(request);
        return request.prune ? pruneHistory(request) : showHistory(request);
    }
    for (const auto &[which, address] : request.endpoints)
        setEndpoint(which, address);
    if (!plans.empty() && !anyAnswers(probeAddresses(directlyAsked(request)), kProbeLimit)) {
        complain(kNothingAnswered + QStringLiteral("，什么也没有查询"));
        return kNothingAsked;
    }
    return Session(request).run(std::move(plans));
}

} // namespace tolvera::cli
