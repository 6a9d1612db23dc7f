#include "cli/batch_file.h"

#include "cli/typed_text.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <unistd.h>

namespace tolvera::cli {

namespace {

// What one read asks for: small beside the limits, so that a line or a batch is
// refused within a piece of its limit.
constexpr qint64 kPieceBytes = 64 * 1024;

BatchList mistake(const QString &message) {
    return {{}, message};
}

QString sizeText(qint64 bytes) {
    constexpr qint64 mebibyte = qint64(1) << 20;
    return bytes % mebibyte == 0 ? QStringLiteral("%1 MiB").arg(bytes / mebibyte)
                                 : QStringLiteral("%1 字节").arg(bytes);
}

// A site holds no blank: a line like "shop.example.com 陶瓷" most likely meant a tab.
bool hasBlank(const QString &site) {
    for (const QChar c : site)
        if (c.isSpace())
            return true;
    return false;
}

// The list a line at a time as its bytes come, each line checked when its LF comes;
// it holds one unfinished line at most, never the file.
class BatchParser {
public:
    explicit BatchParser(const BatchLimits &limits)
        : limits_(limits) {}

    // False once the list is refused.
    bool feed(QByteArrayView bytes);
    BatchList finish();

private:
    bool feedLines(QByteArrayView bytes);
    bool takeLine(QByteArrayView bytes);
    bool takeEntry(const QString &line);
    bool refuse(const QString &fault);

    const BatchLimits limits_;
    QByteArray pending_;    // the line begun, its LF not come yet
    qint64 linesEnded_ = 0; // the line at fault is the next one
    qint64 bytesRead_ = 0;
    BatchList list_;
};

bool BatchParser::feed(QByteArrayView bytes) {
    if (!list_.mistake.isEmpty())
        return false;
    const qint64 room = limits_.batchBytes - bytesRead_;
    const bool past = bytes.size() > room;
    const QByteArrayView within = past ? bytes.first(room) : bytes;
    bytesRead_ += within.size();
    if (!feedLines(within))
        return false;
    if (past)
        return refuse(
            QStringLiteral("处超过了整个列表 %1 的上限").arg(sizeText(limits_.batchBytes)));
    return true;
}

bool BatchParser::feedLines(QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView piece = end < 0 ? bytes : bytes.first(end);
        if (pending_.size() + piece.size() > limits_.lineBytes)
            return refuse(QStringLiteral("超过了每行 %1 的上限").arg(sizeText(limits_.lineBytes)));
        if (end < 0) {
            pending_.append(piece);
            return true;
        }
        bool taken = false;
        if (pending_.isEmpty()) {
            taken = takeLine(piece);
        } else {
            pending_.append(piece);
            taken = takeLine(pending_);
            pending_.resize(0); // its room kept for the next long line
        }
        if (!taken)
            return false;
        bytes = bytes.sliced(end + 1);
    }
    return true;
}

BatchList BatchParser::finish() {
    if (list_.mistake.isEmpty() && !pending_.isEmpty())
        takeLine(pending_); // the last line, without a line end
    if (list_.mistake.isEmpty() && list_.entries.empty())
        return mistake(QStringLiteral("网址列表里没有网址"));
    if (!list_.mistake.isEmpty())
        list_.entries.clear();
    return std::move(list_);
}

bool BatchParser::takeLine(QByteArrayView bytes) {
    if (linesEnded_ == 0 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString line = decoder.decode(bytes);
    if (decoder.hasError())
        return refuse(QStringLiteral("不是 UTF-8 文本"));
    const bool taken = takeEntry(withoutEdgeBlanks(line)); // a CR before the LF too
    ++linesEnded_;
    return taken;
}

bool BatchParser::takeEntry(const QString &line) {
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return true;
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    BatchEntry entry{withoutEdgeBlanks(line.left(tab)),
                     tab < 0 ? QString() : withoutEdgeBlanks(line.mid(tab + 1))};
    for (const QString *field : {&entry.site, &entry.keyword})
        if (const std::optional<char16_t> control = firstControl(*field))
            return refuse(
                QStringLiteral("的%1里有控制字符 %2")
                    .arg(field == &entry.site ? QStringLiteral("网址") : QStringLiteral("关键字"),
                         controlName(*control)));
    if (hasBlank(entry.site))
        return refuse(QStringLiteral("的网址里有空格（关键字请用制表符隔开）"));
    if (qsizetype(list_.entries.size()) >= limits_.sites)
        return refuse(QStringLiteral("超出了 %1 个网址的上限").arg(limits_.sites));
    list_.entries.push_back(std::move(entry));
    return true;
}

bool BatchParser::refuse(const QString &fault) {
    list_.mistake = QStringLiteral("网址列表第 %1 行").arg(linesEnded_ + 1) + fault;
    return false;
}

} // namespace

BatchList parseBatch(const QByteArray &bytes, const BatchLimits &limits) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readBatch(buffer, QString(), limits);
}

BatchList readBatch(QIODevice &device, const QString &name, const BatchLimits &limits) {
    BatchParser parser(limits);
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = device.read(piece.data(), piece.size());
        if (got < 0)
            return mistake(
                QStringLiteral("无法读取网址列表 %1：%2").arg(name, device.errorString()));
        if (got == 0 || !parser.feed(QByteArrayView(piece.constData(), got)))
            break;
    }
    return parser.finish();
}

BatchList readBatch(const QString &path) {
    QFile file;
    const QIODevice::OpenMode mode = QIODevice::ReadOnly | QIODevice::Unbuffered;
    const bool opened = path == QLatin1String("-") ? file.open(STDIN_FILENO, mode)
                                                   : (file.setFileName(path), file.open(mode));
    if (!opened)
        return mistake(QStringLiteral("无法读取网址列表 %1：%2").arg(path, file.errorString()));
    return readBatch(file, path, kBatchLimits);
}

} // namespace tolvera::cli
