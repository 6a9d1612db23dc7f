#include "history/store_lock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace tolvera {

namespace {

bool lock(int fd, int operation) {
    int rc;
    do
        rc = ::flock(fd, operation);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

StoreLock::StoreLock(const QString &store)
    : path_(lockFileOf(store)) {}

StoreLock::~StoreLock() {
    if (!fd_.valid())
        return;
    // Alone with it, the file goes: nobody else has it open under its name, and one
    // who opens it from now on finds a new file (see stillTheFileAtThePath).
    if (alone_ || lock(fd_.get(), LOCK_EX | LOCK_NB))
        ::unlink(QFile::encodeName(path_).constData());
}

QString StoreLock::lockFileOf(const QString &store) {
    return store + QStringLiteral("-lock");
}

bool StoreLock::openCurrentFile() {
    const QByteArray name = QFile::encodeName(path_);
    fd_.reset(::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!fd_.valid()) // a folder we may read but not write: a lock file left there still counts
        fd_.reset(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    return fd_.valid();
}

// A connection that ended alone removed the file after this one opened it: a lock
// on the removed file would keep nobody out.
bool StoreLock::stillTheFileAtThePath() const {
    struct stat atPath {};
    struct stat held {};
    return ::stat(QFile::encodeName(path_).constData(), &atPath) == 0 &&
           ::fstat(fd_.get(), &held) == 0 && atPath.st_dev == held.st_dev &&
           atPath.st_ino == held.st_ino;
}

StoreLock::Taken StoreLock::take(std::chrono::milliseconds patience,
                                 const std::atomic<bool> *stopWaiting) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        held_ = alone_ = false;
        if (!openCurrentFile())
            return Taken::Unlockable;
        if (lock(fd_.get(), LOCK_EX | LOCK_NB)) {
            alone_ = true;
        } else if (errno != EWOULDBLOCK) {
            fd_.reset();
            return Taken::Unlockable; // a file system without flock
        } else {
            // An exclusive holder only moves a damaged file aside or checks the
            // file after a crash: moments, as a rule.
            while (!lock(fd_.get(), LOCK_SH | LOCK_NB)) {
                if (std::chrono::steady_clock::now() >= deadline ||
                    (stopWaiting && stopWaiting->load())) {
                    fd_.reset();
                    return Taken::Busy;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        held_ = true;
        if (stillTheFileAtThePath())
            return alone_ ? Taken::Alone : Taken::Shared;
        fd_.reset();
    }
}

bool StoreLock::takeAlone() {
    if (!held_)
        return false;
    if (alone_)
        return true;
    // A refused conversion leaves no lock at all (flock(2)).
    alone_ = lock(fd_.get(), LOCK_EX | LOCK_NB);
    held_ = alone_;
    if (!held_)
        fd_.reset();
    return alone_;
}

void StoreLock::shareOnly() {
    if (alone_ && lock(fd_.get(), LOCK_SH))
        alone_ = false;
}

} // namespace tolvera
