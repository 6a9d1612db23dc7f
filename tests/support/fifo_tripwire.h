#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

// A FIFO that tells whether anything opened it to read. A FIFO blocks its reader
// until a writer comes: a window that reads one named by a remote page hangs for
// good. Here a writer answers every reader with an empty file at once, so that a
// faulty window fails its test instead of hanging it, and counts the readers.
class FifoTripwire {
public:
    // Made in `folder` (created when missing), which a test may need in lower case:
    // pages reach the window lower-cased.
    FifoTripwire(const QString &folder, const QString &name)
        : path_(QDir(folder).filePath(name))
        , encoded_(QFile::encodeName(path_)) {
        QDir().mkpath(folder);
        made_ = ::mkfifo(encoded_.constData(), 0600) == 0;
        if (made_)
            writer_ = std::thread([this] { answerReaders(); });
    }
    ~FifoTripwire() {
        if (made_) {
            done_ = true;
            // Opened here to read, so the writer's last open returns.
            const int fd = ::open(encoded_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            writer_.join();
            if (fd >= 0)
                ::close(fd);
            QFile::remove(path_);
        }
    }
    FifoTripwire(const FifoTripwire &) = delete;
    FifoTripwire &operator=(const FifoTripwire &) = delete;

    bool made() const { return made_; }
    const QString &path() const { return path_; }
    int reads() const { return reads_.load(); }

private:
    void answerReaders() {
        while (true) {
            const int fd = ::open(encoded_.constData(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd); // the reader sees an empty file and goes on
            if (done_)
                return;
            reads_ += fd >= 0;
        }
    }

    QString path_;
    QByteArray encoded_;
    bool made_ = false;
    std::atomic<bool> done_{false};
    std::atomic<int> reads_{0};
    std::thread writer_;
};

} // namespace testsupport
