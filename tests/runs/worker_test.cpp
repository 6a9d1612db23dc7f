// The one worker routine: stop tests, step order, the share at the end.
#include "runs/worker.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tolvera;

namespace {

// Records what a worker hands over; the stop flag is read once per test.
class RecordingSink : public WorkerSink {
public:
    // stops lists the answers for successive stop tests; any test past its end finds no stop.
    explicit RecordingSink(std::vector<bool> stops)
        : stops_(std::move(stops)) {}

    // The method is const yet advances the mutable counter, so the list is used up one entry per
    // test the routine makes.
    bool stopRequested() const override {
        const bool stop = tests_ < stops_.size() && stops_[tests_];
        ++tests_;
        return stop;
    }
    void deliver(const WorkerStep &step, Outcome outcome) override {
        // An outcome with no text is logged by its failure's description, e.g. "title=内部错误" below.
        const std::string said = outcome.text() ? outcome.text()->toStdString()
                                                : describeFailure(outcome.failure).toStdString();
        log.push_back(figureKey(step.figure).toStdString() + "=" + said);
    }
    void finish(int share) override { log.push_back("share " + std::to_string(share)); }

    std::vector<std::string> log;

private:
    std::vector<bool> stops_; // what each successive stop test finds
    mutable std::size_t tests_ = 0;
};

// Four figures for the steps; which ones does not matter to the routine.
constexpr FigureId kA = FigureId::Domain, kB = FigureId::Title, kC = FigureId::WorldRank,
                   kD = FigureId::PageRank;

Outcome echo(const WorkerInput &in) {
    return in.site + "/" + in.keyword;
}

WorkerRow row(StopTest test) {
    // Three echo steps and a share of 5; the first field is the row's thread name.
    return {"Tthread", test, {{kA, echo}, {kB, echo}, {kC, echo}}, 5};
}

struct Case {
    const char *name;
    StopTest test;
    std::vector<bool> stops;
    std::vector<std::string> expected;
};

// Traced case: BeforeEachStep with {false, true, false} runs domain, skips title, runs world_rank,
// then still finishes with share 5. AtStart makes a single test, and a stop there means no steps
// and no finish. None never reads the stop list.
TEST(Worker, StopTestsDecideWhatRunsAndWhetherTheShareIsAdded) {
    const std::vector<std::string> all = {"domain=s/k", "title=s/k", "world_rank=s/k", "share 5"};
    const Case cases[] = {
        {"no stop", StopTest::AtStart, {false}, all},
        {"stopped at the start: nothing at all", StopTest::AtStart, {true}, {}},
        {"a stop after the start test changes nothing",
         StopTest::AtStart,
         {false, true, true},
         all},
        {"no stop test", StopTest::None, {true, true, true}, all},
        {"each step tested: the stopped one is skipped",
         StopTest::BeforeEachStep,
         {false, true, false},
         {"domain=s/k", "world_rank=s/k", "share 5"}},
        {"all steps skipped still finish",
         StopTest::BeforeEachStep,
         {true, true, true},
         {"share 5"}},
    };
    for (const Case &c : cases) {
        RecordingSink sink(c.stops);
        runWorker(row(c.test), {"s", "k"}, sink);
        EXPECT_EQ(sink.log, c.expected) << c.name;
    }
}

// Steps after the share run only after finish(2). With BeforeEachStep, the list's second entry is
// the test before pagerank; the share itself is never tested.
TEST(Worker, StepsAfterwardsComeAfterTheShareUnderTheSameStopTest) {
    const auto row = [](StopTest test) {
        return WorkerRow{"Tthread", test, {{kA, echo}}, 2, {{kD, echo}}};
    };
    const Case cases[] = {
        {"no stop",
         StopTest::BeforeEachStep,
         {false, false},
         {"domain=s/k", "share 2", "pagerank=s/k"}},
        {"stopped before the step afterwards",
         StopTest::BeforeEachStep,
         {false, true},
         {"domain=s/k", "share 2"}},
        {"stopped at the start: nothing afterwards either", StopTest::AtStart, {true}, {}},
    };
    for (const Case &c : cases) {
        RecordingSink sink(c.stops);
        runWorker(row(c.test), {"s", "k"}, sink);
        EXPECT_EQ(sink.log, c.expected) << c.name;
    }
}

Outcome fault(const WorkerInput &) {
    throw std::logic_error("a query raised");
}

// A query that raises anyway fails its own figure; the rest of the worker goes on.
TEST(Worker, AFaultOfTheProgramFailsItsFigureAndTheWorkerGoesOn) {
    // With StopTest::None the stop list is never read, so it is left empty.
    const WorkerRow faulty{"Tthread", StopTest::None, {{kA, echo}, {kB, fault}, {kC, echo}}, 5};
    RecordingSink sink({});
    runWorker(faulty, {"s", "k"}, sink);
    // The throw becomes title's failure and is logged as its description; world_rank and the share
    // still follow.
    EXPECT_EQ(sink.log, (std::vector<std::string>{"domain=s/k", "title=内部错误", "world_rank=s/k",
                                                  "share 5"}));
}

} // namespace
