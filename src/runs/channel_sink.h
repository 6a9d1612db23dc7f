#pragma once

#include "runs/delivery_channel.h"
#include "runs/run_watch.h"
#include "runs/worker.h"

#include <memory>

namespace tolvera {

// The sink of a worker whose every answer and share goes to the window as is,
// marked with the run that started it.
class ChannelSink : public WorkerSink {
public:
    ChannelSink(std::shared_ptr<DeliveryChannel> channel, std::shared_ptr<const StopFlag> stop,
                RunTicket run, std::shared_ptr<RunWatch> watch)
        : channel_(std::move(channel))
        , stop_(std::move(stop))
        , run_(run)
        , watch_(std::move(watch)) {}

    bool stopRequested() const override { return stop_->load() == 1; }
    void deliver(const WorkerStep &step, Outcome outcome) override {
        // Nothing to show and nothing to say about it: the field stays as it is.
        if (!std::holds_alternative<std::monostate>(outcome.answer) || outcome.failure.failed())
            channel_->post(Delivery::of(run_, step.figure, std::move(outcome)));
    }
    void finish(int share) override { channel_->post(Delivery::shareOf(run_, share)); }

private:
    std::shared_ptr<DeliveryChannel> channel_;
    std::shared_ptr<const StopFlag> stop_;
    RunTicket run_;
    std::shared_ptr<RunWatch> watch_; // let go when the worker's thread ends
};

// Starts one worker per row, in order, each with a ChannelSink of the run. A worker
// for which no thread can be made reports this machine's shortage as the cause of
// each of its figures, and its share, so that the run still ends. The workers hold
// `watch`, or a watch of their own when none is given: the channel hears when the
// last of them has ended.
void startWorkers(const std::vector<WorkerRow> &rows, const WorkerInput &input,
                  const std::shared_ptr<DeliveryChannel> &channel,
                  const std::shared_ptr<const StopFlag> &stop, RunTicket run,
                  std::shared_ptr<RunWatch> watch = nullptr);

} // namespace tolvera
