#include "cli/cli_program.h"
#include "platform/open_file_limit.h"
#include "runs/worker_threads.h"

#include <QCoreApplication>
#include <chrono>
#include <csignal>

int main(int argc, char **argv) {
    // libcurl runs with CURLOPT_NOSIGNAL: a peer that closes early must not kill us,
    // nor does a reader of our output that goes away (that is an unwritten output).
    std::signal(SIGPIPE, SIG_IGN);
    tolvera::raiseOpenFileLimit();
    QCoreApplication app(argc, argv);
    // The window's name: its history store is this program's too.
    QCoreApplication::setApplicationName(QStringLiteral("tolvera"));
    const int code = tolvera::cli::runCli(QCoreApplication::arguments().mid(1));
    // Requests still in flight (after Ctrl+C) are aborted; their threads end in moments.
    return tolvera::endProgramThreads(code, std::chrono::milliseconds(900));
}
