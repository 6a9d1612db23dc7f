#include "records/run_book.h"

namespace tolvera {

RunTicket RunBook::start(RunKind kind, const QString &site, const QString &keyword,
                         const QDateTime &now) {
    RunRecord &record = records_[index(kind)];
    endRecord(record, RunEnd::Superseded, now);
    record = startRecord(kind, site, keyword, now);
    return ledger_.start(kind);
}

bool RunBook::take(const Delivery &delivery, const QDateTime &now) {
    if (!ledger_.isCurrent(delivery.run))
        return false;
    recordDelivery(records_[index(delivery.run.kind)], delivery, now);
    return true;
}

void RunBook::stop(RunKind kind, const QDateTime &now) {
    endRecord(records_[index(kind)], RunEnd::Stopped, now);
}

} // namespace tolvera
