#pragma once

#include "runs/delivery.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace tolvera {

// The window's side of the channel: receives the deliveries on its own thread, all
// that have arrived since the last turn of its event loop at once, in the order they
// were posted.
class DeliveryReceiver : public QObject {
public:
    using QObject::QObject;
    virtual void receive(const Delivery &delivery) = 0;
    // One turn's deliveries: a receiver that shows them lays its controls out once
    // here rather than once per delivery.
    virtual void receiveAll(const std::vector<Delivery> &deliveries) {
        for (const Delivery &delivery : deliveries)
            receive(delivery);
    }
};

// Where workers hand their deliveries to the window's thread. Shared by the workers
// and the window (always made by std::make_shared); the window closes it before its
// receiver goes. A post joins a list without a lock, so the window's thread never
// waits on a worker that holds one (hundreds of workers on two processors: a holder
// put aside by the scheduler would hold the window up for tens of milliseconds).
// Only the post that finds the list empty takes the lock, to queue the hand-over
// to the receiver, so a receiver can never die while a worker queues a call to it.
// After close() every post is dropped, and so is whatever was posted but not yet
// handed over.
class DeliveryChannel : public std::enable_shared_from_this<DeliveryChannel> {
public:
    explicit DeliveryChannel(DeliveryReceiver *receiver)
        : receiver_(receiver) {}
    ~DeliveryChannel();
    DeliveryChannel(const DeliveryChannel &) = delete;
    DeliveryChannel &operator=(const DeliveryChannel &) = delete;

    // Any thread. False when the channel is closed and the delivery dropped.
    bool post(Delivery delivery);

    // The receiver's thread, before the receiver is destroyed.
    void close();

private:
    struct Posted {
        explicit Posted(Delivery posted)
            : delivery(std::move(posted)) {}
        Delivery delivery;
        Posted *next = nullptr; // the one posted before it
    };

    void handOver(); // the receiver's thread: everything pending, in one call
    static std::vector<Delivery> inPostingOrder(Posted *newest);

    std::atomic<Posted *> newest_{nullptr};
    std::atomic<bool> closed_{false};
    std::mutex lock_; // over receiver_
    DeliveryReceiver *receiver_;
};

} // namespace tolvera
