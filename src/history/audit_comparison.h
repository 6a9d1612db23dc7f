#pragma once

#include "records/run_record.h"

#include <QHash>
#include <QStringList>

namespace tolvera {

// What an audit row's cell says about the same site's previous audit, beside its
// text (never in it): a partner that is new, a link back that was there and is
// gone or no longer passes weight, a PageRank that changed.
struct CellChange {
    enum Kind { None, New, Lost, Changed };
    Kind kind = None;
    QString line; // the tooltip's line: "新增", "上次为 有", "上次 5"
};

// The partners of the audit `before` that the audit `now` no longer finds, in
// `before`'s order. Reads both in place: the history window asks it of two
// 2,000-row audits on the window's thread.
QStringList partnersGone(const RunRecord &before, const RunRecord &now);

// The previous audit of the same site, its rows found by host.
class AuditComparison {
public:
    AuditComparison() = default;
    explicit AuditComparison(RunRecord previous);

    bool hasPrevious() const { return !byHost_.isEmpty(); }
    CellChange cellChange(const AuditRowRecord &row, FigureId cell) const;
    // The previous audit's partners that the audit `now` no longer finds, in the
    // previous audit's order.
    QStringList gone(const RunRecord &now) const;

private:
    const AuditRowRecord *previousRow(const AuditRowRecord &row) const;

    RunRecord previous_;
    QHash<QString, int> byHost_; // siteKey of the host -> row of previous_
};

} // namespace tolvera
