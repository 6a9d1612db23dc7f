#pragma once

#include "runs/delivery.h"

#include <QObject>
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
// receiver goes. Posting happens under the channel's lock, so a receiver can never
// die while a worker is posting to it; after close() every post is dropped, and so
// is whatever was posted but not yet handed over.
class DeliveryChannel : public std::enable_shared_from_this<DeliveryChannel> {
public:
    explicit DeliveryChannel(DeliveryReceiver *receiver)
        : receiver_(receiver) {}
    DeliveryChannel(const DeliveryChannel &) = delete;
    DeliveryChannel &operator=(const DeliveryChannel &) = delete;

    // Any thread. False when the channel is closed and the delivery dropped.
    bool post(Delivery delivery);

    // The receiver's thread, before the receiver is destroyed.
    void close();

private:
    void handOver(); // the receiver's thread: everything pending, in one call

    std::mutex lock_;
    DeliveryReceiver *receiver_;
    std::vector<Delivery> pending_;
    bool handOverQueued_ = false;
};

} // namespace tolvera
