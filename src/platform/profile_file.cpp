#include "platform/profile_file.h"

#include "platform/charset.h"
#include "platform/unique_fd.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <thread>

namespace tolvera {

namespace {

// One line of the file without its line end.
using Lines = QList<QByteArray>;

struct ParsedFile {
    Lines lines;
    QByteArray lineEnd = "\r\n"; // the profile functions' own line end for new files
    bool endsWithLineEnd = true;
};

ParsedFile parse(const QByteArray &bytes) {
    ParsedFile file;
    if (bytes.isEmpty())
        return file;
    file.lineEnd = bytes.contains("\r\n") || !bytes.contains('\n') ? "\r\n" : "\n";
    file.endsWithLineEnd = bytes.endsWith('\n');
    file.lines = bytes.split('\n');
    if (file.endsWithLineEnd)
        file.lines.removeLast();
    for (QByteArray &line : file.lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return file;
}

QByteArray join(const ParsedFile &file) {
    QByteArray out = file.lines.join(file.lineEnd);
    if (file.endsWithLineEnd && !file.lines.isEmpty())
        out += file.lineEnd;
    return out;
}

bool sameName(const QByteArray &a, const QString &b) {
    return decodeGbk(a.trimmed()).compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Length of the GB18030 character that starts at bytes[i].
qsizetype characterLength(const QByteArray &bytes, qsizetype i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x81 || lead == 0xFF || i + 1 >= bytes.size())
        return 1;
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return second >= 0x30 && second <= 0x39 ? 4 : 2;
}

// "[name]" with optional blanks around; anything else is not a section head. The
// closing bracket is looked for character by character: "]" is also the second
// byte of some GBK characters (乚 is 81 5D), which must not end the name.
std::optional<QByteArray> sectionName(const QByteArray &line) {
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    for (qsizetype i = 1; i < t.size(); i += characterLength(t, i))
        if (t[i] == ']')
            return t.mid(1, i - 1);
    return std::nullopt;
}

struct Span {
    qsizetype head = -1;    // the section's own line
    qsizetype end = -1;     // one past its last line
    qsizetype keyLine = -1; // the key's line, when present
};

Span locate(const Lines &lines, const QString &section, const QString &key) {
    Span span;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (span.head >= 0 && name) {
            span.end = i;
            return span;
        }
        if (span.head < 0) {
            if (name && sameName(*name, section))
                span.head = i;
            continue;
        }
        const qsizetype eq = lines[i].indexOf('=');
        if (span.keyLine < 0 && eq > 0 && sameName(lines[i].left(eq), key))
            span.keyLine = i;
    }
    if (span.head >= 0)
        span.end = lines.size();
    return span;
}

QByteArray capped(const QByteArray &value) {
    qsizetype end = 0;
    while (end < value.size()) {
        const qsizetype next = end + characterLength(value, end);
        if (next > ProfileFile::kMaxValueBytes)
            break;
        end = next;
    }
    return value.left(end);
}

// Two instances writing different keys at once would each read the old file, and
// the later rename would drop the other's key: a write holds an exclusive lock from
// its read to its rename. The file itself is replaced at every write, taking any
// lock on it along, so the lock lives on a file of its own beside it, never removed
// (removing it would let two writers lock two different files). -1 when there is
// none to be had, a read-only folder say, or a holder that keeps it past any write's
// time (a hung instance must not freeze this one's window): the write then goes
// ahead unlocked, as it would have before, rather than failing or waiting for good.
int lockBeside(const QString &path) {
    constexpr auto kPatience = std::chrono::seconds(2);
    constexpr auto kRetry = std::chrono::milliseconds(5);
    const QByteArray name = QFile::encodeName(path + QStringLiteral(".lock"));
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return -1;
        }
        std::this_thread::sleep_for(kRetry);
    }
    return fd;
}

} // namespace

QString ProfileFile::read(const QString &section, const QString &key) const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const ParsedFile parsed = parse(file.readAll());
    const Span span = locate(parsed.lines, section, key);
    if (span.keyLine < 0)
        return {};
    const QByteArray &line = parsed.lines[span.keyLine];
    return decodeGbk(capped(line.mid(line.indexOf('=') + 1)));
}

bool ProfileFile::write(const QString &section, const QString &key, const QString &value) const {
    const QFileInfo info(path_);
    if (info.exists() && (!info.isFile() || !info.isWritable()))
        return false;
    // Released, by the close, only when the new file is in place or the write failed.
    const UniqueFd lock(lockBeside(path_));
    // Looked at again under the lock: another instance may have created it meanwhile.
    QByteArray existing;
    if (QFileInfo::exists(path_)) {
        QFile in(path_);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        existing = in.readAll();
    }
    ParsedFile parsed = parse(existing);
    // A value is one line: a line break in it would forge other keys.
    QString oneLine = value;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray entry = encodeGbk(key) + '=' + encodeGbk(oneLine);

    const Span span = locate(parsed.lines, section, key);
    if (span.keyLine >= 0) {
        parsed.lines[span.keyLine] = entry;
    } else if (span.head >= 0) {
        qsizetype at = span.end;
        while (at > span.head + 1 && parsed.lines[at - 1].trimmed().isEmpty())
            --at;
        parsed.lines.insert(at, entry);
    } else {
        parsed.lines.append('[' + encodeGbk(section) + ']');
        parsed.lines.append(entry);
    }
    parsed.endsWithLineEnd = true;

    // Written beside the file and renamed over it only when whole, so that a crash or
    // a full disk never leaves half a file. The flush is checked here: a write that
    // fails while QSaveFile empties its buffer inside commit() is not seen there, and
    // the cut-off file would replace the good one.
    QSaveFile out(path_);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = join(parsed);
    if (out.write(bytes) != bytes.size() || !out.flush())
        return false; // the unfinished file is discarded with `out`
    return out.commit();
}

} // namespace tolvera
