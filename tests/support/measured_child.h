#pragma once

#include "cli_environment.h"

#include <QByteArray>
#include <QDir>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryFile>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tolvera::test {

// A sanitizer's shadow memory takes terabytes of address space and its quarantine keeps
// what was freed: neither a limit on the address space nor a peak of memory says
// anything about the program then.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoryMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kMemoryMeasurable = false;
#else
inline constexpr bool kMemoryMeasurable = true;
#endif
#else
inline constexpr bool kMemoryMeasurable = true;
#endif

struct MeasuredRun {
    bool ended = false; // by itself, before the deadline
    int code = -1;      // its exit code; -1 when a signal ended it
    long peakKiB = 0;   // its own largest resident set
    QString err;
};

// A program in a child process of the test's own making, so that its own peak memory
// can be read when it ends (wait4; QProcess reaps its children itself), under a limit
// of its address space that stops a program reading without bound before it takes the
// machine. Its home and data folders are under `home`, its standard input is the
// descriptor `input` (the caller's to close), its standard output goes nowhere.
class MeasuredChild {
public:
    MeasuredChild(const QString &program, const QStringList &arguments, const QString &home,
                  int input, rlim_t addressSpace) {
        errors_.open();
        std::vector<QByteArray> argumentBytes{program.toLocal8Bit()};
        for (const QString &argument : arguments)
            argumentBytes.push_back(argument.toLocal8Bit());
        const QProcessEnvironment environment = cliEnvironment(home);
        std::vector<QByteArray> environmentBytes;
        for (const QString &entry : environment.toStringList())
            environmentBytes.push_back(entry.toLocal8Bit());
        // Everything the child touches is made before fork: after it, only calls that
        // are safe in a copy of a process with threads.
        std::vector<char *> argv = pointers(argumentBytes);
        std::vector<char *> envp = pointers(environmentBytes);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const int errors = errors_.handle();
        pid_ = ::fork();
        if (pid_ == 0) {
            if (addressSpace != RLIM_INFINITY) {
                const rlimit limit{addressSpace, addressSpace};
                ::setrlimit(RLIMIT_AS, &limit);
            }
            ::dup2(input, STDIN_FILENO);
            ::dup2(nowhere, STDOUT_FILENO);
            ::dup2(errors, STDERR_FILENO);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(nowhere);
    }
    ~MeasuredChild() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    MeasuredChild(const MeasuredChild &) = delete;
    MeasuredChild &operator=(const MeasuredChild &) = delete;

    // Waits for the child to end by itself within the deadline; past it, kills it.
    MeasuredRun finish(std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
        MeasuredRun run;
        if (pid_ <= 0)
            return run;
        const auto giveUp = std::chrono::steady_clock::now() + deadline;
        int status = 0;
        rusage usage{};
        for (;;) {
            if (::wait4(pid_, &status, WNOHANG, &usage) == pid_) {
                run.ended = true;
                break;
            }
            if (std::chrono::steady_clock::now() > giveUp) {
                ::kill(pid_, SIGKILL);
                ::wait4(pid_, &status, 0, &usage);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        reaped_ = true;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakKiB = usage.ru_maxrss;
        errors_.seek(0);
        run.err = QString::fromUtf8(errors_.readAll());
        return run;
    }

private:
    static std::vector<char *> pointers(std::vector<QByteArray> &texts) {
        std::vector<char *> result;
        for (QByteArray &text : texts)
            result.push_back(text.data());
        result.push_back(nullptr);
        return result;
    }

    QTemporaryFile errors_;
    pid_t pid_ = -1;
    bool reaped_ = false;
};

} // namespace tolvera::test
