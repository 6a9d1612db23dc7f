/*
 * Counts the slots a run's workers hold against a limit under one lock: enter waits for a free
 * slot and returns a Slot whose release calls leave, which wakes waiters. Closing, asked for or at
 * program shutdown, wakes every waiter without a slot.
 */
#include "runs/worker_gate.h"

#include "platform/open_file_limit.h"

#include <algorithm>

namespace tolvera {

WorkerGate::Slot &WorkerGate::Slot::operator=(Slot &&other) noexcept {
    if (this != &other) {
        // The assigned-to slot gives its own back first, or the held count would never drop for
        // it.
        if (gate_)
            gate_->leave();
        gate_ = std::move(other.gate_);
    }
    return *this;
}

WorkerGate::Slot::~Slot() {
    if (gate_)
        gate_->leave();
}

std::shared_ptr<WorkerGate> WorkerGate::create(int limit) {
    std::shared_ptr<WorkerGate> gate(new WorkerGate(limit));
    // A waiting starter must not hold up the program's end.
    std::weak_ptr<WorkerGate> weak = gate;
    // The callback holds the gate only weakly, so it never keeps a gate alive; it closes one still
    // in use.
    gate->shutdown_ = std::make_unique<ShutdownListener>([weak] {
        if (const auto alive = weak.lock())
            alive->close();
    });
    return gate;
}

WorkerGate::WorkerGate(int limit)
    : limit_(std::max(1, limit)) {}

std::optional<WorkerGate::Slot> WorkerGate::enter() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return closed_ || held_ < limit_; });
    if (closed_)
        return std::nullopt;
    ++held_;
    guard.unlock();
    // The lock is let go first, because the slot's later release takes it again.
    return Slot(shared_from_this());
}

bool WorkerGate::waitForFewerThan(int held) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this, held] { return closed_ || held_ < held; });
    return !closed_;
}

void WorkerGate::close() {
    {
        const std::lock_guard guard(lock_);
        closed_ = true;
    }
    changed_.notify_all();
}

bool WorkerGate::isClosed() const {
    const std::lock_guard guard(lock_);
    return closed_;
}

int WorkerGate::held() const {
    const std::lock_guard guard(lock_);
    return held_;
}

void WorkerGate::leave() {
    {
        const std::lock_guard guard(lock_);
        --held_;
    }
    changed_.notify_all();
}

int auditRowsAtOnce() {
    constexpr long kWindowsOwnFiles = 64;
    constexpr long kMostAtOnce = 1024;
    const long spare = openFileLimit() - kWindowsOwnFiles;
    // With an open-file limit of 1024, spare is 960 and 240 rows run at once. A limit of 64 or
    // less still allows 1.
    return static_cast<int>(std::clamp(spare / 4, 1L, kMostAtOnce));
}

} // namespace tolvera
