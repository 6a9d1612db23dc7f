#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace tolvera::cli {

// Turns Ctrl+C (SIGINT) and a service manager's SIGTERM into a call on the event
// loop's thread, where the runs can be stopped and their records written. After
// the first, the signals get their default action back: a second Ctrl+C ends the
// program at once. One at a time; the handlers are put back when it goes.
class InterruptWatch : public QObject {
public:
    explicit InterruptWatch(std::function<void(int signal)> interrupted);
    ~InterruptWatch() override;
    InterruptWatch(const InterruptWatch &) = delete;
    InterruptWatch &operator=(const InterruptWatch &) = delete;

private:
    void take();

    std::function<void(int)> interrupted_;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace tolvera::cli
