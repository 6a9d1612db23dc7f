#pragma once

#include <QObject>
#include <array>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace tolvera::cli {

// Turns Ctrl+C (SIGINT), a service manager's SIGTERM and a closed terminal's SIGHUP
// into calls on the event loop's thread, where the runs can be stopped and their
// records written; where no event loop runs (the output's write, the history's
// flush), takeArrived() hands them over. A signal the program was started with
// ignored (a `nohup` run's SIGHUP) stays ignored. After the second signal taken, the
// actions found at the start are back, so that a third ends the program at once;
// they are back, too, when the watch goes. One watch at a time.
class InterruptWatch : public QObject {
public:
    explicit InterruptWatch(std::function<void(int signal)> interrupted);
    ~InterruptWatch() override;
    InterruptWatch(const InterruptWatch &) = delete;
    InterruptWatch &operator=(const InterruptWatch &) = delete;

    // Hands every signal that came since to the callback, now.
    void takeArrived();

private:
    struct Watched {
        int signal;
        struct sigaction found;
        bool handled;
    };

    void restoreFound();

    std::function<void(int)> interrupted_;
    int taken_ = 0;
    std::array<Watched, 3> watched_{};
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Whether a SIGINT was a Ctrl+C typed at the terminal: standard input is a terminal
// and this program is in its foreground process group. Then the shell that started
// it should see it killed by SIGINT, so that a loop running it stops too.
bool ctrlCFromTerminal();

// Ends the program by SIGINT with its default action; the caller has cleaned up.
[[noreturn]] void endByCtrlC();

} // namespace tolvera::cli
