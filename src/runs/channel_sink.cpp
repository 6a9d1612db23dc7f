/*
 * Starts each row's worker on its own thread with its own sink; all sinks hold one watch, so the
 * channel hears Over after the last holder lets go.
 */
#include "runs/channel_sink.h"

namespace tolvera {

void startWorkers(const std::vector<WorkerRow> &rows, const WorkerInput &input,
                  const std::shared_ptr<DeliveryChannel> &channel,
                  const std::shared_ptr<const StopFlag> &stop, RunTicket run,
                  std::shared_ptr<RunWatch> watch) {
    if (!watch)
        watch = std::make_shared<RunWatch>(channel, run);
    for (const WorkerRow &row : rows) {
        auto sink = std::make_shared<ChannelSink>(channel, stop, run, watch);
        // A worker that never started still reports each figure's cause and its share, so the run
        // ends.
        if (!startWorker(row, input, sink))
            reportNotRun(row, *sink, {FailureKind::LocalShortage});
    }
}

} // namespace tolvera
