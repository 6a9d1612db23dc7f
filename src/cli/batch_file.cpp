#include "cli/batch_file.h"

#include "fetch/text.h"

#include <QFile>
#include <QStringDecoder>
#include <cstdio>

namespace tolvera::cli {

namespace {

BatchList mistake(const QString &message) {
    return {{}, message};
}

// A site holds no blank: a line like "shop.example.com 陶瓷" most likely meant a tab.
bool hasBlank(const QString &site) {
    for (const QChar c : site)
        if (c.isSpace())
            return true;
    return false;
}

} // namespace

BatchList parseBatch(const QByteArray &bytes) {
    QByteArray content = bytes;
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(content);
    if (decoder.hasError())
        return mistake(QStringLiteral("网址列表不是 UTF-8 文本"));
    BatchList list;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype number = 0; number < lines.size(); ++number) {
        const QString line = trimControls(lines[number]); // a CR before the LF too
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        BatchEntry entry{trimControls(line.left(tab)),
                         tab < 0 ? QString() : trimControls(line.mid(tab + 1))};
        if (hasBlank(entry.site))
            return mistake(QStringLiteral("网址列表第 %1 行的网址里有空格（关键字请用制表符隔开）")
                               .arg(number + 1));
        list.entries.push_back(std::move(entry));
    }
    if (list.entries.empty())
        return mistake(QStringLiteral("网址列表里没有网址"));
    return list;
}

BatchList readBatch(const QString &path) {
    QFile file;
    const bool opened = path == QLatin1String("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        return mistake(QStringLiteral("无法读取网址列表 %1：%2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return mistake(QStringLiteral("无法读取网址列表 %1：%2").arg(path, file.errorString()));
    return parseBatch(bytes);
}

} // namespace tolvera::cli
