// The overview's worker tables against the run's definition.
#include "overview/site_workers.h"

#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

using namespace tolvera;

namespace {

// One expected worker row: its name, its stop test, the figure keys its steps fill in order, and
// its share.
struct Expected {
    const char *name;
    StopTest stopTest;
    std::vector<std::string> targets;
    int share;
};

// Figure keys as std::string, so whole step lists compare and print with EXPECT_EQ.
std::vector<std::string> targetsOf(const WorkerRow &row) {
    std::vector<std::string> targets;
    for (const WorkerStep &step : row.steps)
        targets.push_back(figureKey(step.figure).toStdString());
    return targets;
}

void expectTable(const std::vector<WorkerRow> &rows, const std::vector<Expected> &expected) {
    // Sizes are checked first, as an assertion, so the loop never indexes past the shorter table.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_STREQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].stopTest, expected[i].stopTest) << expected[i].name;
        EXPECT_EQ(targetsOf(rows[i]), expected[i].targets) << expected[i].name;
        EXPECT_EQ(rows[i].share, expected[i].share) << expected[i].name;
    }
}

constexpr StopTest kStart = StopTest::AtStart;

// An engine's site count and its four time windows, in the order one worker asks.
std::vector<std::string> windows(const std::string &engine) {
    // windows("BAIDU") gives CQ_BAIDU_SITE followed by its _DAY, _WEEK, _MONTH and _YEAR keys.
    const std::string site = "CQ_" + engine + "_SITE";
    return {site, site + "_DAY", site + "_WEEK", site + "_MONTH", site + "_YEAR"};
}

// Only Tthread2 has StopTest::None. The shares are 5, 9, 13 and 8 for the first four workers plus
// thirteen workers of 5 each, which makes 35 + 65 = 100, the sum checked below.
TEST(SiteWorkers, SeventeenWorkersInStartOrderWithTheirFieldsAndShares) {
    expectTable(siteWorkers(), {
                                   {"Tthread1", kStart, {"domain"}, 5},
                                   {"Tthread2", StopTest::None, {"title"}, 9},
                                   {"Tthread3", kStart, {"thumbnail"}, 13},
                                   {"Tthread4", kStart, {"world_rank"}, 8},
                                   {"Tthread5", kStart, {"CQ_CHINARANK"}, 5},
                                   {"Tthread6", kStart, {"pagerank"}, 5},
                                   {"Tthread7", kStart, {"sogou_rank"}, 5},
                                   {"Tthread8", kStart, windows("BAIDU"), 5},
                                   {"Tthread9", kStart, {"CQ_BAIDU_DOMAIN"}, 5},
                                   {"Tthread10", kStart, windows("GOOGLE"), 5},
                                   {"Tthread11", kStart, {"CQ_GOOGLE_LINK"}, 5},
                                   {"Tthread12", kStart, {"CQ_YAHOO_SITE"}, 5},
                                   {"Tthread13", kStart, {"CQ_YAHOO_LINK"}, 5},
                                   {"Tthread14", kStart, windows("SOGOU"), 5},
                                   {"Tthread15", kStart, {"CQ_SOGOU_LINK"}, 5},
                                   {"Tthread16", kStart, windows("YOUDAO"), 5},
                                   {"Tthread17", kStart, {"CQ_YOUDAO_LINK"}, 5},
                               });
    const auto &rows = siteWorkers();
    // The sum is checked apart from the table, so the total must stay 100 whatever the individual
    // shares become.
    EXPECT_EQ(std::accumulate(rows.begin(), rows.end(), 0,
                              [](int sum, const WorkerRow &row) { return sum + row.share; }),
              100);
}

// The keyword ranking splits its 100 between two workers, one for each engine's position figure.
TEST(SiteWorkers, TheKeywordRankingHasTwoWorkersOfFifty) {
    expectTable(keywordWorkers(), {
                                      {"Tthread18", kStart, {"baidu_position"}, 50},
                                      {"Tthread19", kStart, {"google_position"}, 50},
                                  });
}

} // namespace
