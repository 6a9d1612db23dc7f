// The queue of a batch's sites in this process against the simulated web: a few at a
// time in the order given, the progress counted over every site, and Ctrl+C.
#include "cli/site_queue.h"
#include "cli_process.h"
#include "simulated_web.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace tolvera;
using namespace tolvera::cli;
using namespace tolvera::test;

namespace {

class QueueOfSites : public ::testing::Test {
protected:
    fakeweb::SimulatedWeb web;

    std::vector<JobPlan> plans(int count) {
        std::vector<JobPlan> plans;
        for (int i = 1; i <= count; ++i)
            plans.push_back({site(i), {}, true, false});
        return plans;
    }
    QString site(int number) const {
        return QString::fromStdString(web.siteAddress("s" + std::to_string(number) + ".localhost"));
    }
    // Turns of the event loop until the condition holds.
    static bool turnUntil(const std::function<bool()> &condition) {
        return waitUntil([&condition] {
            QCoreApplication::processEvents();
            return condition();
        });
    }
};

TEST_F(QueueOfSites, AsksAFewSitesAtATimeInTheOrderGiven) {
    web.server(EP_THUMBNAIL).hold(""); // no site can end by itself yet
    bool done = false;
    int finishedRuns = 0;
    SiteQueue queue(
        plans(5), 2, [&finishedRuns](const auto &) { ++finishedRuns; }, [&done] { done = true; });
    const int perSite = SiteJob::plannedFigures({site(1), {}, true, false}).all;
    ASSERT_GT(perSite, 1);
    EXPECT_EQ(queue.progress().all, 5 * perSite) << "the waiting sites count too";
    EXPECT_EQ(queue.progress().done, 0);

    queue.start();
    EXPECT_EQ(queue.startedSites(), 2);
    EXPECT_EQ(queue.newestSite(), site(2));
    // Everything but the two thumbnails comes; no third site starts meanwhile.
    ASSERT_TRUE(turnUntil([&queue, perSite] { return queue.progress().done == 2 * (perSite - 1); }))
        << queue.progress().done;
    EXPECT_EQ(queue.startedSites(), 2);
    EXPECT_EQ(queue.progress().all, 5 * perSite);

    web.server(EP_THUMBNAIL).release("");
    ASSERT_TRUE(turnUntil([&done] { return done; }));
    EXPECT_EQ(finishedRuns, 5);
    EXPECT_EQ(queue.startedSites(), 5);
    EXPECT_EQ(queue.progress().done, 5 * perSite);
    EXPECT_EQ(queue.progress().all, 5 * perSite);
    const std::vector<SiteRuns> results = queue.results();
    ASSERT_EQ(results.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(results[std::size_t(i)].site, site(i + 1));
        ASSERT_EQ(results[std::size_t(i)].runs.size(), 1u);
        EXPECT_EQ(results[std::size_t(i)].runs[0]->end, RunEnd::Ended);
    }
}

TEST_F(QueueOfSites, CtrlCStopsTheRunningSitesAndStartsNoOther) {
    web.server(EP_THUMBNAIL).hold("");
    bool done = false;
    SiteQueue queue(plans(5), 2, {}, [&done] { done = true; });
    queue.start();
    ASSERT_TRUE(turnUntil([&queue] { return queue.progress().done > 0; }));
    queue.interrupt();
    ASSERT_TRUE(turnUntil([&done] { return done; }));
    web.server(EP_THUMBNAIL).release("");
    EXPECT_EQ(queue.startedSites(), 2);
    const std::vector<SiteRuns> results = queue.results();
    ASSERT_EQ(results.size(), 2u);
    for (const SiteRuns &stopped : results) {
        ASSERT_EQ(stopped.runs.size(), 1u);
        EXPECT_EQ(stopped.runs[0]->end, RunEnd::Stopped);
    }
    // A stopped site is over; the three that never started still count as waiting.
    const int perSite = SiteJob::plannedFigures({site(1), {}, true, false}).all;
    EXPECT_EQ(queue.progress().done, 2 * perSite);
    EXPECT_EQ(queue.progress().all, 5 * perSite);
}

} // namespace
