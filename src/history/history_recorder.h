#pragma once

#include "history/history_store.h"
#include "records/run_record.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace tolvera {

// The one writer of a program: records finished runs into the history store on a
// thread of its own, and answers the window's questions about earlier runs there
// too, so the caller (the window) never waits for the disk. Runs are
// written in the order they were handed over, each in one transaction. The store
// is opened on the writer's thread when the recorder starts; a store closed for a
// cause that may pass (see HistoryStore::mayReopen) is tried again at the next run
// that comes at least the lock patience after the last try.
class HistoryRecorder : public QObject {
    Q_OBJECT
public:
    // `file`: the store (see historyFile). `lockPatience`: how long a write waits
    // for another process's writer before the run is reported as not recorded.
    explicit HistoryRecorder(const QString &file,
                             std::chrono::milliseconds lockPatience = std::chrono::seconds(10),
                             QObject *parent = nullptr);
    // Writes what is still queued (within the lock patience), then ends its thread.
    ~HistoryRecorder() override;

    // What the end left unwritten: how many runs, and why (the last cause).
    struct NotWritten {
        int runs = 0;
        QString why;
    };
    // The end of a program that must not wait long (a window closing): writes what
    // is queued within `limit` in all, cutting short a wait for another writer when
    // it passes; drops the questions not yet answered; ends the writer's thread.
    // The runs that could not be written from now on are counted here, not said by
    // notRecorded, which would reach nobody. Once ended, the recorder takes nothing.
    NotWritten finish(std::chrono::milliseconds limit);

    // Any thread; returns at once. The record is copied.
    void record(const RunRecord &run);
    // The same without a copy, for a caller that no longer changes the record: the
    // window hands over a finished run this way, which costs it nothing however
    // many rows the run has.
    void record(std::shared_ptr<const RunRecord> run);

    // Asks the store, on the writer's thread, for the same site's newest run of the
    // kind before `before` (see HistoryStore::previousRun), after every run handed
    // over before the question has been written. `answer` runs later on the
    // recorder's thread; never without a writer thread.
    void previousRun(RunKind kind, const QString &site, const QString &keyword,
                     const QDateTime &before, std::function<void(std::optional<StoredRun>)> answer);

    // Reads the site's runs that `selection` picks (see HistoryStore::runsOf) on the
    // writer's thread, after every run handed over before the question; `answer` runs
    // later on the recorder's thread, with no runs when the store cannot be read.
    void runsOf(const QString &site, const RunSelection &selection,
                std::function<void(std::vector<StoredRun>)> answer);

    // Waits until every run handed over so far has been written or has failed;
    // false when `limit` passed first. For tests, benchmarks and the program's end.
    bool flush(std::chrono::milliseconds limit);

    // Takes back every run handed over that is not being written yet, and says how
    // many: they will never be written (a user who will not wait for them). A run
    // being written now is written; questions stay queued.
    int dropQueuedRuns();

    const QString &file() const { return file_; }

signals:
    // Each emitted on the thread the recorder lives in (queued): the store could not
    // be opened, or opening had something to say (a damaged file moved aside, the
    // rollback journal), once per cause; a run could not be written (`why` in the
    // user's words), once per cause while the store is closed.
    void unavailable(const QString &why);
    void notRecorded(const QString &why);
    // A run is in the store, with its id there.
    void recorded(qint64 id);

private:
    struct Writer;
    QString file_;
    std::unique_ptr<Writer> writer_;
};

} // namespace tolvera
