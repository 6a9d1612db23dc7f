#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

namespace tolvera::test {

// A file's bytes, or "<missing>" when it cannot be read: a comparison then says so.
inline QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Puts exactly these bytes into the file (a QTest check: call it from a test function).
inline void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace tolvera::test
