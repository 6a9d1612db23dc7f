#pragma once

#include <QStringList>

namespace tolvera::cli {

// tolvera-cli after its QCoreApplication is made: reads the arguments (those after
// the program's name), runs what they ask for and returns the exit code (see
// exit_codes.h). Needs the application name "tolvera": the history is the window's.
int runCli(const QStringList &arguments);

} // namespace tolvera::cli
