#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tolvera {

// The rows as a CSV document (RFC 4180): UTF-8 behind a byte-order mark, which
// spreadsheet programs need to read Chinese as UTF-8 rather than the local code
// page; fields joined by ',', every record ended by CRLF. A field holding ',', '"',
// CR or LF, or beginning or ending with a blank, is quoted, its quotes doubled.
// A field whose first non-blank character is '=', '+', '-' or '@', or that begins
// with a tab or a CR, and is no plain number gets a leading apostrophe, so that no
// spreadsheet program runs it as a formula.
QByteArray csvDocument(const QList<QStringList> &rows);

// Writes csvDocument(rows) to `path`, replacing the file there only once the whole
// document is on disk. On failure returns false, leaves any old file as it was and
// puts into *error (when given) the message to show the user.
bool writeCsvFile(const QString &path, const QList<QStringList> &rows, QString *error);

} // namespace tolvera
