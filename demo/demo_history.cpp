/*
 * Writes a synthetic history into a new store, one RunRecord at a time, from 90 days ago up to
 * yesterday. run() fills the fields common to every record, and siteRun, keywordRun and auditRun
 * add figures built with figure() or failed(). Most values come from the simulated web's counts,
 * ranks and PageRanks, scaled by how many days back they lie. seedDemoHistory deletes the old
 * store files first, then records the runs oldest first.
 */
#include "demo_history.h"

#include "demo_data.h"
#include "history/history_store.h"
#include "linkaudit/audit_numbers.h"
#include "linkaudit/audit_run.h"
#include "queries/count_queries.h"
#include "rank_services.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace demo {

namespace {

using tolvera::FigureId;
using tolvera::FigureValue;
using tolvera::RunKind;
using tolvera::RunRecord;

constexpr int kDays = 90;
constexpr int kFailedDay = 17;       // days ago: Baidu did not answer
constexpr int kAuditEvery = 7;       // days between audits
constexpr long kYesterdayGap = 1204; // today's Baidu count over yesterday's

// A numeric value is set only when the text parses as a double. "1204" gets 1204, while an address
// or a title stays text only.
FigureValue figure(const QString &text, const QString &address = {}) {
    FigureValue value;
    value.text = text;
    value.hasText = true;
    bool whole = false;
    const double number = text.toDouble(&whole);
    if (whole)
        value.number = number;
    value.address = address;
    return value;
}

FigureValue failed(const QString &text, tolvera::FailureKind why, const QString &address) {
    FigureValue value = figure(text, address);
    // The reset is needed because figure() would have parsed "0" into a number.
    value.number.reset(); // a failed figure has no value
    value.failure = {why};
    return value;
}

// The kind comes from the suffix of the row's name, tested in order. Any name without these
// suffixes counts as a site count.
fakeweb::CountKind countKind(tolvera::CountQuery row) {
    const QString name = QString::fromLatin1(tolvera::countRow(row).name);
    if (name.endsWith("_DAY"))
        return fakeweb::CountKind::Day;
    if (name.endsWith("_WEEK"))
        return fakeweb::CountKind::Week;
    if (name.endsWith("_MONTH"))
        return fakeweb::CountKind::Month;
    if (name.endsWith("_YEAR"))
        return fakeweb::CountKind::Year;
    if (name.endsWith("_LINK") || name.endsWith("_DOMAIN"))
        return fakeweb::CountKind::Link;
    return fakeweb::CountKind::Site;
}

// The Baidu count `daysAgo` days before today's: a dip a month and a half ago, then
// the recovery; yesterday a little under today.
long baiduCount(long today, int daysAgo) {
    // On day 1 the dip is about 0 and growth 0.998, which the division cancels, so the count is
    // today - 1204. On day 45 the dip is 0.3 and growth 0.91, so the count is about 0.638 × (today
    // - 1204).
    const double dip = std::exp(-std::pow((daysAgo - 45) / 9.0, 2)) * 0.3;
    const double growth = 1.0 - daysAgo * 0.002;
    return std::lround((today - kYesterdayGap) * growth * (1.0 - dip) /
                       (1.0 - 0.002)); // day 1 lands on today - gap
}

RunRecord run(RunKind kind, const QString &site, const QString &keyword, int daysAgo) {
    RunRecord record;
    record.kind = kind;
    record.site = site;
    record.keyword = keyword;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Keyword and audit runs start 120 s after that day's site run, and each run lasts 3 s.
    record.started = now.addDays(-daysAgo).addSecs(kind == RunKind::Site ? 0 : 120);
    record.ended = record.started.addSecs(3);
    record.end = tolvera::RunEnd::Ended;
    record.progress = 100;
    record.workersEnded = true;
    return record;
}

RunRecord siteRun(const std::string &site, int daysAgo) {
    const QString domain = QString::fromStdString(site);
    RunRecord record = run(RunKind::Site, domain, {}, daysAgo);
    for (int i = 0; i < tolvera::kCountQueryCount; ++i) {
        const auto row = static_cast<tolvera::CountQuery>(i);
        const QString address = tolvera::countAddress(row, domain);
        const FigureId id = tolvera::figureOf(row);
        const tolvera::Endpoint engine = tolvera::countRow(row).endpoint;
        // Yahoo's sitemap and ChinaRank are stored as failed every day, ChinaRank as NoMatch and
        // the rest as an HTTP status.
        if (engine == tolvera::EP_YAHOO_SITEMAP || row == tolvera::CQ_CHINARANK) {
            // Closed, then as now.
            record.figures[id] =
                failed(row == tolvera::CQ_CHINARANK ? "0" : "0",
                       row == tolvera::CQ_CHINARANK ? tolvera::FailureKind::NoMatch
                                                    : tolvera::FailureKind::HttpStatus,
                       address);
            continue;
        }
        const long today = fakeweb::simulatedCount(engine, countKind(row), site);
        // The count shrinks by 0.1 % per day back and never goes below 1. With today at 5000, 90
        // days back gives 4550.
        long then = std::max(1L, std::lround(today * (1.0 - daysAgo * 0.001)));
        if (row == tolvera::CQ_BAIDU_SITE)
            then = baiduCount(today, daysAgo);
        // Day 17 stores Baidu's count as a timed-out failure instead of the curve's value.
        record.figures[id] = row == tolvera::CQ_BAIDU_SITE && daysAgo == kFailedDay
                                 ? failed("0", tolvera::FailureKind::TimedOut, address)
                                 : figure(QString::number(then), address);
    }
    record.figures[FigureId::Domain] = figure("http://" + domain);
    record.figures[FigureId::Title] = figure(QString::fromUtf8(fakeweb::kSimulatedHomeTitle));
    // The world rank worsens by 37 per day back, so day 90 sits 3330 above today's.
    record.figures[FigureId::WorldRank] =
        figure(QString::number(fakeweb::simulatedAlexaRank(site) + daysAgo * 37));
    record.figures[FigureId::PageRank] = figure(QString::number(fakeweb::simulatedPageRank(site)));
    FigureValue thumbnail;
    // The thumbnail holds a default Picture and no text.
    thumbnail.picture = tolvera::Picture{};
    record.figures[FigureId::Thumbnail] = thumbnail;
    return record;
}

RunRecord keywordRun(const std::string &site, int daysAgo) {
    RunRecord record = run(RunKind::Keyword, QString::fromStdString(site),
                           QString::fromUtf8(kSampleKeyword), daysAgo);
    // Climbing: Baidu from 45th to 9th, Google into the first hundred two months ago.
    const long baidu = std::lround(9 + (45.0 - 9) * (daysAgo - 1) / (kDays - 1));
    const long google = daysAgo > 60 ? 0 : std::lround(15 + (60.0 - 15) * (daysAgo - 1) / 59);
    record.figures[FigureId::BaiduPosition] = figure(QString::number(baidu));
    record.figures[FigureId::GooglePosition] = figure(QString::number(google));
    return record;
}

RunRecord auditRun(fakeweb::SimulatedWeb &web, const std::string &site, int daysAgo) {
    RunRecord record = run(RunKind::Audit, QString::fromStdString(site), {}, daysAgo);
    const std::vector<fakeweb::FriendSite> &friends = demoFriends();
    int links = 0;
    // The loop stops one short of the end, so each audit has five rows.
    for (std::size_t i = 0; i + 1 < friends.size(); ++i) { // the last friend arrived today
        const fakeweb::FriendSite &partner = friends[i];
        const std::string host = web.siteAddress(partner.name);
        tolvera::AuditRowRecord row;
        const int pr = fakeweb::simulatedPageRank(host);
        // Our own link plus the friend's other links. The weight is the PageRank over this count,
        // so a PageRank of 4 over 5 links gives 0.8.
        const int count = partner.otherLinks + 1;
        const auto cell = [&row](FigureId id, const QString &text) {
            row.cells[id] = figure(text);
        };
        cell(FigureId::RowHost, QString::fromStdString(host));
        cell(FigureId::RowGoogleCount, QString::number(fakeweb::simulatedCount(
                                           tolvera::EP_GOOGLE_HK, fakeweb::CountKind::Site, host)));
        cell(FigureId::RowPageRank, QString::number(pr));
        cell(FigureId::RowBaiduCount, QString::number(fakeweb::simulatedCount(
                                          tolvera::EP_BAIDU, fakeweb::CountKind::Site, host)));
        cell(FigureId::RowBaiduSnapshot,
             QString::fromStdString(fakeweb::simulatedSnapshotDate(host)));
        cell(FigureId::RowLinkCount, QString::number(count));
        cell(FigureId::RowLinkBack, QStringLiteral("有")); // every one linked back then
        // The ways their link backs passed no weight were the same as today's.
        const unsigned noWeight = noWeightOf(partner);
        row.cells[FigureId::RowLinkBack].noWeight = noWeight;
        // Counts the rows with at least one reason bit.
        record.weightlessLinkBacks += noWeight != 0 ? 1 : 0;
        row.ourLinksNofollow = !partner.ourLinkRel.empty();
        cell(FigureId::RowWeight,
             tolvera::numberText(tolvera::roundTo2(static_cast<double>(pr) / count)));
        row.pageRank = pr;
        row.linkCount = count;
        row.linksBack = true;
        record.rows.push_back(row);
        ++links;
    }
    // Both figures equal the row count, since every row links back.
    record.figures[FigureId::AuditLinks] = figure(QString::number(links));
    record.figures[FigureId::LinkBacks] = figure(QString::number(links));
    return record;
}

} // namespace

bool seedDemoHistory(const QString &file, fakeweb::SimulatedWeb &web) {
    // Removes the store along with its -wal and -shm files, so no earlier seeding survives.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix); // the demo's own store, made anew
    tolvera::HistoryStore store(file);
    if (!store.isOpen())
        return false;
    const std::string site = web.siteAddress(kSampleSite);
    // Days divisible by 7 also get an audit: days 84, 77, … 7, twelve in all. The first failed
    // write returns false, and the records already written stay in the store.
    for (int daysAgo = kDays; daysAgo >= 1; --daysAgo) {
        if (!store.record(siteRun(site, daysAgo)) || !store.record(keywordRun(site, daysAgo)))
            return false;
        if (daysAgo % kAuditEvery == 0 && !store.record(auditRun(web, site, daysAgo)))
            return false;
    }
    return true;
}

} // namespace demo
