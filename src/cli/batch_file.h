#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

class QIODevice;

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

// How much of a batch file is read before it is refused: a list past these is a
// mistake (an endless stream like /dev/zero included), never a process that eats
// all memory. The usage text and the README name the same figures.
struct BatchLimits {
    qint64 lineBytes = qint64(1) << 20;   // a line's bytes before its LF
    qsizetype sites = 100'000;            // entries (comments and blank lines not counted)
    qint64 batchBytes = qint64(64) << 20; // the whole file
};
inline constexpr BatchLimits kBatchLimits{};

// The sites of a batch file's bytes: UTF-8, a byte-order mark allowed; one site a
// line, the keyword after a tab; blank lines and lines whose first non-blank
// character is '#' are skipped. Line ends may be LF or CRLF. A site or keyword
// holding a control character is a mistake.
BatchList parseBatch(const QByteArray &bytes, const BatchLimits &limits = kBatchLimits);

// The same, read from `device` (called `name` in a message) a piece at a time, up to
// the first mistake: what follows a fault is never read.
BatchList readBatch(QIODevice &device, const QString &name,
                    const BatchLimits &limits = kBatchLimits);

// The file at `path` ("-": standard input) read and parsed; a file that cannot be
// read, or names no site, is a mistake.
BatchList readBatch(const QString &path);

} // namespace tolvera::cli
