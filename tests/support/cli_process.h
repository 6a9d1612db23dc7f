/*
 * Runs tolvera-cli in a child process through QProcess with the isolated environment from
 * cliEnvironment, feeds it its whole input at start, then waits and gathers its exit code,
 * standard output and standard error into a CliRun. When standard error is to be a terminal, a
 * pseudo-terminal is opened before the start, its terminal side becomes the child's standard
 * error, and the parent drains the other side while it waits. runCli simply constructs and
 * finishes; using CliProcess directly lets a test send signals between the two.
 */
#pragma once

#include "cli_environment.h"
#include "simweb_process.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

namespace tolvera::test {

// tolvera-cli as a user runs it, in a process of its own; TOLVERA_CLI names the program.
struct CliRun {
    // Stays -1 when a signal or crash ended the program instead of a normal exit.
    int code = -1;
    QByteArray out;
    QString err;
};

enum class StandardError { Pipe, Terminal };

// Polls the condition until it holds or the deadline passes.
inline bool waitUntil(const std::function<bool()> &condition,
                      std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        // The condition is checked every 5 ms, so one that already holds returns true without
        // sleeping.
        if (waited.elapsed() > deadline.count())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The program started with its home, data and configuration folders under `home`,
// its standard input fed `input` and closed; standard error a pipe or a terminal.
class CliProcess {
public:
    CliProcess(const QStringList &arguments, const QString &home, const QByteArray &input = {},
               StandardError standardError = StandardError::Pipe) {
        const QProcessEnvironment environment = cliEnvironment(home);
        process_.setProcessEnvironment(environment);
        if (standardError == StandardError::Terminal)
            openTerminal();
        process_.start(TOLVERA_CLI, arguments);
        if (terminalSide_ >= 0)
            ::close(terminalSide_); // the child holds it now
        process_.waitForStarted();
        // Written now: nothing pumps the process's pipes while a test polls.
        if (!input.isEmpty()) {
            process_.write(input);
            // Writes until nothing is queued or a 10-second wait fails; no event loop runs here to
            // flush QProcess's buffer later.
            while (process_.bytesToWrite() > 0 && process_.waitForBytesWritten(10'000)) {
            }
        }
        // Closing gives the program end of file right after its input, also when no input was
        // given.
        process_.closeWriteChannel();
    }
    ~CliProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
        if (ourSide_ >= 0)
            ::close(ourSide_);
    }
    CliProcess(const CliProcess &) = delete;
    CliProcess &operator=(const CliProcess &) = delete;

    // Sends the signal straight to the child's pid, so a test can interrupt the program before
    // finish.
    void signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }

    CliRun finish(std::chrono::milliseconds limit = std::chrono::seconds(90)) {
        QElapsedTimer waited;
        waited.start();
        // Waits in 20 ms steps and drains the terminal between them, so a child writing much to
        // the terminal does not stall on a full buffer.
        while (!process_.waitForFinished(20)) {
            drainTerminal();
            if (waited.elapsed() > limit.count() || process_.state() == QProcess::NotRunning)
                break;
        }
        drainTerminal();
        CliRun run;
        // A crash counts as -1, whatever exit code QProcess holds.
        run.code = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
        run.out = process_.readAllStandardOutput();
        // With a terminal, standard error is what was collected from it; otherwise it is read from
        // the pipe.
        run.err = ourSide_ >= 0 ? QString::fromUtf8(terminal_)
                                : QString::fromUtf8(process_.readAllStandardError());
        return run;
    }

private:
    void openTerminal() {
        ourSide_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // On any failure no child modifier is installed, and the child's standard error stays the
        // default pipe.
        if (ourSide_ < 0 || ::grantpt(ourSide_) != 0 || ::unlockpt(ourSide_) != 0)
            return;
        terminalSide_ = ::open(::ptsname(ourSide_), O_RDWR | O_NOCTTY);
        const int side = terminalSide_;
        // Runs in the child between fork and exec; the descriptor is captured by value because the
        // member may change afterwards.
        process_.setChildProcessModifier([side] { ::dup2(side, STDERR_FILENO); });
    }
    void drainTerminal() {
        if (ourSide_ < 0)
            return;
        pollfd ready{ourSide_, POLLIN, 0};
        char buffer[4096];
        // A zero timeout reads only what is ready now, so draining never blocks the wait loop.
        while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
            const ssize_t got = ::read(ourSide_, buffer, sizeof buffer);
            if (got <= 0)
                return;
            terminal_.append(buffer, got);
        }
    }

    QProcess process_;
    int ourSide_ = -1;
    int terminalSide_ = -1;
    QByteArray terminal_;
};

inline CliRun runCli(const QStringList &arguments, const QString &home,
                     const QByteArray &input = {},
                     StandardError standardError = StandardError::Pipe) {
    CliProcess process(arguments, home, input, standardError);
    return process.finish();
}

} // namespace tolvera::test
