/*
 * Declares the two tables of workers that fill the overview: siteWorkers for figures about the
 * queried domain, and keywordWorkers for the keyword's position on Baidu and on Google. Each row
 * pairs a name, a stop test, one or more steps and a trailing number. A step maps a FigureId to a
 * function from WorkerInput to Outcome. The step functions are thin adapters that pass the input's
 * site, and the keyword for positions, to a query defined elsewhere and return its finding as the
 * Outcome. Both tables are built once, on their first call, as function-local statics and are
 * handed out by reference.
 */
#include "overview/site_workers.h"

#include "overview/keyword_rank.h"
#include "queries/count_queries.h"
#include "queries/getters.h"
#include "queries/thumbnail.h"

namespace tolvera {

namespace {

QString withScheme(const WorkerInput &in) {
    return QStringLiteral("http://") + in.site;
}

Outcome queriedDomain(const WorkerInput &in) {
    return withScheme(in);
}
Outcome title(const WorkerInput &in) {
    return titleFinding(withScheme(in));
}
// The thumbnail of the run's domain for Image1; nothing to show when none came,
// but why is told.
Outcome getwebjpg(const WorkerInput &in) {
    // found is a local, so its picture, failure and address are moved into the outcome rather than
    // copied; the failure and address are carried over even when no picture came.
    ThumbnailFinding found = thumbnailFinding(in.site);
    Outcome outcome;
    if (found.picture)
        outcome.answer = std::move(*found.picture);
    outcome.failure = std::move(found.failure);
    outcome.address = std::move(found.address);
    return outcome;
}
Outcome worldRank(const WorkerInput &in) {
    return wordpmFinding(in.site);
}
Outcome pageRank(const WorkerInput &in) {
    return prFinding(in.site);
}
Outcome sogouRank(const WorkerInput &in) {
    return srFinding(in.site);
}
// The query is a template argument so that each count<row> is a plain function with no captured
// state, usable as a step's function.
template <CountQuery row> Outcome count(const WorkerInput &in) {
    return countFinding(row, in.site);
}
Outcome baiduPosition(const WorkerInput &in) {
    return rankFinding(kBaiduRank, in.site, in.keyword);
}
Outcome googlePosition(const WorkerInput &in) {
    return rankFinding(kGoogleRank, in.site, in.keyword);
}

// A count step: the count is the row's own figure.
template <CountQuery row> WorkerStep countStep() {
    // The figure a count fills comes from figureOf(row), so the query table decides it, not this
    // file.
    return {figureOf(row), count<row>};
}

using F = FigureId;

// Every row uses this stop test except Tthread2 (the title), which uses StopTest::None.
constexpr StopTest kStop = StopTest::AtStart;

} // namespace

const std::vector<WorkerRow> &siteWorkers() {
    // Tthread8, 10, 14 and 16 each run five count steps under one name: the site count followed by
    // its day, week, month and year variants.
    static const std::vector<WorkerRow> rows = {
        {"Tthread1", kStop, {{F::Domain, queriedDomain}}, 5},
        {"Tthread2", StopTest::None, {{F::Title, title}}, 9},
        {"Tthread3", kStop, {{F::Thumbnail, getwebjpg}}, 13},
        {"Tthread4", kStop, {{F::WorldRank, worldRank}}, 8},
        {"Tthread5", kStop, {countStep<CQ_CHINARANK>()}, 5},
        {"Tthread6", kStop, {{F::PageRank, pageRank}}, 5},
        {"Tthread7", kStop, {{F::SogouRank, sogouRank}}, 5},
        {"Tthread8",
         kStop,
         {countStep<CQ_BAIDU_SITE>(), countStep<CQ_BAIDU_SITE_DAY>(),
          countStep<CQ_BAIDU_SITE_WEEK>(), countStep<CQ_BAIDU_SITE_MONTH>(),
          countStep<CQ_BAIDU_SITE_YEAR>()},
         5},
        {"Tthread9", kStop, {countStep<CQ_BAIDU_DOMAIN>()}, 5},
        {"Tthread10",
         kStop,
         {countStep<CQ_GOOGLE_SITE>(), countStep<CQ_GOOGLE_SITE_DAY>(),
          countStep<CQ_GOOGLE_SITE_WEEK>(), countStep<CQ_GOOGLE_SITE_MONTH>(),
          countStep<CQ_GOOGLE_SITE_YEAR>()},
         5},
        {"Tthread11", kStop, {countStep<CQ_GOOGLE_LINK>()}, 5},
        {"Tthread12", kStop, {countStep<CQ_YAHOO_SITE>()}, 5},
        {"Tthread13", kStop, {countStep<CQ_YAHOO_LINK>()}, 5},
        {"Tthread14",
         kStop,
         {countStep<CQ_SOGOU_SITE>(), countStep<CQ_SOGOU_SITE_DAY>(),
          countStep<CQ_SOGOU_SITE_WEEK>(), countStep<CQ_SOGOU_SITE_MONTH>(),
          countStep<CQ_SOGOU_SITE_YEAR>()},
         5},
        {"Tthread15", kStop, {countStep<CQ_SOGOU_LINK>()}, 5},
        {"Tthread16",
         kStop,
         {countStep<CQ_YOUDAO_SITE>(), countStep<CQ_YOUDAO_SITE_DAY>(),
          countStep<CQ_YOUDAO_SITE_WEEK>(), countStep<CQ_YOUDAO_SITE_MONTH>(),
          countStep<CQ_YOUDAO_SITE_YEAR>()},
         5},
        {"Tthread17", kStop, {countStep<CQ_YOUDAO_LINK>()}, 5},
    };
    return rows;
}

const std::vector<WorkerRow> &keywordWorkers() {
    static const std::vector<WorkerRow> rows = {
        {"Tthread18", kStop, {{F::BaiduPosition, baiduPosition}}, 50},
        {"Tthread19", kStop, {{F::GooglePosition, googlePosition}}, 50},
    };
    return rows;
}

} // namespace tolvera
