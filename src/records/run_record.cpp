/*
 * Folds the deliveries of a run's workers into its RunRecord. Run-wide figures go into figures,
 * audit-row figures into rows grown on demand, shares into progress, and Over into the end state.
 * take merges one outcome into a FigureValue: an outcome with text replaces everything, while one
 * without text only adds a cause, an address or no-weight bits. Derived values are updated as
 * their sources change: a row's page rank, link count and link-back flag, the run's count of
 * weightless link backs, and the valid-output figure.
 */
#include "records/run_record.h"

#include "fetch/text.h"
#include "linkaudit/audit_numbers.h"

#include <algorithm>

namespace tolvera {

namespace {

// A figure's value as a number: only a text its query delivered as a value; a
// failure text ("0" for a failed count included) has none.
std::optional<double> numberOf(const QString &text, const Failure &failure) {
    // A failed figure has no number even when its text parses, such as a failed count delivered as
    // "0".
    if (failure.failed())
        return std::nullopt;
    return decimalNumber(text);
}

void take(FigureValue &value, const Outcome &outcome, const QDateTime &now) {
    if (const QString *text = outcome.text()) {
        value.text = *text;
        value.hasText = true;
        value.number = numberOf(*text, outcome.failure);
        value.failure = outcome.failure;
        value.address = outcome.address;
        value.noWeight = outcome.noWeight;
    } else {
        // A cause alone, or a link back's later reasons: the text stays.
        if (outcome.failure.failed())
            value.failure = outcome.failure;
        if (!outcome.address.isEmpty())
            value.address = outcome.address;
        // noWeight is combined bitwise, so later reasons add to earlier ones rather than replacing
        // them.
        value.noWeight |= outcome.noWeight;
    }
    // A picture is kept from any outcome that carries one, whichever branch ran above.
    if (const Picture *picture = std::get_if<Picture>(&outcome.answer))
        value.picture = *picture;
    value.arrived = now;
}

// Rows may arrive out of order: row 5 arriving first grows rows to six, leaving the earlier ones
// empty.
AuditRowRecord &rowAt(RunRecord &record, int row) {
    if (record.rows.size() <= static_cast<std::size_t>(row))
        record.rows.resize(static_cast<std::size_t>(row) + 1);
    return record.rows[static_cast<std::size_t>(row)];
}

// A row counts as weightless only when it links back and its link-back cell carries a no-weight
// reason.
bool passesNoWeight(const AuditRowRecord &row) {
    const auto back = row.cells.find(FigureId::RowLinkBack);
    return row.linksBack && back != row.cells.end() && back->second.noWeight != 0;
}

void takeCell(AuditRowRecord &row, FigureId id, const Outcome &outcome, const QDateTime &now) {
    FigureValue &cell = row.cells[id];
    take(cell, outcome, now);
    if (!outcome.text())
        return;
    // Derived fields follow each text outcome, and a failed one resets the number to nullopt.
    if (id == FigureId::RowPageRank)
        row.pageRank = outcome.failure.failed() ? std::nullopt : wholeNumber(cell.text);
    else if (id == FigureId::RowLinkCount)
        row.linkCount = outcome.failure.failed() ? std::nullopt : wholeNumber(cell.text);
    else if (id == FigureId::RowLinkBack)
        row.linksBack = cell.text.trimmed() == QStringLiteral("有");
}

} // namespace

const FigureValue *AuditRowRecord::cell(FigureId id) const {
    const auto found = cells.find(id);
    return found == cells.end() ? nullptr : &found->second;
}

QString shownCellText(const AuditRowRecord &row, FigureId cell) {
    const FigureValue *value = row.cell(cell);
    // A cell that is missing or has no text shows as kWaiting.
    return value && value->hasText ? trimControls(value->text) : kWaiting;
}

const FigureValue *RunRecord::figure(FigureId id) const {
    const auto found = figures.find(id);
    return found == figures.end() ? nullptr : &found->second;
}

RunRecord startRecord(RunKind kind, const QString &site, const QString &keyword,
                      const QDateTime &now) {
    RunRecord record;
    record.kind = kind;
    record.site = site;
    record.keyword = keyword;
    record.started = now;
    return record;
}

void endRecord(RunRecord &record, RunEnd how, const QDateTime &now) {
    // The first end wins: a stopped or superseded run is never rewritten as ended.
    if (record.end != RunEnd::Running)
        return;
    record.end = how;
    record.ended = now;
}

namespace {

// Label10 is worked out, not delivered: kept beside the figures it comes from, so
// that whoever reads the record (the history, an export) finds it with them.
void keepValidOutput(RunRecord &record, const QDateTime &now) {
    const std::optional<double> valid = validOutputOf(record);
    if (!valid) {
        // Erased when it cannot be worked out, so no earlier value stays beside changed inputs.
        record.figures.erase(FigureId::ValidOutput);
        return;
    }
    FigureValue &value = record.figures[FigureId::ValidOutput];
    value.text = numberText(*valid);
    value.hasText = true;
    value.number = *valid;
    value.arrived = now;
}

} // namespace

void recordDelivery(RunRecord &record, const Delivery &delivery, const QDateTime &now) {
    switch (delivery.kind) {
    case DeliveryKind::Figure:
        if (delivery.row >= 0) {
            // Counted as each row changes: a scan of every row per link back would make
            // a large audit quadratic.
            AuditRowRecord &row = rowAt(record, delivery.row);
            const bool wasWeightless = passesNoWeight(row);
            takeCell(row, delivery.figure, delivery.outcome, now);
            // The count moves by -1, 0 or +1: the row's weightless state after the change minus
            // its state before.
            record.weightlessLinkBacks += int(passesNoWeight(row)) - int(wasWeightless);
        } else {
            take(record.figures[delivery.figure], delivery.outcome, now);
            if (delivery.figure == FigureId::AveragePageRank ||
                delivery.figure == FigureId::OwnPageRank)
                keepValidOutput(record, now);
        }
        return;
    case DeliveryKind::WholeRow: {
        AuditRowRecord &row = rowAt(record, delivery.row);
        // A whole-row outcome fills only the audit-row cells still absent, skipping the host and
        // the no-weight reason; cells already delivered keep their values.
        for (int i = 0; i < kFigureIdCount; ++i) {
            const auto id = static_cast<FigureId>(i);
            if (figureInfo(id).scope == FigureScope::AuditRow && id != FigureId::RowHost &&
                id != FigureId::RowNoWeightReason && !row.cells.count(id))
                take(row.cells[id], delivery.outcome, now);
        }
        return;
    }
    case DeliveryKind::Share:
        record.progress += delivery.share;
        break;
    case DeliveryKind::Bar:
        // A bar reports a level, so progress never goes down.
        record.progress = std::max(record.progress, delivery.share);
        break;
    case DeliveryKind::Over:
        record.workersEnded = true;
        endRecord(record, RunEnd::Ended, now); // a stopped run stays stopped
        return;
    }
    // Both Share and Bar end the run once progress reaches 100.
    if (record.progress >= 100)
        endRecord(record, RunEnd::Ended, now);
}

std::optional<double> validOutputOf(const RunRecord &audit) {
    const FigureValue *own = audit.figure(FigureId::OwnPageRank);
    const FigureValue *average = audit.figure(FigureId::AveragePageRank);
    const auto links = static_cast<double>(audit.rows.size());
    // With no rows, links is zero and no value is given, so there is no division by zero.
    if (!own || !average || !own->number || !average->number || links == 0)
        return std::nullopt;
    // Example: own PR 4 and average 2.5 over 3 rows give (4 + 2.5) / 3 = 2.1666…, which is then
    // passed to roundTo2.
    return roundTo2((*own->number + *average->number) / links);
}

} // namespace tolvera
