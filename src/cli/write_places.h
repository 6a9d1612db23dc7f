#pragma once

#include <QString>
#include <optional>

namespace tolvera::cli {

// The places a command writes to, checked before its first query: a run of many
// sites must not be wasted on a file that could never be written, and a history
// store named on the command line gets no folder made for it.

// Why the output cannot be written to `path` (replaced whole, through a temporary
// file beside it), or nothing when it can as far as can be told beforehand.
std::optional<QString> outputPlaceProblem(const QString &path);

// Why `path`, given as the history store, cannot be one: its folder must already
// be there; only the file itself is made.
std::optional<QString> storePlaceProblem(const QString &path);

} // namespace tolvera::cli
