#include "cli/cli_program.h"
#include "cli/exit_codes.h"
#include "cli/interrupt_watch.h"
#include "platform/open_file_limit.h"
#include "runs/worker_threads.h"

#include <QCoreApplication>
#include <chrono>
#include <csignal>

int main(int argc, char **argv) {
    // libcurl runs with CURLOPT_NOSIGNAL: a peer that closes early must not kill us,
    // nor does a reader of our output that stops early (`| head -1`): it took what it wanted.
    std::signal(SIGPIPE, SIG_IGN);
    tolvera::raiseOpenFileLimit();
    QCoreApplication app(argc, argv);
    // The window's name: its history store is this program's too.
    QCoreApplication::setApplicationName(QStringLiteral("tolvera"));
    const int code = tolvera::cli::runCli(QCoreApplication::arguments().mid(1));
    // Requests still in flight (after Ctrl+C) are aborted; their threads end in moments.
    constexpr std::chrono::milliseconds kThreadsEndWithin{900};
    if (code == tolvera::cli::kInterrupted && tolvera::cli::ctrlCFromTerminal()) {
        // The output is written and the runs recorded: now the shell must see the
        // Ctrl+C itself, or a loop that runs this program would go on to its next turn.
        tolvera::endAllThreads(kThreadsEndWithin);
        tolvera::cli::endByCtrlC();
    }
    return tolvera::endProgramThreads(code, kThreadsEndWithin);
}
