/*
 * Carries signals from an asynchronous handler to the Qt event loop through a pipe: onSignal
 * writes the signal's number as one byte, and a QSocketNotifier on the read end calls takeArrived,
 * which hands each byte waiting to the callback. The constructor puts the handler on the three
 * watched signals, except one found ignored, and remembers each action it found. restoreFound puts
 * those actions back after the second signal taken and again in the destructor. endByCtrlC ends
 * the process by a real SIGINT.
 */
#include "cli/interrupt_watch.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace tolvera::cli {

namespace {

// A signal handler can reach nothing but a global: the pipe's write end, while a
// watch lives.
volatile sig_atomic_t writeEnd = -1;

// Does only what a signal handler may: one write of one byte, with errno saved and put back so the
// interrupted code sees its own. On the non-blocking pipe, a full pipe drops the byte rather than
// stalling the handler.
void onSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (writeEnd >= 0) [[maybe_unused]]
        const ssize_t written = ::write(writeEnd, &number, 1);
    errno = saved;
}

} // namespace

InterruptWatch::InterruptWatch(std::function<void(int signal)> interrupted)
    : interrupted_(std::move(interrupted)) {
    // O_NONBLOCK lets the handler's write and takeArrived's read loop return at once instead of
    // waiting; O_CLOEXEC closes both ends in any program this one executes.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // no pipe: the signals keep their actions and end the program
    writeEnd = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { takeArrived(); });
    constexpr std::array<int, 3> kWatched = {SIGINT, SIGTERM, SIGHUP};
    static_assert(kWatched.size() == std::tuple_size_v<decltype(watched_)>);
    for (std::size_t i = 0; i < watched_.size(); ++i) {
        Watched &watched = watched_[i];
        watched.signal = kWatched[i];
        if (sigaction(watched.signal, nullptr, &watched.found) != 0 ||
            watched.found.sa_handler == SIG_IGN)
            continue; // started ignoring it (nohup): it stays ignored
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART makes system calls the signal interrupts resume rather than fail with EINTR.
        action.sa_flags = SA_RESTART;
        watched.handled = sigaction(watched.signal, &action, nullptr) == 0;
    }
}

InterruptWatch::~InterruptWatch() {
    restoreFound();
    // The old actions are back before the write end is cleared and the pipe closed, so a late
    // signal cannot write to a closed descriptor.
    writeEnd = -1;
    notifier_.reset();
    for (const int end : pipe_)
        if (end >= 0)
            ::close(end);
}

void InterruptWatch::restoreFound() {
    for (Watched &watched : watched_)
        if (watched.handled) {
            sigaction(watched.signal, &watched.found, nullptr);
            watched.handled = false;
        }
}

void InterruptWatch::takeArrived() {
    if (pipe_[0] < 0)
        return;
    unsigned char number = 0;
    // Reads until the pipe is empty, so signals that came together are all handed over in one
    // call.
    while (::read(pipe_[0], &number, 1) == 1) {
        if (++taken_ == 2)
            restoreFound(); // a third is not waited for
        if (interrupted_)
            interrupted_(number);
    }
}

bool ctrlCFromTerminal() {
    return isatty(STDIN_FILENO) == 1 && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

void endByCtrlC() {
    // Flushes every C stream first, as the default action ends the process without flushing them.
    std::fflush(nullptr);
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGINT);
    // SIGINT may be blocked in this thread; unblocking it lets raise deliver it at once.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(SIGINT);
    std::_Exit(128 + SIGINT); // not reached: the default action ends the process
}

} // namespace tolvera::cli
