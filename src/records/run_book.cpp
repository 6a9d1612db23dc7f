#include "records/run_book.h"

namespace tolvera {

RunTicket RunBook::start(RunKind kind, const QString &site, const QString &keyword,
                         const QDateTime &now) {
    RunRecord &record = records_[index(kind)];
    endRecord(record, RunEnd::Superseded, now);
    handOver(kind);
    record = startRecord(kind, site, keyword, now);
    handedOver_[index(kind)] = false;
    return ledger_.start(kind);
}

bool RunBook::take(const Delivery &delivery, const QDateTime &now) {
    if (!ledger_.isCurrent(delivery.run))
        return false;
    recordDelivery(records_[index(delivery.run.kind)], delivery, now);
    if (delivery.kind == DeliveryKind::Over)
        handOver(delivery.run.kind);
    return true;
}

void RunBook::stop(RunKind kind, const QDateTime &now) {
    endRecord(records_[index(kind)], RunEnd::Stopped, now);
}

void RunBook::finish(RunKind kind, const QDateTime &now) {
    endRecord(records_[index(kind)], RunEnd::Ended, now);
    handOver(kind);
}

void RunBook::close(const QDateTime &now) {
    for (const RunKind kind : {RunKind::Site, RunKind::Keyword, RunKind::Audit}) {
        endRecord(records_[index(kind)], RunEnd::Stopped, now);
        handOver(kind);
    }
}

void RunBook::handOver(RunKind kind) {
    bool &handed = handedOver_[index(kind)];
    if (handed)
        return;
    handed = true;
    if (finished_)
        finished_(records_[index(kind)]);
}

} // namespace tolvera
