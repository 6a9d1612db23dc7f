#include "runs/delivery_channel.h"

namespace tolvera {

bool DeliveryChannel::post(Delivery delivery) {
    const std::lock_guard guard(lock_);
    DeliveryReceiver *receiver = receiver_;
    if (!receiver)
        return false;
    pending_.push_back(std::move(delivery));
    if (handOverQueued_)
        return true; // the call already queued takes this one along
    // Queued to the receiver: if it is destroyed before the call runs, Qt discards
    // the call with the receiver's pending events.
    handOverQueued_ = QMetaObject::invokeMethod(
        receiver, [channel = shared_from_this()] { channel->handOver(); }, Qt::QueuedConnection);
    if (!handOverQueued_)
        pending_.pop_back();
    return handOverQueued_;
}

void DeliveryChannel::handOver() {
    std::vector<Delivery> batch;
    DeliveryReceiver *receiver = nullptr;
    {
        const std::lock_guard guard(lock_);
        batch.swap(pending_);
        handOverQueued_ = false; // a post from now on queues the next turn's call
        receiver = receiver_;
    }
    // Outside the lock: workers keep posting while the window shows this batch.
    if (receiver && !batch.empty())
        receiver->receiveAll(batch);
}

void DeliveryChannel::close() {
    const std::lock_guard guard(lock_);
    receiver_ = nullptr;
    pending_.clear();
}

} // namespace tolvera
