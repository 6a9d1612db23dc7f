#include "runs/worker.h"

#include "runs/worker_threads.h"

#include <cstdio>
#include <exception>

namespace tolvera {

namespace {

// A query never raises; one that does anyway is a fault of the program's own. The
// figure says so, the fault goes to standard error, and the worker goes on, so that
// its row still counts and the bar still ends.
Outcome ask(const WorkerRow &row, const WorkerStep &step, const WorkerInput &input) {
    try {
        return step.ask(input);
    } catch (const std::exception &fault) {
        std::fprintf(stderr, "tolvera: %s, %s: %s\n", row.name, figureInfo(step.figure).key,
                     fault.what());
    }
    Outcome failed;
    failed.failure = {FailureKind::InternalError};
    return failed;
}

void runSteps(const WorkerRow &row, const std::vector<WorkerStep> &steps, const WorkerInput &input,
              WorkerSink &sink) {
    for (const WorkerStep &step : steps) {
        if (row.stopTest == StopTest::BeforeEachStep && sink.stopRequested())
            continue;
        sink.deliver(step, ask(row, step, input));
    }
}

} // namespace

void runWorker(const WorkerRow &row, const WorkerInput &input, WorkerSink &sink) {
    if (row.stopTest == StopTest::AtStart && sink.stopRequested())
        return;
    runSteps(row, row.steps, input, sink);
    sink.finish(row.share);
    runSteps(row, row.afterwards, input, sink);
}

bool tickEndsRun(bool barFull, StopFlag &stop) {
    if (!barFull && stop.load() != 1)
        return false;
    stop.store(0);
    return true;
}

void reportNotRun(const WorkerRow &row, WorkerSink &sink, const Failure &why) {
    for (const WorkerStep &step : row.steps) {
        Outcome cause;
        cause.failure = why;
        sink.deliver(step, std::move(cause));
    }
    sink.finish(row.share);
}

bool startWorker(const WorkerRow &row, WorkerInput input, std::shared_ptr<WorkerSink> sink) {
    return startThread(
        [&row, input = std::move(input), sink = std::move(sink)] { runWorker(row, input, *sink); });
}

} // namespace tolvera
