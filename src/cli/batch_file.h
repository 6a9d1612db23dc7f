#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace tolvera::cli {

// One line of a batch file: a site, and the keyword to rank it for, if any.
struct BatchEntry {
    QString site;
    QString keyword;
};

// A batch file read, or why it cannot be: the message names the line at fault.
struct BatchList {
    std::vector<BatchEntry> entries;
    QString mistake; // empty when the list is usable
};

// The sites of a batch file's bytes: UTF-8, a byte-order mark allowed; one site a
// line, the keyword after a tab; blank lines and lines whose first non-blank
// character is '#' are skipped. Line ends may be LF or CRLF.
BatchList parseBatch(const QByteArray &bytes);

// The file at `path` ("-": standard input) read and parsed; a file that cannot be
// read, or names no site, is a mistake.
BatchList readBatch(const QString &path);

} // namespace tolvera::cli
