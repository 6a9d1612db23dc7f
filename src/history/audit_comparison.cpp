/*
 * Compares an audit with the same site's previous audit by matching rows on the siteKey of their
 * host cell. The constructor indexes the previous rows once. cellChange then looks up each row's
 * earlier counterpart and reports a new partner, a lost link back, lost weight or a changed
 * PageRank. gone and partnersGone list the previous hosts that the new audit no longer has.
 */
#include "history/audit_comparison.h"

#include "history/history_store.h"

#include <QSet>

namespace tolvera {

namespace {

QString hostOf(const AuditRowRecord &row) {
    const FigureValue *host = row.cell(FigureId::RowHost);
    return host ? siteKey(host->text) : QString();
}

bool arrived(const AuditRowRecord &row, FigureId cell) {
    const FigureValue *value = row.cell(cell);
    // A link back whose robots.txt could not be read was still read off its page.
    return value && value->hasText &&
           (!value->failure.failed() || value->failure.kind == FailureKind::RobotsUnreadable);
}

bool passesWeight(const AuditRowRecord &row) {
    const FigureValue *back = row.cell(FigureId::RowLinkBack);
    return row.linksBack && back && back->noWeight == 0;
}

} // namespace

AuditComparison::AuditComparison(RunRecord previous)
    : previous_(std::move(previous)) {
    // Hostless rows are skipped, and a repeated host keeps its first row; previousRow returns
    // pointers into previous_ at these indices.
    for (std::size_t i = 0; i < previous_.rows.size(); ++i) {
        const QString host = hostOf(previous_.rows[i]);
        if (!host.isEmpty() && !byHost_.contains(host))
            byHost_.insert(host, static_cast<int>(i));
    }
}

const AuditRowRecord *AuditComparison::previousRow(const AuditRowRecord &row) const {
    const auto found = byHost_.constFind(hostOf(row));
    return found == byHost_.constEnd() ? nullptr
                                       : &previous_.rows[static_cast<std::size_t>(*found)];
}

CellChange AuditComparison::cellChange(const AuditRowRecord &row, FigureId cell) const {
    // An empty index reports no change for any cell, and a previous audit with no hosted rows
    // gives an empty index.
    if (!hasPrevious())
        return {};
    const AuditRowRecord *before = previousRow(row);
    if (cell == FigureId::RowHost)
        return before ? CellChange{} : CellChange{CellChange::New, QStringLiteral("新增")};
    if (!before)
        return {};
    // Both sides must have arrived, so a failed reading on either run never shows as a loss.
    if (cell == FigureId::RowLinkBack && arrived(row, cell) && arrived(*before, cell)) {
        if (before->linksBack && !row.linksBack)
            return {CellChange::Lost, QStringLiteral("上次为 有")};
        if (passesWeight(*before) && row.linksBack && !passesWeight(row))
            return {CellChange::Lost, QStringLiteral("上次传递权重，这次不传递")};
    }
    if (cell == FigureId::RowPageRank && row.pageRank && before->pageRank &&
        *row.pageRank != *before->pageRank)
        return {CellChange::Changed, QStringLiteral("上次 %1").arg(*before->pageRank)};
    return {};
}

QStringList partnersGone(const RunRecord &before, const RunRecord &now) {
    QSet<QString> present;
    present.reserve(static_cast<qsizetype>(now.rows.size()));
    for (const AuditRowRecord &row : now.rows)
        present.insert(hostOf(row));
    QStringList hosts;
    for (const AuditRowRecord &row : before.rows)
        if (const QString host = hostOf(row); !host.isEmpty() && !present.contains(host))
            hosts << row.cell(FigureId::RowHost)->text;
    return hosts;
}

QStringList AuditComparison::gone(const RunRecord &now) const {
    return partnersGone(previous_, now);
}

} // namespace tolvera
