#include "runs/delivery_channel.h"

namespace tolvera {

DeliveryChannel::~DeliveryChannel() {
    inPostingOrder(newest_.exchange(nullptr)); // frees what a late post left behind
}

bool DeliveryChannel::post(Delivery delivery) {
    if (closed_.load(std::memory_order_acquire))
        return false;
    auto *posted = new Posted(std::move(delivery));
    // Once published the post belongs to the receiver's thread, which may take and
    // free it at once: what was before it is kept here, not read back from it.
    Posted *before = newest_.load(std::memory_order_relaxed);
    do {
        posted->next = before;
    } while (!newest_.compare_exchange_weak(before, posted, std::memory_order_release,
                                            std::memory_order_relaxed));
    if (before)
        return true; // the hand-over queued for the list takes this one along
    const std::lock_guard guard(lock_);
    DeliveryReceiver *receiver = receiver_;
    if (!receiver)
        return false; // closed meanwhile: the destructor frees it
    // Queued to the receiver: if it is destroyed before the call runs, Qt discards
    // the call with the receiver's pending events.
    return QMetaObject::invokeMethod(
        receiver, [channel = shared_from_this()] { channel->handOver(); }, Qt::QueuedConnection);
}

std::vector<Delivery> DeliveryChannel::inPostingOrder(Posted *newest) {
    // Turned around first: the list runs from the newest post back.
    Posted *oldest = nullptr;
    std::size_t count = 0;
    while (newest) {
        Posted *next = newest->next;
        newest->next = oldest;
        oldest = newest;
        newest = next;
        ++count;
    }
    std::vector<Delivery> batch;
    batch.reserve(count);
    while (oldest) {
        const std::unique_ptr<Posted> posted(oldest);
        batch.push_back(posted->delivery); // a copy shares the texts' buffers
        oldest = posted->next;
    }
    return batch;
}

void DeliveryChannel::handOver() {
    // From here a post finds the list empty and queues the next turn's call.
    const std::vector<Delivery> batch =
        inPostingOrder(newest_.exchange(nullptr, std::memory_order_acquire));
    // close() runs on this thread too, so the receiver cannot go while it receives.
    if (!closed_.load(std::memory_order_relaxed) && !batch.empty())
        receiver_->receiveAll(batch);
}

void DeliveryChannel::close() {
    {
        const std::lock_guard guard(lock_);
        closed_.store(true, std::memory_order_release);
        receiver_ = nullptr;
    }
    inPostingOrder(newest_.exchange(nullptr, std::memory_order_acquire));
}

} // namespace tolvera
