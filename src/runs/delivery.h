#pragma once

#include "fetch/finding.h"
#include "platform/jpeg_decoder.h"

#include <QString>
#include <variant>

namespace tolvera {

// What one query of a worker found: a text, a picture, or nothing to show.
using Answer = std::variant<std::monostate, QString, Picture>;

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

// One hand-over from a worker to the window's thread: an answer for a target, or
// a progress share (target empty), or a bar's new value (target the bar). An
// outcome without an answer carries marks only: why the thumbnail is missing, or a
// link back's reasons found after its text.
struct Delivery {
    RunTicket run;
    QString target;  // the control's name, e.g. "TXTBD1", "StringGrid1"
    int row = -1;    // for a grid cell: its row (0 is the first link)
    int column = -1; // and its column
    Outcome outcome;
    int share = 0;
};

} // namespace tolvera
