#pragma once

#include "linkaudit/link_table.h"
#include "records/run_book.h"
#include "runs/delivery_channel.h"
#include "runs/run_watch.h"
#include "runs/worker.h"
#include "runs/worker_gate.h"

#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>

namespace tolvera {

// The number of links on a linked site's home page and whether one of them points
// back to the audited address (Edit8's text trimmed, as typed): "12/有" or "12/无";
// "0/无" for any failure. Blocks for one fetch; any thread.
QString getlzs(const QString &host, const QString &auditedAddress);

// Why a link back passes no weight, as bits.
enum NoWeightReason : unsigned {
    kNofollowLink = 1u, // every link back says rel nofollow, sponsored or ugc
    kNofollowPage = 2u, // the linking page's meta robots says nofollow
    kRobotsForbid = 4u, // the linking site's robots.txt keeps the engines out
};
// The reasons in the user's words, one a line.
QStringList noWeightTexts(unsigned reasons);

// getlzs with what lies behind its text and the address it asked, and for a link
// back, why it passes no weight (kNofollowLink, kNofollowPage).
struct LinkBackFinding {
    Finding found;
    LinkCount count; // the text's two halves, as values
    unsigned noWeight = 0;
};
LinkBackFinding linkBackFinding(const QString &host, const QString &auditedAddress);

// What the host's /robots.txt says of a link on its home page: kRobotsForbid when
// it keeps Baiduspider or Googlebot out of the home page (by name or as every
// robot); a robotsUnreadable failure when it answers 5xx or cannot be reached, as
// the engines then take the whole site as shut; nothing for a file that is
// missing (any 4xx, a redirect that leads nowhere) or that we could not read for
// reasons of our own.
Outcome robotsFinding(const QString &host);

// robotsFinding's no-weight reasons alone: a failing file forbids nothing.
unsigned robotsNoWeight(const QString &host);

// The row worker, Tthread20: one per link, its five steps each after a stop test.
const WorkerRow &linkRowWorker();
// The audited site's own workers, Tthread21 to Tthread26: its own six figures.
const std::vector<WorkerRow> &ownSiteWorkers();

// The counters of one audit run, shared by its row workers.
struct AuditTally {
    std::mutex linkLock;
    int linkDone = 0;
    int linkBackCount = 0;
    double linkWeightSum = 0;
};

// Where a row worker's results go: its row's cells, the weight the link passes on,
// the run's counters and the summary labels and bar. Every row worker, failed or
// not, ends with the summary and counts once; a row whose PageRank or link count
// is no whole number writes no weight and adds nothing to the sums.
class AuditRowSink : public WorkerSink {
public:
    AuditRowSink(std::shared_ptr<DeliveryChannel> channel, std::shared_ptr<const StopFlag> stop,
                 std::shared_ptr<AuditTally> tally, std::shared_ptr<RunWatch> watch, RunTicket run,
                 int row, int links, WorkerGate::Slot slot = {});

    bool stopRequested() const override { return stop_->load() == 1; }
    void deliver(const WorkerStep &step, Outcome outcome) override;
    void finish(int share) override;
    // The row's worker never ran: its waiting cells say why, and it counts as ended.
    void notRun(const Failure &why);

private:
    void postCell(FigureId cell, Outcome outcome);
    void takeLinkCount(const Outcome &found);

    std::shared_ptr<DeliveryChannel> channel_;
    std::shared_ptr<const StopFlag> stop_;
    std::shared_ptr<AuditTally> tally_;
    std::shared_ptr<RunWatch> watch_; // let go when the row's thread ends
    RunTicket run_;
    int row_;
    int links_;
    std::optional<qint64> pageRank_; // the PageRank cell's number, once one came
    bool linksBack_ = false;         // the link-back cell says "有"
    bool linkBackMarked_ = false;    // ... read off a page that failed, or passing no weight
    WorkerGate::Slot slot_;          // given back when the worker's thread lets go of it
};

// The harvest's part of an audit's record: every linked host as its row's first
// cell, whether the audited page's links to it all say nofollow, and the number of
// links. Returns the hosts in row order, as startAudit takes them.
QStringList recordHarvest(RunBook &runs, RunTicket audit, const LinkTable &harvest,
                          const QDateTime &now);

// Starts the own-site workers at once, then the row workers, one per host in grid
// order, as the gate lets them in, from a thread of their own; returns at once.
// Once the gate is closed (a stop, a newer audit, the program's end) the rows still
// queued never start: they say so and count as ended. A row for which no thread
// can be made waits for a running row to end and tries again; with none running,
// it is put down to this machine's shortage.
void startAudit(const QStringList &hosts, const QString &auditedAddress,
                const std::shared_ptr<DeliveryChannel> &channel,
                const std::shared_ptr<const StopFlag> &linkStop, RunTicket run,
                const std::shared_ptr<WorkerGate> &gate);

} // namespace tolvera
