#include "platform/csv_file.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>

namespace tolvera {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Blanks at either end are quoted too: some spreadsheet programs trim them off a
// bare field, and the numbers and names exported here are to come back unchanged.
bool needsQuotes(const QString &field) {
    if (field.isEmpty())
        return false;
    if (isBlank(field.front()) || isBlank(field.back()))
        return true;
    for (const QChar c : field)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

bool isPlainNumber(const QString &field) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return number.match(field).hasMatch();
}

bool isFormulaSign(QChar c) {
    return c == u'=' || c == u'+' || c == u'-' || c == u'@';
}

// Hosts and titles are chosen by remote sites, and a spreadsheet program runs a
// field that begins like a formula: such a field gets a leading apostrophe, which
// those programs read as "this is text" (OWASP's advice against CSV injection).
// Blanks in front do not save it: a program that trims a field (" =cmd") finds the
// formula all the same. A negative or signed number is left as it is.
QString defused(const QString &field) {
    const QString trimmed = field.trimmed();
    if (trimmed.isEmpty())
        return field;
    // A leading tab or CR is a formula's start of its own to some programs.
    const bool tabOrReturn = field.front() == u'\t' || field.front() == u'\r';
    if (!tabOrReturn && (!isFormulaSign(trimmed.front()) || isPlainNumber(trimmed)))
        return field;
    return u'\'' + field;
}

void appendField(QByteArray &out, const QString &value) {
    const QString field = defused(value);
    if (!needsQuotes(field)) {
        out += field.toUtf8();
        return;
    }
    QString quoted = field;
    quoted.replace(u'"', QStringLiteral("\"\""));
    out += '"';
    out += quoted.toUtf8();
    out += '"';
}

QString failure(const QString &path, const QString &reason) {
    return QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

QByteArray csvDocument(const QList<QStringList> &rows) {
    QByteArray out("\xEF\xBB\xBF");
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += ',';
            appendField(out, row.at(i));
        }
        out += "\r\n";
    }
    return out;
}

bool writeCsvFile(const QString &path, const QList<QStringList> &rows, QString *error) {
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = failure(path, reason);
        return false;
    };
    // Written beside the target and renamed over it only when whole. The flush and
    // the error state are checked before commit(): a write that fails while the
    // buffer is emptied inside commit() is not always reported there, and the cut-off
    // file would then replace the good one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const QByteArray bytes = csvDocument(rows);
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        // A write that stops part way (a full disk) leaves Qt's error text at
        // "Unknown error"; the system's own reason says more. `file` throws the
        // unfinished copy away.
        const int code = errno;
        return fail(code != 0 ? qt_error_string(code) : file.errorString());
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace tolvera
