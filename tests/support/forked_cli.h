#pragma once

#include "cli_environment.h"
#include "cli_process.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace tolvera::test {

// How a child ended, as its parent (a shell) sees it.
struct ChildEnd {
    bool exited = false; // else killed by `signal`, or still running at the deadline
    int code = -1;
    int signal = 0;
};

// tolvera-cli started by fork and exec, for what QProcess does not arrange: a
// controlling terminal whose Ctrl+C reaches the program as a typed one does,
// signals inherited as ignored (nohup), a standard output nobody reads, and the
// parent's own view of the end (an exit code, or killed by a signal).
class ForkedCli {
public:
    enum class Output {
        Files,      // standard output and error into files of their own
        Terminal,   // both onto a pseudo-terminal, read back as bytes
        ClosedPipe, // standard output a pipe whose reader is gone (`| true`); error a file
    };
    struct Setup {
        Output output = Output::Files;
        // Standard input is the program's controlling terminal, the program alone in
        // its foreground process group: a typed Ctrl+C signals it.
        bool terminalInput = false;
        std::vector<int> ignored; // signals the program starts with ignored
    };

    ForkedCli(const QStringList &arguments, const QString &home, const Setup &setup)
        : home_(home)
        , onTerminal_(setup.output == Output::Terminal) {
        std::vector<std::string> argv = {TOLVERA_CLI};
        for (const QString &argument : arguments)
            argv.push_back(argument.toStdString());
        std::vector<std::string> env;
        const QProcessEnvironment environment = cliEnvironment(home);
        for (const QString &entry : environment.toStringList())
            env.push_back(entry.toStdString());
        std::vector<char *> argPointers = pointers(argv);
        std::vector<char *> envPointers = pointers(env);

        const bool terminal = setup.output == Output::Terminal || setup.terminalInput;
        int terminalSide = -1;
        if (terminal) {
            master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
                return;
            terminalSide = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
            termios settings{};
            if (::tcgetattr(terminalSide, &settings) == 0) {
                settings.c_oflag &= ~tcflag_t(OPOST); // the bytes as written, no CR added
                ::tcsetattr(terminalSide, TCSANOW, &settings);
            }
        }
        const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int outFile = ::open(outPath().toLocal8Bit().constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int errFile = ::open(errPath().toLocal8Bit().constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int gone[2] = {-1, -1};
        if (setup.output == Output::ClosedPipe && ::pipe2(gone, O_CLOEXEC) != 0)
            return;
        const int in = setup.terminalInput ? terminalSide : nothing;
        const int out = setup.output == Output::Terminal     ? terminalSide
                        : setup.output == Output::ClosedPipe ? gone[1]
                                                             : outFile;
        const int err = setup.output == Output::Terminal ? terminalSide : errFile;

        pid_ = ::fork();
        if (pid_ == 0) {
            // Only calls that are safe between fork and exec in a threaded program.
            if (setup.terminalInput) {
                ::setsid();
                ::ioctl(terminalSide, TIOCSCTTY, 0);
            }
            ::dup2(in, STDIN_FILENO);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            struct sigaction action = {};
            sigemptyset(&action.sa_mask);
            for (int number = 1; number < NSIG; ++number) {
                action.sa_handler = SIG_DFL;
                for (const int ignored : setup.ignored)
                    if (ignored == number)
                        action.sa_handler = SIG_IGN;
                ::sigaction(number, &action, nullptr);
            }
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execve(argv[0].c_str(), argPointers.data(), envPointers.data());
            ::_exit(127);
        }
        for (const int fd : {terminalSide, nothing, outFile, errFile, gone[0], gone[1]})
            if (fd >= 0)
                ::close(fd); // the reader of `gone` goes before the program writes
    }
    ~ForkedCli() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (master_ >= 0)
            ::close(master_);
    }
    ForkedCli(const ForkedCli &) = delete;
    ForkedCli &operator=(const ForkedCli &) = delete;

    bool started() const { return pid_ > 0; }
    void signal(int number) const { ::kill(pid_, number); }
    // Keys typed at the terminal, as a person types them.
    void type(const QByteArray &keys) const {
        [[maybe_unused]] const ssize_t written = ::write(master_, keys.constData(), keys.size());
    }

    ChildEnd finish(std::chrono::milliseconds limit = std::chrono::seconds(90)) {
        ChildEnd end;
        QElapsedTimer waited;
        waited.start();
        while (!ended_) {
            drainTerminal(20);
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                end.exited = WIFEXITED(status);
                end.code = end.exited ? WEXITSTATUS(status) : -1;
                end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            } else if (waited.elapsed() > limit.count()) {
                break;
            }
        }
        drainTerminal(0);
        return end;
    }

    // What the program wrote: standard output and error, or the terminal's bytes.
    QByteArray out() const { return onTerminal_ ? terminal_ : fileBytes(outPath()); }
    QString err() const {
        return QString::fromUtf8(onTerminal_ ? terminal_ : fileBytes(errPath()));
    }
    QByteArray outSoFar() const { return fileBytes(outPath()); }

private:
    static std::vector<char *> pointers(std::vector<std::string> &texts) {
        std::vector<char *> list;
        for (std::string &text : texts)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    }
    static QByteArray fileBytes(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString outPath() const { return home_ + "/stdout"; }
    QString errPath() const { return home_ + "/stderr"; }

    void drainTerminal(int waitMs) {
        if (master_ < 0) {
            if (waitMs > 0)
                ::poll(nullptr, 0, waitMs);
            return;
        }
        pollfd ready{master_, POLLIN, 0};
        char buffer[4096];
        while (::poll(&ready, 1, waitMs) > 0 && (ready.revents & POLLIN)) {
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0)
                return;
            terminal_.append(buffer, got);
            waitMs = 0;
        }
    }

    QString home_;
    bool onTerminal_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int master_ = -1;
    QByteArray terminal_;
};

} // namespace tolvera::test
