#pragma once

#include "records/run_record.h"
#include "runs/run_ledger.h"

#include <array>

namespace tolvera {

// The newest run of each kind and its record, for whoever consumes the runs (a tab
// of the window, a test, a command line): starting a run supersedes the one of its
// kind before it, a delivery of a superseded run is dropped, every other delivery
// goes into its run's record. One thread only.
class RunBook {
public:
    RunTicket start(RunKind kind, const QString &site, const QString &keyword,
                    const QDateTime &now);

    // False for a delivery of a run that a newer run of its kind has superseded:
    // nothing of it is kept.
    bool take(const Delivery &delivery, const QDateTime &now);

    // The newest run of the kind was stopped now, unless it had ended.
    void stop(RunKind kind, const QDateTime &now);

    bool isCurrent(const RunTicket &run) const { return ledger_.isCurrent(run); }
    const RunRecord &record(RunKind kind) const { return records_[index(kind)]; }
    // For what the consumer itself knows of the run (the audit's harvest).
    RunRecord &record(RunKind kind) { return records_[index(kind)]; }

private:
    static std::size_t index(RunKind kind) { return static_cast<std::size_t>(kind); }

    RunLedger ledger_;
    std::array<RunRecord, kRunKinds> records_;
};

} // namespace tolvera
