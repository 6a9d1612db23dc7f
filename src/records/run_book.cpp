/*
 * Keeps, for each run kind, the newest record and whether it has been handed to the finished
 * callback; the ledger decides which deliveries belong to the current run. Every path that ends a
 * run first stamps its end with endRecord, then calls handOver, which fires the callback at most
 * once per record.
 */
#include "records/run_book.h"

namespace tolvera {

RunTicket RunBook::start(RunKind kind, const QString &site, const QString &keyword,
                         const QDateTime &now) {
    // The old record is ended and handed over before it is replaced. endRecord keeps an end
    // already set.
    endRecord(*records_[index(kind)], RunEnd::Superseded, now);
    handOver(kind);
    records_[index(kind)] = std::make_shared<RunRecord>(startRecord(kind, site, keyword, now));
    // Cleared only after the new record is in place, so take and stop act on it.
    handedOver_[index(kind)] = false;
    return ledger_.start(kind);
}

bool RunBook::take(const Delivery &delivery, const QDateTime &now) {
    const std::size_t kind = index(delivery.run.kind);
    if (!ledger_.isCurrent(delivery.run) || handedOver_[kind])
        return false; // superseded, or over and handed on: nothing more belongs to it
    recordDelivery(*records_[kind], delivery, now);
    // After Over the record is handed over, and later deliveries of this run are refused.
    if (delivery.kind == DeliveryKind::Over)
        handOver(delivery.run.kind);
    return true;
}

void RunBook::stop(RunKind kind, const QDateTime &now) {
    // Stop only marks the end; the handover waits for the workers' Over delivery.
    if (!handedOver_[index(kind)])
        endRecord(*records_[index(kind)], RunEnd::Stopped, now);
}

void RunBook::finish(RunKind kind, const QDateTime &now) {
    if (!handedOver_[index(kind)])
        endRecord(*records_[index(kind)], RunEnd::Ended, now);
    handOver(kind);
}

void RunBook::close(const QDateTime &now) {
    for (const RunKind kind : {RunKind::Site, RunKind::Keyword, RunKind::Audit}) {
        if (!handedOver_[index(kind)])
            endRecord(*records_[index(kind)], RunEnd::Stopped, now);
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
