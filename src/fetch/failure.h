#pragma once

#include <QString>

namespace tolvera {

// Why a query delivered its failure text ("0", "没有找到~!", "can not get", no
// picture ...) instead of a value cut from a page. The texts themselves stay what
// they always were; this says what lies behind them.
enum class FailureKind {
    None, // the text is what the page gave: a real value, a real zero included
    // The page never arrived whole:
    Refused,        // nothing accepted the connection
    TimedOut,       // connecting or answering took longer than the limits
    HostNotFound,   // the name does not resolve
    BodyTooLarge,   // the answer passed the body cap
    ConnectionLost, // the connection broke before the answer was whole
    BadAddress,     // an address that cannot be asked over http
    NetworkError,   // any other transfer failure; the detail holds libcurl's words
    UnsafeRedirect, // a public site's redirect to a loopback or private address, refused
    Undecodable,    // it came in a character set the decoder does not know
    // The page arrived:
    HttpStatus,   // with an error status (or a redirect where none is followed), no value in it
    NoMatch,      // with no value in it: a real zero, or a page that blocked the query
    PatternError, // the pattern object failed on it
    NotAPicture,  // the thumbnail's body is no whole JPEG
    // Nothing was asked:
    LocalShortage, // this machine ran out of descriptors, threads or memory
    NotStarted,    // the run was stopped before this worker's turn came
    InternalError, // a fault of the program's own ended the query
    // Of a link back, whose text stands:
    RobotsUnreadable, // the linking site's robots.txt answered 5xx or could not be reached
};

struct Failure {
    FailureKind kind = FailureKind::None;
    long status = 0; // the HTTP status, for HttpStatus (and the one behind RobotsUnreadable)
    QString detail;  // libcurl's words, for NetworkError; for RobotsUnreadable, its cause's

    Failure() = default;
    Failure(FailureKind kind_, long status_ = 0, QString detail_ = {}) // NOLINT: {kind} reads well
        : kind(kind_)
        , status(status_)
        , detail(std::move(detail_)) {}

    bool failed() const { return kind != FailureKind::None; }
};

struct HttpResponse;

// Why a request brought no page: its transfer error, or the redirect it may not follow.
Failure transferFailure(const HttpResponse &response);

// What the lack of a value on a page that arrived means: an error status if it
// came with one, else no match.
Failure missingValue(long status);

// Why a link back may pass no weight after all: its site's robots.txt answered with
// a server error or never came (`cause`), and while that lasts the engines take the
// whole site as shut to them.
Failure robotsUnreadable(const Failure &cause);

// How far a failure says the figure is wrong. A page that arrived without the
// value may be a real zero, and a link back whose robots.txt could not be read may
// yet pass weight, so both are only doubtful; everything else is certain.
enum class FailureWeight { None, Doubtful, Certain };
FailureWeight weightOf(const Failure &failure);

// A kind's stable name ("timed_out"), for what is stored or handed to other
// programs: names, not the enum's numbers, so that a kind added in the middle never
// turns the failures already stored into others. A name this program does not know
// (written by a later one) is a failure all the same: InternalError.
const char *failureName(FailureKind kind);
FailureKind failureNamed(const QString &name);

// The cause in the user's words, for a tooltip or an exported file; empty for None.
QString describeFailure(const Failure &failure);

} // namespace tolvera
