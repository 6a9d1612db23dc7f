#pragma once

#include "records/run_record.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace tolvera {

// The file the runs are kept in: history.sqlite in `folder`, or, for an empty
// folder, in QStandardPaths::AppDataLocation (~/.local/share/tolvera/ for the
// application name "tolvera", which the window and the command line share).
QString historyFile(const QString &folder = {});

// Runs of "the same site" match on this: the site trimmed and lower-cased in ASCII.
QString siteKey(const QString &site);

// One recorded run as the store gives it back. Its record holds every figure by
// id as it was recorded: the text exactly as shown, the value where the text was
// a number (none for a failed figure, never 0), the failure with its cause, the
// address, the no-weight reasons, the arrival; an audit's rows with their cells,
// numbers and nofollow flag, and its weightless link-back count. The thumbnail
// says only whether a picture came (an empty Picture when one did).
struct StoredRun {
    qint64 id = 0;
    RunRecord record;
};

// How much of a site's runs a read brings back. The less it asks for, the less it
// reads: years of daily runs hold a million figures, and a weekly audit a hundred
// thousand rows a year.
struct RunSelection {
    std::optional<RunKind> kind; // runs of this kind only
    QDateTime since;             // runs that started then or later; invalid: all
    // Only this figure, on the runs of the kind that delivers it (see kindOf); the
    // other runs come without figures.
    std::optional<FigureId> figure;
    bool figures = true;     // without `figure`: every figure, or none
    int auditsWithRows = -1; // the newest audits read whose rows come; -1: every one
};

// One site of the store: the site as its newest run typed it, how many runs it has
// and when the newest of them started.
struct StoredSite {
    QString site;
    int runs = 0;
    QDateTime lastRun;
};

// What pruning did: the runs it removed and the bytes the file gave back.
struct PruneResult {
    int runs = 0;
    qint64 bytesFreed = 0;
};

// A connection to the history store, for one thread. Opening creates the file and
// its schema when it is missing or empty and migrates an older schema forward
// (PRAGMA user_version); WAL journal where the file system allows it (else the
// rollback journal, and error() says so), foreign keys on. It never throws and
// never stops the program: when the store cannot be used, isOpen() is false and
// error() says why in the user's words. While open it holds the lock file beside
// the store shared (see StoreLock). A file that is no database, or fails SQLite's
// quick check (made only after a crash left a -wal behind, or after SQLite called
// the file damaged), is moved aside with its -wal, -shm and -journal files under a
// name with the date in it, and a fresh store is made in its place, but only by a
// connection that is alone with the file: beside another one the store stays
// closed and reopen() tries again. A file of a newer schema, and another
// program's database, are left untouched and the store stays closed.
class HistoryStore {
public:
    // `lockPatience`: how long a write waits for another writer (another process)
    // before it gives up and the run is reported as not recorded. Once
    // `stopWaiting` (if given, from any thread; it outlives the store) is set, a
    // wait for another writer ends at once: the program is ending.
    explicit HistoryStore(const QString &file,
                          std::chrono::milliseconds lockPatience = std::chrono::seconds(10),
                          const std::atomic<bool> *stopWaiting = nullptr);
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    bool isOpen() const;
    // Closed for a cause that may pass (another program holding or migrating the
    // store, the file or its folder not there yet, a damaged file that another
    // connection still uses): worth another try.
    bool mayReopen() const;
    // Tries to open a store that mayReopen() again; whether it is open now.
    bool reopen();
    // Why the store is closed, why the last write failed, or what opening did
    // (a damaged file moved aside, the rollback journal); empty when there is
    // nothing to say.
    QString error() const;
    // The file a damaged store was moved to when this connection opened; empty if none.
    QString movedAside() const;

    // Records the run in one transaction: all of it or nothing. Its id, or nothing
    // when it could not be written (error() says why).
    std::optional<qint64> record(const RunRecord &run);

    // The newest recorded run of the kind for the same site (and, for a keyword
    // run, the same trimmed keyword) that started before `before`.
    std::optional<StoredRun> previousRun(RunKind kind, const QString &site, const QString &keyword,
                                         const QDateTime &before) const;

    // Every recorded run of the same site, of every kind, newest first.
    std::vector<StoredRun> runsOf(const QString &site) const;
    // The same site's runs that `selection` picks, with what it asks of each.
    std::vector<StoredRun> runsOf(const QString &site, const RunSelection &selection) const;

    // Every site of the store, one line per same site (see siteKey), ordered by that
    // key; counted by the store itself, no run is read. Nothing when the store could
    // not be read (error() says why).
    std::optional<std::vector<StoredSite>> sites() const;

    // Removes old runs from the whole store: every run that started in the 400 days
    // before `now` stays, and of older ones each site's newest run and one run a week
    // of each site, kind and keyword (a whole run where the week has one), with their
    // figures and rows. The file gives the space back at once. Nothing when the store
    // could not be written (error() says why).
    std::optional<PruneResult> prune(const QDateTime &now);

    // The schema version this program writes.
    static int schemaVersion();

private:
    void open();

    struct Connection;
    std::unique_ptr<Connection> connection_;
};

} // namespace tolvera
