#pragma once

#include "platform/unique_fd.h"

#include <QString>
#include <atomic>
#include <chrono>

namespace tolvera {

// The lock file beside a history store ("history.sqlite-lock"). Every connection
// holds it shared for as long as it has the store open, so a connection that holds
// it exclusively knows that nobody else has the store open: only then may it move
// a damaged file aside (nobody goes on writing into the renamed file) or take a
// -wal it finds for one that a killed program left behind. The lock is on a file of
// its own, not on the store: SQLite's own locks on the store stay SQLite's.
class StoreLock {
public:
    // How taking the lock ended.
    enum class Taken {
        Alone,     // exclusively: no other connection has the store open
        Shared,    // beside other connections
        Busy,      // another connection held it exclusively for all of the patience
        Unlockable // no lock file can be made or locked here (a read-only folder)
    };

    explicit StoreLock(const QString &store);
    // Leaves the lock file behind only while another connection still holds it.
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    static QString lockFileOf(const QString &store);

    // Exclusively when nobody else holds the lock, else shared, waiting up to
    // `patience` for a connection that holds it exclusively; a wait ends early
    // once `stopWaiting` (if given) is set.
    Taken take(std::chrono::milliseconds patience, const std::atomic<bool> *stopWaiting);
    // From shared to exclusive without waiting; false when another connection holds
    // the lock, and this connection then holds none.
    bool takeAlone();
    // From exclusive to shared.
    void shareOnly();
    bool alone() const { return alone_; }

private:
    bool openCurrentFile();
    bool stillTheFileAtThePath() const;

    QString path_;
    UniqueFd fd_;
    bool held_ = false;
    bool alone_ = false;
};

} // namespace tolvera
