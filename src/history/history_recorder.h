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
// is opened on the writer's thread when the recorder starts.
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

    const QString &file() const { return file_; }

signals:
    // Each emitted on the thread the recorder lives in (queued), each at most once
    // per cause: the store could not be opened (or was moved aside and made anew),
    // and a run could not be written (`why` in the user's words).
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
