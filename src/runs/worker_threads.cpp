#include "runs/worker_threads.h"

#include "platform/shutdown.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace tolvera {

namespace {

struct Census {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
    // Set only by a ThreadStartLimit in tests.
    bool limited = false;
    int allowed = 0;
    int asked = 0;
};

// Never destroyed: a thread that outlives the wait still counts itself out.
Census &census() {
    static Census &instance = *new Census;
    return instance;
}

// Workers wait on the network nearly all the time, but hundreds of them waking
// together keep a small machine's processors busy, and the window's thread would
// wait its turn among them for tens of milliseconds. A worker therefore runs a few
// steps nicer than the window: it loses those races, and loses nothing while a
// processor is free. (Linux gives each thread its own nice value, and raising
// one's own needs no privilege; failing, the worker runs as it was.)
constexpr int kWorkerNiceness = 10;

void yieldToTheWindow() {
    const auto self = static_cast<id_t>(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        setpriority(PRIO_PROCESS, self, std::min(19, now + kWorkerNiceness));
}

void countOut() {
    Census &c = census();
    const std::lock_guard guard(c.lock);
    if (--c.running == 0)
        c.ended.notify_all();
}

} // namespace

bool startThread(std::function<void()> body) noexcept {
    Census &c = census();
    {
        const std::lock_guard guard(c.lock);
        if (c.limited && ++c.asked > c.allowed)
            return false;
        ++c.running;
    }
    try {
        std::thread([body = std::move(body)]() mutable {
            yieldToTheWindow();
            try {
                body();
            } catch (...) {
                // A worker's failure ends the worker, never the program.
            }
            body = nullptr; // what it holds goes before the thread counts itself out
            countOut();
        }).detach();
        return true;
    } catch (const std::exception &) { // std::system_error: no thread to be had
        countOut();
        return false;
    }
}

int runningThreads() {
    Census &c = census();
    const std::lock_guard guard(c.lock);
    return c.running;
}

bool waitForThreads(std::chrono::milliseconds limit) {
    Census &c = census();
    std::unique_lock guard(c.lock);
    return c.ended.wait_for(guard, limit, [&c] { return c.running == 0; });
}

bool endAllThreads(std::chrono::milliseconds limit) {
    requestShutdown();
    return waitForThreads(limit);
}

int endProgramThreads(int code, std::chrono::milliseconds limit) {
    if (endAllThreads(limit))
        return code;
    std::fprintf(stderr, "%d threads still running at the end; leaving without cleanup\n",
                 runningThreads());
    std::fflush(stderr);
    std::quick_exit(code);
}

ThreadStartLimit::ThreadStartLimit(int allowed) {
    Census &c = census();
    const std::lock_guard guard(c.lock);
    c.limited = true;
    c.allowed = allowed;
    c.asked = 0;
}

ThreadStartLimit::~ThreadStartLimit() {
    Census &c = census();
    const std::lock_guard guard(c.lock);
    c.limited = false;
}

int ThreadStartLimit::asked() const {
    Census &c = census();
    const std::lock_guard guard(c.lock);
    return c.asked;
}

} // namespace tolvera
