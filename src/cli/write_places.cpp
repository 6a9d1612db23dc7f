#include "cli/write_places.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace tolvera::cli {

namespace {

QString shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// access() rather than QFileInfo::isWritable(): it asks the kernel, which knows
// about read-only mounts and root's rights.
bool writable(const QString &path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// Both files are made or replaced beside themselves (a temporary file, the store's
// journal and lock): the folder must be there and writable, and the name must not
// be a folder or a file that may not be replaced.
std::optional<QString> fileProblem(const QString &path, const QString &what) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists())
        return QStringLiteral("无法写入%1 %2：文件夹 %3 不存在")
            .arg(what, shown(path), shown(folder));
    if (!folderInfo.isDir())
        return QStringLiteral("无法写入%1 %2：%3 不是文件夹").arg(what, shown(path), shown(folder));
    if (file.isDir())
        return QStringLiteral("无法写入%1 %2：这是一个文件夹").arg(what, shown(path));
    if (!writable(folder) || (file.exists() && !writable(path)))
        return QStringLiteral("无法写入%1 %2：没有写入权限").arg(what, shown(path));
    return std::nullopt;
}

} // namespace

std::optional<QString> outputPlaceProblem(const QString &path) {
    return fileProblem(path, QString());
}

std::optional<QString> storePlaceProblem(const QString &path) {
    return fileProblem(path, QStringLiteral("历史记录"));
}

} // namespace tolvera::cli
