#include "history/history_recorder.h"

#include "history/history_store.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace tolvera {

struct HistoryRecorder::Writer {
    std::mutex mutex;
    std::condition_variable work; // a run was queued, or the recorder ends
    std::condition_variable idle; // the queue ran empty with no write under way
    // A run to write (shared, not copied: the caller no longer changes it), or a
    // question to answer from the store, in the order they were handed over.
    struct Job {
        std::shared_ptr<const RunRecord> run;    // to write, or
        std::function<void(HistoryStore &)> ask; // to answer
    };
    std::deque<Job> queue;
    bool opened = false; // the store was opened, or failed to
    bool writing = false;
    bool ending = false;
    bool noThread = false;
    bool toldNotRecorded = false; // for runs dropped without a store
    std::thread thread;

    bool isIdle() const { return opened && queue.empty() && !writing; }
};

HistoryRecorder::HistoryRecorder(const QString &file, std::chrono::milliseconds lockPatience,
                                 QObject *parent)
    : QObject(parent)
    , file_(file)
    , writer_(std::make_unique<Writer>()) {
    Writer &w = *writer_;
    try {
        w.thread = std::thread([this, &w, lockPatience] {
            // The store's connection belongs to this thread: opened here, closed here.
            HistoryStore store(file_, lockPatience);
            if (!store.isOpen() || !store.movedAside().isEmpty()) {
                const QString why = store.error();
                QMetaObject::invokeMethod(
                    this, [this, why] { emit unavailable(why); }, Qt::QueuedConnection);
            }
            std::unique_lock lock(w.mutex);
            w.opened = true;
            for (;;) {
                if (w.isIdle())
                    w.idle.notify_all();
                w.work.wait(lock, [&w] { return !w.queue.empty() || w.ending; });
                if (w.queue.empty())
                    return; // ending, with everything written
                if (w.queue.front().ask) {
                    const std::function<void(HistoryStore &)> ask = std::move(w.queue.front().ask);
                    w.queue.pop_front();
                    w.writing = true;
                    lock.unlock();
                    ask(store);
                    lock.lock();
                } else {
                    std::shared_ptr<const RunRecord> run = std::move(w.queue.front().run);
                    w.queue.pop_front();
                    w.writing = true;
                    // Without a store every run would fail for the one reason `unavailable`
                    // gave already: said once, not once a run.
                    const bool tell = store.isOpen() || !w.toldNotRecorded;
                    w.toldNotRecorded = w.toldNotRecorded || !store.isOpen();
                    lock.unlock();
                    const std::optional<qint64> id =
                        store.isOpen() ? store.record(*run) : std::nullopt;
                    run.reset(); // the last holder, often: freed here, off the caller's thread
                    if (id) {
                        const qint64 recordedId = *id;
                        QMetaObject::invokeMethod(
                            this, [this, recordedId] { emit recorded(recordedId); },
                            Qt::QueuedConnection);
                    } else if (tell) {
                        const QString why = store.error();
                        QMetaObject::invokeMethod(
                            this, [this, why] { emit notRecorded(why); }, Qt::QueuedConnection);
                    }
                    lock.lock();
                }
                w.writing = false;
            }
        });
    } catch (const std::system_error &) {
        // No thread to be had (the machine is out of them): nothing can be written.
        std::lock_guard lock(w.mutex);
        w.opened = true;
        w.noThread = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit unavailable(QStringLiteral("历史记录不可用：本机资源不足，无法启动写入线程"));
            },
            Qt::QueuedConnection);
    }
}

HistoryRecorder::~HistoryRecorder() {
    {
        std::lock_guard lock(writer_->mutex);
        writer_->ending = true;
    }
    writer_->work.notify_all();
    if (writer_->thread.joinable())
        writer_->thread.join();
}

void HistoryRecorder::record(const RunRecord &run) {
    record(std::make_shared<const RunRecord>(run));
}

void HistoryRecorder::record(std::shared_ptr<const RunRecord> run) {
    Writer &w = *writer_;
    {
        std::lock_guard lock(w.mutex);
        if (w.noThread) {
            if (!w.toldNotRecorded)
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        emit notRecorded(
                            QStringLiteral("本次查询没有记入历史：本机资源不足，无法启动写入线程"));
                    },
                    Qt::QueuedConnection);
            w.toldNotRecorded = true;
            return;
        }
        w.queue.push_back({std::move(run), {}});
    }
    w.work.notify_one();
}

void HistoryRecorder::previousRun(RunKind kind, const QString &site, const QString &keyword,
                                  const QDateTime &before,
                                  std::function<void(std::optional<StoredRun>)> answer) {
    auto ask = [this, kind, site, keyword, before,
                answer = std::move(answer)](HistoryStore &store) {
        std::optional<StoredRun> previous =
            store.isOpen() ? store.previousRun(kind, site, keyword, before) : std::nullopt;
        QMetaObject::invokeMethod(
            this, [answer, previous = std::move(previous)] { answer(previous); },
            Qt::QueuedConnection);
    };
    Writer &w = *writer_;
    {
        std::lock_guard lock(w.mutex);
        if (w.noThread)
            return; // no store to ask: there is no previous run to compare with
        w.queue.push_back({nullptr, std::move(ask)});
    }
    w.work.notify_one();
}

void HistoryRecorder::runsOf(const QString &site, const RunSelection &selection,
                             std::function<void(std::vector<StoredRun>)> answer) {
    auto ask = [this, site, selection, answer = std::move(answer)](HistoryStore &store) {
        std::vector<StoredRun> runs =
            store.isOpen() ? store.runsOf(site, selection) : std::vector<StoredRun>{};
        // Moved, not copied: years of runs are handed over as they are.
        auto shared = std::make_shared<std::vector<StoredRun>>(std::move(runs));
        QMetaObject::invokeMethod(
            this, [answer, shared] { answer(std::move(*shared)); }, Qt::QueuedConnection);
    };
    Writer &w = *writer_;
    {
        std::lock_guard lock(w.mutex);
        if (w.noThread) {
            QMetaObject::invokeMethod(
                this, [answer] { answer({}); }, Qt::QueuedConnection);
            return;
        }
        w.queue.push_back({nullptr, std::move(ask)});
    }
    w.work.notify_one();
}

bool HistoryRecorder::flush(std::chrono::milliseconds limit) {
    Writer &w = *writer_;
    std::unique_lock lock(w.mutex);
    return w.idle.wait_for(lock, limit, [&w] { return w.isIdle(); });
}

} // namespace tolvera
