#include "linkaudit/audit_run.h"

#include "fetch/gethtml.h"
#include "fetch/text.h"
#include "linkaudit/audit_numbers.h"
#include "linkaudit/harvest.h"
#include "linkaudit/link_weight.h"
#include "linkaudit/robots_rules.h"
#include "queries/count_queries.h"
#include "queries/getkz.h"
#include "queries/getters.h"
#include "runs/channel_sink.h"
#include "runs/worker_threads.h"

#include <algorithm>

namespace tolvera {

namespace {

const QString kLinksBack = QStringLiteral("有");
const QString kNoLinkBack = QStringLiteral("无");

template <CountQuery row> Outcome count(const WorkerInput &in) {
    return countFinding(row, in.site);
}
Outcome pageRank(const WorkerInput &in) {
    return prFinding(in.site);
}
Outcome snapshotDate(const WorkerInput &in) {
    return kzFinding(in.site);
}
Outcome linkCount(const WorkerInput &in) {
    LinkBackFinding back = linkBackFinding(in.site, in.keyword);
    Outcome outcome(std::move(back.found));
    outcome.answer = std::move(back.count);
    outcome.noWeight = back.noWeight;
    return outcome;
}
Outcome robotsRules(const WorkerInput &in) {
    return robotsFinding(in.site);
}

// Whether a robots.txt that never came leaves the engines in doubt: it could not be
// reached. Redirects without end count as no file, as the engines may take them; a
// body over our cap, a redirect we refuse for the user's safety or a shortage of
// this machine say nothing of what the engines see.
bool unreachable(const FetchedFile &file) {
    if (file.status >= 300 && file.status < 400)
        return false;
    switch (file.failure.kind) {
    case FailureKind::Refused:
    case FailureKind::TimedOut:
    case FailureKind::HostNotFound:
    case FailureKind::ConnectionLost:
    case FailureKind::NetworkError:
        return true;
    default:
        return false;
    }
}

// A page with plain http links that the harvest left out (its own, the portals')
// counts 0 links for real; one without any may be a page that blocked the question.
bool linksElsewhere(const QString &page) {
    for (const char *start : {"href=http://", "href=\"http://", "href='http://"})
        if (page.contains(QLatin1String(start)))
            return true;
    return false;
}

using F = FigureId;

} // namespace

QString getlzs(const QString &host, const QString &auditedAddress) {
    return linkBackFinding(host, auditedAddress).found.text;
}

LinkBackFinding linkBackFinding(const QString &host, const QString &auditedAddress) {
    LinkBackFinding back;
    back.found.address = homePageAddress(host);
    try {
        const FetchedPage page = fetchHomePage(host);
        LinkTable linked;
        const QString count = harvestPage(linked, page.text, ownAddress(host));
        const int row = linked.findHttp(trimControls(auditedAddress));
        back.count = {count, row >= 0};
        back.found.text = count + QLatin1Char('/') + (row >= 0 ? kLinksBack : kNoLinkBack);
        if (page.failure.failed() || page.status >= 400)
            back.found.failure = page.missing(); // no page, or an error page
        else if (count == QLatin1String("0") && !linksElsewhere(page.text))
            back.found.failure = {FailureKind::NoMatch}; // perhaps a page that blocked us
        if (row >= 0) {
            if (linked.row(row).nofollow)
                back.noWeight |= kNofollowLink;
            if (metaRobotsNofollow(page.text))
                back.noWeight |= kNofollowPage;
        }
    } catch (...) {
        back.count = {QStringLiteral("0"), false};
        back.found.text = back.count.links + QLatin1Char('/') + kNoLinkBack;
        back.found.failure = {FailureKind::PatternError};
        back.noWeight = 0;
    }
    return back;
}

Outcome robotsFinding(const QString &host) {
    const FetchedFile file = fetchFile(homePageAddress(host) + QStringLiteral("/robots.txt"));
    Outcome outcome;
    if (file.failure.failed()) {
        if (unreachable(file))
            outcome.failure = robotsUnreadable(file.failure);
    } else if (file.status >= 500 && file.status < 600) {
        outcome.failure = robotsUnreadable(missingValue(file.status));
    } else if (file.status >= 200 && file.status < 300 && robotsFileForbidsSite(file.body)) {
        outcome.noWeight = kRobotsForbid;
    }
    return outcome;
}

unsigned robotsNoWeight(const QString &host) {
    return robotsFinding(host).noWeight;
}

QStringList noWeightTexts(unsigned reasons) {
    QStringList texts;
    if (reasons & kNofollowLink)
        texts << QStringLiteral("对方链接带 nofollow，不传递权重");
    if (reasons & kNofollowPage)
        texts << QStringLiteral("对方页面声明 nofollow");
    if (reasons & kRobotsForbid)
        texts << QStringLiteral("对方 robots.txt 禁止抓取");
    return texts;
}

const WorkerRow &linkRowWorker() {
    static const WorkerRow row = {"Tthread20",
                                  StopTest::BeforeEachStep,
                                  {{F::RowGoogleCount, count<CQ_GOOGLE_SITE>},
                                   {F::RowPageRank, pageRank},
                                   {F::RowBaiduCount, count<CQ_BAIDU_SITE>},
                                   {F::RowBaiduSnapshot, snapshotDate},
                                   {F::RowLinkCount, linkCount}},
                                  0,
                                  // Once per linked host, after the bar has moved on.
                                  {{F::RowNoWeightReason, robotsRules}}};
    return row;
}

const std::vector<WorkerRow> &ownSiteWorkers() {
    constexpr StopTest kStop = StopTest::AtStart;
    static const std::vector<WorkerRow> rows = {
        {"Tthread21", kStop, {{F::OwnGoogleSite, count<CQ_GOOGLE_SITE>}}, 0},
        {"Tthread22", kStop, {{F::OwnGoogleLinks, count<CQ_GOOGLE_LINK>}}, 0},
        {"Tthread23", kStop, {{F::OwnPageRank, pageRank}}, 0},
        {"Tthread24", kStop, {{F::OwnBaiduSite, count<CQ_BAIDU_SITE>}}, 0},
        {"Tthread25", kStop, {{F::OwnBaiduDomain, count<CQ_BAIDU_DOMAIN>}}, 0},
        {"Tthread26", kStop, {{F::OwnSnapshot, snapshotDate}}, 0},
    };
    return rows;
}

AuditRowSink::AuditRowSink(std::shared_ptr<DeliveryChannel> channel,
                           std::shared_ptr<const StopFlag> stop, std::shared_ptr<AuditTally> tally,
                           std::shared_ptr<RunWatch> watch, RunTicket run, int row, int links,
                           WorkerGate::Slot slot)
    : channel_(std::move(channel))
    , stop_(std::move(stop))
    , tally_(std::move(tally))
    , watch_(std::move(watch))
    , run_(run)
    , row_(row)
    , links_(links)
    , slot_(std::move(slot)) {}

void AuditRowSink::notRun(const Failure &why) {
    Outcome cause;
    cause.failure = why;
    channel_->post(Delivery::wholeRow(run_, row_, std::move(cause)));
    finish(0);
}

void AuditRowSink::postCell(FigureId cell, Outcome outcome) {
    channel_->post(Delivery::cell(run_, row_, cell, std::move(outcome)));
}

void AuditRowSink::deliver(const WorkerStep &step, Outcome outcome) {
    switch (step.figure) {
    case F::RowNoWeightReason:
        // Only a link back can pass weight, so only a link back can fail to: the
        // reasons go to the link-back cell. A doubt from robots.txt never covers a
        // failure of the page the link back was read from, nor a link back already
        // known to pass no weight.
        if (linksBack_ && (outcome.noWeight != 0 || (outcome.failure.failed() && !linkBackMarked_)))
            postCell(F::RowLinkBack, std::move(outcome));
        return;
    case F::RowLinkCount:
        takeLinkCount(outcome);
        return;
    case F::RowPageRank:
        pageRank_ = outcome.text() ? wholeNumber(*outcome.text()) : std::nullopt;
        break;
    default:
        break;
    }
    postCell(step.figure, std::move(outcome));
}

void AuditRowSink::takeLinkCount(const Outcome &found) {
    const auto *counted = std::get_if<LinkCount>(&found.answer);
    const QString count = counted ? counted->links : QString();
    const QString mark = counted ? (counted->linksBack ? kLinksBack : kNoLinkBack) : QString();
    // Both cells come from the one page: both carry its failure and its address.
    const auto cell = [&found](const QString &shown) {
        Outcome outcome(shown);
        outcome.failure = found.failure;
        outcome.address = found.address;
        return outcome;
    };
    linksBack_ = counted && counted->linksBack;
    linkBackMarked_ = found.failure.failed() || found.noWeight != 0;
    postCell(F::RowLinkCount, cell(count));
    Outcome markCell = cell(mark);
    markCell.noWeight = linksBack_ ? found.noWeight : 0;
    postCell(F::RowLinkBack, std::move(markCell));

    // Both read before anything else: a row whose PageRank is a failure text passes
    // on no weight and is not counted as a link back, whatever its mark says.
    const std::optional<qint64> n = wholeNumber(count);
    if (!pageRank_ || !n)
        return;
    if (*n == 0 || !linksBack_) {
        // A weight of 0 from a failed link count carries the count's cause.
        Outcome zero = cell(QStringLiteral("0"));
        zero.address.clear();
        postCell(F::RowWeight, std::move(zero));
    } else if (*n > 0) {
        const double weight = roundTo2(static_cast<double>(*pageRank_) / static_cast<double>(*n));
        postCell(F::RowWeight, numberText(weight));
        const std::lock_guard guard(tally_->linkLock);
        tally_->linkWeightSum += weight;
    }
    if (linksBack_) {
        const std::lock_guard guard(tally_->linkLock);
        ++tally_->linkBackCount;
    }
}

void AuditRowSink::finish(int) {
    // Posted under the lock: summaries reach the window in the order they were made,
    // so the last one standing is the one with every row in it.
    const std::lock_guard guard(tally_->linkLock);
    const int done = ++tally_->linkDone;
    const double average = roundTo2(tally_->linkWeightSum / links_);
    channel_->post(Delivery::of(run_, F::AveragePageRank, numberText(average)));
    channel_->post(Delivery::of(run_, F::LinkBacks, QString::number(tally_->linkBackCount)));
    const int percent = std::min(100, static_cast<int>(static_cast<double>(done) / links_ * 100.0));
    channel_->post(Delivery::bar(run_, percent));
}

QStringList recordHarvest(RunBook &runs, RunTicket audit, const LinkTable &harvest,
                          const QDateTime &now) {
    QStringList hosts;
    for (int row = 0; row < harvest.count(); ++row) {
        const LinkRow &link = harvest.row(row);
        hosts << trimControls(link.text(LF_HTTP));
        if (!runs.take(Delivery::cell(audit, row, F::RowHost, hosts.back()), now))
            return hosts; // a newer audit has begun: nothing of this one is kept
        runs.record(RunKind::Audit).rows[static_cast<std::size_t>(row)].ourLinksNofollow =
            link.nofollow;
    }
    runs.take(Delivery::of(audit, F::AuditLinks, QString::number(harvest.count())), now);
    return hosts;
}

namespace {

// Starts one row's worker once the gate has let it in. False when the gate closed
// while a thread was being waited for: the row has not run.
bool startRow(const WorkerInput &input, const std::shared_ptr<AuditRowSink> &sink,
              WorkerGate &gate) {
    while (!startWorker(linkRowWorker(), input, sink)) {
        // No thread now: another row's end frees one. With no other row running
        // there is nothing to wait for, and the shortage is this machine's.
        const int held = gate.held();
        if (held <= 1) {
            sink->notRun({FailureKind::LocalShortage});
            return true;
        }
        if (!gate.waitForFewerThan(held))
            return false;
    }
    return true;
}

void runAuditStarter(const QStringList &hosts, const QString &auditedAddress,
                     const std::shared_ptr<DeliveryChannel> &channel,
                     const std::shared_ptr<const StopFlag> &linkStop, RunTicket run,
                     const std::shared_ptr<WorkerGate> &gate) {
    // Held while rows are still being started: the run is not over before then.
    const auto watch = std::make_shared<RunWatch>(channel, run);
    startWorkers(ownSiteWorkers(), {auditedAddress, QString()}, channel, linkStop, run, watch);
    auto tally = std::make_shared<AuditTally>();
    const int links = static_cast<int>(hosts.size());
    int row = 0;
    for (; row < links; ++row) {
        std::optional<WorkerGate::Slot> slot = gate->enter();
        if (!slot)
            break;
        auto sink = std::make_shared<AuditRowSink>(channel, linkStop, tally, watch, run, row, links,
                                                   std::move(*slot));
        if (!startRow({hosts[row], auditedAddress}, sink, *gate))
            break;
    }
    for (; row < links; ++row)
        AuditRowSink(channel, linkStop, tally, watch, run, row, links)
            .notRun({FailureKind::NotStarted});
}

} // namespace

void startAudit(const QStringList &hosts, const QString &auditedAddress,
                const std::shared_ptr<DeliveryChannel> &channel,
                const std::shared_ptr<const StopFlag> &linkStop, RunTicket run,
                const std::shared_ptr<WorkerGate> &gate) {
    // One thread starts the workers, in grid order: creating hundreds of threads on
    // the caller's (the window's) thread would hold it up for tens of milliseconds,
    // and waiting for the gate would hold it up for good.
    const bool started = startThread([hosts, auditedAddress, channel, linkStop, run, gate] {
        runAuditStarter(hosts, auditedAddress, channel, linkStop, run, gate);
    });
    if (!started) {
        // Not even the starter: every figure of the audit is this machine's shortage.
        gate->close();
        const auto watch = std::make_shared<RunWatch>(channel, run);
        startWorkers(ownSiteWorkers(), {auditedAddress, QString()}, channel, linkStop, run, watch);
        auto tally = std::make_shared<AuditTally>();
        const int links = static_cast<int>(hosts.size());
        for (int row = 0; row < links; ++row)
            AuditRowSink(channel, linkStop, tally, watch, run, row, links)
                .notRun({FailureKind::LocalShortage});
    }
}

} // namespace tolvera
