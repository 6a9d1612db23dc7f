#include "cli/interrupt_watch.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tolvera::cli {

namespace {

// A signal handler can reach nothing but a global: the pipe's write end, while a
// watch lives.
volatile sig_atomic_t writeEnd = -1;

void onSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (writeEnd >= 0) [[maybe_unused]]
        const ssize_t written = ::write(writeEnd, &number, 1);
    errno = saved;
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

} // namespace

InterruptWatch::InterruptWatch(std::function<void(int signal)> interrupted)
    : interrupted_(std::move(interrupted)) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // no pipe: Ctrl+C keeps its default action and ends the program
    writeEnd = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { take(); });
    handle(SIGINT, onSignal);
    handle(SIGTERM, onSignal);
}

InterruptWatch::~InterruptWatch() {
    handle(SIGINT, SIG_DFL);
    handle(SIGTERM, SIG_DFL);
    writeEnd = -1;
    notifier_.reset();
    for (const int end : pipe_)
        if (end >= 0)
            ::close(end);
}

void InterruptWatch::take() {
    unsigned char number = 0;
    if (::read(pipe_[0], &number, 1) != 1)
        return;
    handle(SIGINT, SIG_DFL); // a second Ctrl+C is not waited for
    handle(SIGTERM, SIG_DFL);
    notifier_->setEnabled(false);
    if (interrupted_)
        interrupted_(number);
}

} // namespace tolvera::cli
