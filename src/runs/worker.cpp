#include "runs/worker.h"

#include "runs/worker_threads.h"

namespace tolvera {

namespace {

void runSteps(const WorkerRow &row, const std::vector<WorkerStep> &steps, const WorkerInput &input,
              WorkerSink &sink) {
    for (const WorkerStep &step : steps) {
        if (row.stopTest == StopTest::BeforeEachStep && sink.stopRequested())
            continue;
        sink.deliver(step, step.ask(input));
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
