#pragma once

#include "runs/delivery_channel.h"

#include <memory>

namespace tolvera {

// Held by every worker of one run, and by whatever starts them: when the last
// holder lets go, every worker of the run has ended, the steps that take no part in
// the bar included, and the channel hears it once (DeliveryKind::Over), after all
// that the workers posted. A run that is stopped ends this way too, though its bar
// never fills.
class RunWatch {
public:
    RunWatch(std::shared_ptr<DeliveryChannel> channel, RunTicket run)
        : channel_(std::move(channel))
        , run_(run) {}
    ~RunWatch() { channel_->post(Delivery::over(run_)); }
    RunWatch(const RunWatch &) = delete;
    RunWatch &operator=(const RunWatch &) = delete;

private:
    std::shared_ptr<DeliveryChannel> channel_;
    RunTicket run_;
};

} // namespace tolvera
