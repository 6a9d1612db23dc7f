#pragma once

#include "platform/shutdown.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace tolvera {

// Lets at most `limit` workers of one run hold a slot at once: each transfer costs
// descriptors, and a run of thousands started at once would run the process out of
// them. Once closed (the run was stopped or superseded, or the program ends) it
// admits nobody more; slots already held stay valid until released.
class WorkerGate : public std::enable_shared_from_this<WorkerGate> {
public:
    // A held slot, given back when it goes. Move-only.
    class Slot {
    public:
        Slot() = default;
        explicit Slot(std::shared_ptr<WorkerGate> gate)
            : gate_(std::move(gate)) {}
        Slot(Slot &&) noexcept = default;
        Slot &operator=(Slot &&other) noexcept;
        ~Slot();

    private:
        std::shared_ptr<WorkerGate> gate_;
    };

    static std::shared_ptr<WorkerGate> create(int limit);

    // Waits for a free slot; nothing when the gate is or gets closed meanwhile.
    std::optional<Slot> enter();
    // Waits until fewer than `held` slots are held, or the gate is closed; whether it
    // is still open.
    bool waitForFewerThan(int held);
    void close();
    bool isClosed() const;
    int held() const;
    int limit() const { return limit_; }

private:
    explicit WorkerGate(int limit);
    void leave();

    const int limit_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    int held_ = 0;
    bool closed_ = false;
    std::unique_ptr<ShutdownListener> shutdown_;
};

// How many of an audit's row workers may run at once with the descriptors this
// process may open: about a quarter of what is left after the window's own files,
// as each row's transfer holds up to three; at most 1,024.
int auditRowsAtOnce();

} // namespace tolvera
