#pragma once

#include "runs/delivery.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace tolvera {

// One figure as a run received it: its text exactly as its query delivers it, why
// that text is no value when it is none, the address it was asked at, and when it
// came. A figure that came without a text (the thumbnail, a cause alone) keeps the
// text it had.
struct FigureValue {
    QString text;
    bool hasText = false; // a text has come (a cause alone brings none)
    Failure failure;
    QString address;
    unsigned noWeight = 0;          // an audit link back's NoWeightReason bits
    std::optional<double> number;   // the text's value where it is a number
    std::optional<Picture> picture; // the thumbnail, when one came
    QDateTime arrived;
};

// How a run ended, as far as its record knows.
enum class RunEnd { Running, Ended, Stopped, Superseded };

// One row of the friend-link audit: its cells by figure id, and the numbers the
// audit computes with as values, not texts read back.
struct AuditRowRecord {
    std::map<FigureId, FigureValue> cells;
    std::optional<qint64> pageRank;
    std::optional<qint64> linkCount;
    bool linksBack = false;
    bool ourLinksNofollow = false; // every link of the audited page to the host says so

    const FigureValue *cell(FigureId id) const;
};

// An audit row's cells, in the grid's order after 序号.
inline constexpr FigureId kAuditRowCells[] = {FigureId::RowHost,          FigureId::RowGoogleCount,
                                              FigureId::RowPageRank,      FigureId::RowBaiduCount,
                                              FigureId::RowBaiduSnapshot, FigureId::RowLinkCount,
                                              FigureId::RowLinkBack,      FigureId::RowWeight};

// Why a host's row says the audited site's own links to it pass no weight.
inline const QString kOurLinksNofollow =
    QStringLiteral("本站指向该网站的链接都带 nofollow，不传递权重");

// What an audit row's cell shows before its figure comes.
inline const QString kWaiting = QStringLiteral("...");

// The text an audit row's cell shows: its figure's text trimmed of blanks and
// control characters, or kWaiting while no text has come.
QString shownCellText(const AuditRowRecord &row, FigureId cell);

// Everything one run of the site overview, the keyword ranking or the friend-link
// audit found: its input, its times, how it ended and every figure, kept as data
// that a window, an export or a command line reads alike.
struct RunRecord {
    RunKind kind = RunKind::Site;
    QString site;    // as typed, trimmed
    QString keyword; // the keyword ranking's
    QDateTime started;
    QDateTime ended;
    RunEnd end = RunEnd::Running;
    std::map<FigureId, FigureValue> figures;
    std::vector<AuditRowRecord> rows;
    int progress = 0;            // the run's own shares, or the audit bar's value
    int weightlessLinkBacks = 0; // rows whose link back passes no weight, kept as they come
    bool workersEnded = false;   // every worker of the run has ended: nothing more will come

    const FigureValue *figure(FigureId id) const;
};

// A new record of a run that starts now.
RunRecord startRecord(RunKind kind, const QString &site, const QString &keyword,
                      const QDateTime &now);

// Takes one delivery of the run into its record, `now` being its arrival; the run
// has ended once its progress reaches 100.
void recordDelivery(RunRecord &record, const Delivery &delivery, const QDateTime &now);

// A run that is still running was stopped or superseded now; an ended one stays so.
void endRecord(RunRecord &record, RunEnd how, const QDateTime &now);

// The audit's valid output PageRank, worked out from its record rather than
// delivered: own PageRank plus the average passed, over the links; nothing while
// either is no number.
std::optional<double> validOutputOf(const RunRecord &audit);

} // namespace tolvera
