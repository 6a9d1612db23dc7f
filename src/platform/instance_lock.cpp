/*
 * Takes the per-user instance lock: the runtime folder gives the path "<name>.lock", the file is
 * opened or created with mode 0600, and a non-blocking exclusive flock on it sets state_, which
 * stays Unavailable on any earlier failure.
 */
#include "platform/instance_lock.h"

#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tolvera {

QString InstanceLock::runtimeFolder() {
    const QString fromEnvironment = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

InstanceLock::InstanceLock(const QString &name) {
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return;
    path_ = folder + QLatin1Char('/') + name + QStringLiteral(".lock");
    fd_.reset(::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd_.valid())
        return;
    int rc;
    // A signal arriving during flock only retries the call; it is never reported as a failure.
    do
        rc = ::flock(fd_.get(), LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        state_ = State::Acquired;
        return;
    }
    // Errors other than EWOULDBLOCK give Unavailable; fd_ is closed either way, so a failed
    // attempt holds nothing.
    state_ = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
    fd_.reset();
}

// Closing the last descriptor, with fd_, releases the flock.
InstanceLock::~InstanceLock() = default;

} // namespace tolvera
