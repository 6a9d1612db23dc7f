#pragma once

namespace tolvera::cli {

// What tolvera-cli tells the shell, most telling first when several apply:
// an interrupt, then output or history not written, then nothing asked, then
// figures that failed.
inline constexpr int kAllReal = 0;       // every figure real (a doubtful one counts as real)
inline constexpr int kSomeFailed = 1;    // the runs ended, some figures failed
inline constexpr int kUsageError = 2;    // the command line or the batch file is at fault
inline constexpr int kNotWritten = 3;    // the output or the history store could not be written
inline constexpr int kNothingAsked = 4;  // no service answered: no network, or all unreachable
inline constexpr int kInterrupted = 130; // Ctrl+C (128 + SIGINT), as shells say it
inline constexpr int kHungUp = 129;      // the terminal closed (128 + SIGHUP)
inline constexpr int kTerminated = 143;  // a service manager's stop (128 + SIGTERM)

// The exit code of runs stopped by a signal: 128 + its number, as shells say it.
constexpr int exitCodeOfSignal(int signal) {
    return 128 + signal;
}

} // namespace tolvera::cli
