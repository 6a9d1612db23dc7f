#pragma once

#include "fetch/finding.h"
#include "platform/jpeg_decoder.h"
#include "records/figure_id.h"

#include <QString>
#include <variant>

namespace tolvera {

// A linked site's home page as the audit counts it: its number of links as the
// grid shows it, and whether one of them points back to the audited site.
struct LinkCount {
    QString links;
    bool linksBack = false;
};

// What one query of a worker found: a text, a picture, a link count, or nothing
// to show.
using Answer = std::variant<std::monostate, QString, Picture, LinkCount>;

// One step's answer with what the window marks it by: why it is a failure text
// (or no picture), the address it was asked at, and for a link back why it passes
// no weight (NoWeightReason bits of the audit).
struct Outcome {
    Answer answer;
    Failure failure;
    QString address;
    unsigned noWeight = 0;

    Outcome() = default;
    Outcome(Answer a) // NOLINT: a plain answer is an outcome without marks
        : answer(std::move(a)) {}
    Outcome(QString text) // NOLINT
        : answer(std::move(text)) {}
    Outcome(Finding found) // NOLINT
        : answer(std::move(found.text))
        , failure(std::move(found.failure))
        , address(std::move(found.address)) {}

    const QString *text() const { return std::get_if<QString>(&answer); }
};

// The kinds of run whose workers deliver to the window. A newer run of a kind
// supersedes the older ones of that kind only.
enum class RunKind { Site, Keyword, Audit };
inline constexpr int kRunKinds = 3;

// Which run started a worker: its kind and its serial number among runs of that kind.
struct RunTicket {
    RunKind kind = RunKind::Site;
    unsigned serial = 0;
};

// One hand-over from a worker to the window's thread. Workers name figures, never
// controls: the window decides where a figure shows.
enum class DeliveryKind {
    Figure,   // an outcome for `figure` (an audit row's cell when `row` >= 0)
    WholeRow, // a cause for every figure of audit row `row` still waiting for one
    Share,    // a progress share of the overview's bar
    Bar,      // the audit bar's new value
    Over,     // every worker of the run has ended
};

// An outcome without an answer carries marks only: why the thumbnail is missing,
// or a link back's reasons found after its text.
struct Delivery {
    RunTicket run;
    DeliveryKind kind = DeliveryKind::Share;
    FigureId figure = FigureId::None;
    int row = -1; // an audit row: 0 is the first link
    Outcome outcome;
    int share = 0; // a Share's share, a Bar's value

    static Delivery of(RunTicket run, FigureId figure, Outcome outcome) {
        return {run, DeliveryKind::Figure, figure, -1, std::move(outcome), 0};
    }
    static Delivery cell(RunTicket run, int row, FigureId figure, Outcome outcome) {
        return {run, DeliveryKind::Figure, figure, row, std::move(outcome), 0};
    }
    static Delivery wholeRow(RunTicket run, int row, Outcome cause) {
        return {run, DeliveryKind::WholeRow, FigureId::None, row, std::move(cause), 0};
    }
    static Delivery shareOf(RunTicket run, int share) {
        return {run, DeliveryKind::Share, FigureId::None, -1, {}, share};
    }
    static Delivery bar(RunTicket run, int value) {
        return {run, DeliveryKind::Bar, FigureId::None, -1, {}, value};
    }
    static Delivery over(RunTicket run) {
        return {run, DeliveryKind::Over, FigureId::None, -1, {}, 0};
    }
};

} // namespace tolvera
