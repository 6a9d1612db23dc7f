#pragma once

#include "records/run_record.h"
#include "runs/run_ledger.h"

#include <array>
#include <functional>
#include <memory>

namespace tolvera {

// The newest run of each kind and its record, for whoever consumes the runs (a tab
// of the window, a test, a command line): starting a run supersedes the one of its
// kind before it, a delivery of a superseded run is dropped, every other delivery
// goes into its run's record. Each run's record is handed to onFinished once: when
// its last worker has ended, when it is superseded, or when the book is closed
// while it runs (as stopped, with what it had). A record handed over is never
// changed again: the book starts the next run of its kind in a record of its own,
// so the consumer may keep the one it was handed without copying it. One thread
// only.
class RunBook {
public:
    using Finished = std::function<void(std::shared_ptr<const RunRecord>)>;
    void onFinished(Finished finished) { finished_ = std::move(finished); }

    RunTicket start(RunKind kind, const QString &site, const QString &keyword,
                    const QDateTime &now);

    // False for a delivery of a run that a newer run of its kind has superseded:
    // nothing of it is kept.
    bool take(const Delivery &delivery, const QDateTime &now);

    // The newest run of the kind was stopped now, unless it had ended.
    void stop(RunKind kind, const QDateTime &now);

    // The newest run of the kind is over without any worker (nothing to ask).
    void finish(RunKind kind, const QDateTime &now);

    // The consumer goes: every run still going is stopped now and handed over.
    void close(const QDateTime &now);

    bool isCurrent(const RunTicket &run) const { return ledger_.isCurrent(run); }
    const RunRecord &record(RunKind kind) const { return *records_[index(kind)]; }
    // For what the consumer itself knows of the run (the audit's harvest), before
    // the run is handed over.
    RunRecord &record(RunKind kind) { return *records_[index(kind)]; }

private:
    static std::size_t index(RunKind kind) { return static_cast<std::size_t>(kind); }
    void handOver(RunKind kind);

    RunLedger ledger_;
    std::array<std::shared_ptr<RunRecord>, kRunKinds> records_{std::make_shared<RunRecord>(),
                                                               std::make_shared<RunRecord>(),
                                                               std::make_shared<RunRecord>()};
    std::array<bool, kRunKinds> handedOver_{true, true, true}; // no run yet: nothing to hand
    Finished finished_;
};

} // namespace tolvera
