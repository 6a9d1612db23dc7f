#pragma once

#include "runs/delivery.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tolvera {

// A run's stop request: one byte, 1 = stop. Written on the window's thread,
// read by the workers.
using StopFlag = std::atomic<std::uint8_t>;

// What a worker is handed when it starts: copies of the run's texts, so that it
// never reads a control.
struct WorkerInput {
    QString site;    // the domain or host the worker asks about
    QString keyword; // the keyword ranking's keyword; the audit's own address
};

// One query of a worker and the figure its answer is.
struct WorkerStep {
    FigureId figure;
    Outcome (*ask)(const WorkerInput &input);
};

enum class StopTest {
    None,           // the worker always runs
    AtStart,        // a stop request ends the worker before its first query
    BeforeEachStep, // a stop request skips the step it finds; the worker goes on
};

// One worker: a row of a run's worker table.
struct WorkerRow {
    const char *name; // "Tthread8"
    StopTest stopTest;
    std::vector<WorkerStep> steps;
    int share; // progress added when the worker is done
    // Run after the share is handed over, under the same stop test: they take no
    // part in the run's progress.
    std::vector<WorkerStep> afterwards = {};
};

// Where a worker's results go; the run decides what they mean.
class WorkerSink {
public:
    virtual ~WorkerSink() = default;
    virtual bool stopRequested() const = 0;
    virtual void deliver(const WorkerStep &step, Outcome outcome) = 0;
    // After the last step, skipped or not, and before the steps that come afterwards;
    // not when a stop test at the start ended the worker.
    virtual void finish(int share) = 0;
};

// The one worker routine: runs the row's steps in order on the calling thread,
// hands over its share, then runs the steps that come afterwards.
void runWorker(const WorkerRow &row, const WorkerInput &input, WorkerSink &sink);

// One tick of a tab's supervising timer: a run is over for the window once its bar
// is full or a stop has been asked for. True when the tab's start buttons come
// back; the stop request is cleared then, so it lives until the next tick.
bool tickEndsRun(bool barFull, StopFlag &stop);

// What the sink of a worker that never ran hears: each step's target gets the
// cause alone (its field keeps what it shows), then the share, so that the run
// still ends with every figure accounted for.
void reportNotRun(const WorkerRow &row, WorkerSink &sink, const Failure &why);

// runWorker on a thread of its own (see startThread). The row must outlive the
// thread: worker tables are static. False when no thread could be made.
bool startWorker(const WorkerRow &row, WorkerInput input, std::shared_ptr<WorkerSink> sink);

} // namespace tolvera
