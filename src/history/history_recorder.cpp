#include "history/history_recorder.h"

#include "history/history_store.h"

#include <QSet>
#include <algorithm>
#include <atomic>
#include <chrono>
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
    bool finishing = false;          // finish() counts what is not written
    bool dropping = false;           // finish()'s limit passed: queued runs are not written
    std::atomic<bool> stopWaiting{}; // the store's waits for another writer end
    NotWritten notWritten;
    // What was said, by cause; touched by the writer's thread only (or, without
    // one, under the mutex).
    QSet<QString> toldUnavailable;
    QSet<QString> toldNotRecorded;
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
            // Said once per cause: a store that stays closed run after run, or keeps
            // meeting the same cause, would otherwise say it at every run.
            const auto tellOpening = [this, &w](const HistoryStore &store) {
                const QString why = store.error();
                if ((store.isOpen() && why.isEmpty()) || w.toldUnavailable.contains(why))
                    return;
                w.toldUnavailable.insert(why);
                QMetaObject::invokeMethod(
                    this, [this, why] { emit unavailable(why); }, Qt::QueuedConnection);
            };
            // The store's connection belongs to this thread: opened here, closed here.
            HistoryStore store(file_, lockPatience, &w.stopWaiting);
            tellOpening(store);
            // A failed try may have waited out the whole patience: a batch of runs
            // handed over at once must not pay it for each run, so the next try
            // waits that long too.
            const auto nextTry = [lockPatience](const HistoryStore &tried) {
                return tried.isOpen() ? std::chrono::steady_clock::time_point()
                                      : std::chrono::steady_clock::now() + lockPatience;
            };
            std::chrono::steady_clock::time_point triesFrom = nextTry(store);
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
                } else if (w.dropping) {
                    w.queue.pop_front();
                    ++w.notWritten.runs;
                    if (w.notWritten.why.isEmpty())
                        w.notWritten.why = QStringLiteral("程序结束前来不及写入");
                } else {
                    std::shared_ptr<const RunRecord> run = std::move(w.queue.front().run);
                    w.queue.pop_front();
                    w.writing = true;
                    const bool finishing = w.finishing;
                    lock.unlock();
                    if (store.mayReopen() && std::chrono::steady_clock::now() >= triesFrom) {
                        store.reopen();
                        triesFrom = nextTry(store);
                        if (!finishing)
                            tellOpening(store);
                    }
                    const bool wasOpen = store.isOpen();
                    const std::optional<qint64> id = wasOpen ? store.record(*run) : std::nullopt;
                    run.reset(); // the last holder, often: freed here, off the caller's thread
                    const QString why = store.error();
                    lock.lock();
                    if (id) {
                        const qint64 recordedId = *id;
                        QMetaObject::invokeMethod(
                            this, [this, recordedId] { emit recorded(recordedId); },
                            Qt::QueuedConnection);
                    } else if (w.finishing) {
                        // A store that has been off all along was said to be: the end
                        // does not say it again for each run.
                        if (wasOpen || (!w.toldNotRecorded.contains(why) &&
                                        !w.toldUnavailable.contains(why))) {
                            ++w.notWritten.runs;
                            w.notWritten.why = why;
                        }
                    } else if (wasOpen || !w.toldNotRecorded.contains(why)) {
                        // Without a store every run would fail for the one reason
                        // `unavailable` gave already: said once, not once a run.
                        if (!wasOpen)
                            w.toldNotRecorded.insert(why);
                        QMetaObject::invokeMethod(
                            this, [this, why] { emit notRecorded(why); }, Qt::QueuedConnection);
                    }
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

HistoryRecorder::NotWritten HistoryRecorder::finish(std::chrono::milliseconds limit) {
    Writer &w = *writer_;
    {
        std::unique_lock lock(w.mutex);
        if (w.ending)
            return {};
        w.finishing = true;
        // Nobody is left to take the answers.
        std::erase_if(w.queue, [](const Writer::Job &job) { return bool(job.ask); });
        if (!w.idle.wait_for(lock, limit, [&w] { return w.isIdle(); })) {
            w.dropping = true;
            w.stopWaiting = true;
        }
        w.ending = true;
    }
    w.work.notify_all();
    if (w.thread.joinable())
        w.thread.join();
    std::lock_guard lock(w.mutex);
    return w.notWritten;
}

void HistoryRecorder::record(const RunRecord &run) {
    record(std::make_shared<const RunRecord>(run));
}

void HistoryRecorder::record(std::shared_ptr<const RunRecord> run) {
    Writer &w = *writer_;
    {
        std::lock_guard lock(w.mutex);
        if (w.ending)
            return;
        if (w.noThread) {
            const QString why =
                QStringLiteral("本次查询没有记入历史：本机资源不足，无法启动写入线程");
            if (!w.toldNotRecorded.contains(why))
                QMetaObject::invokeMethod(
                    this, [this, why] { emit notRecorded(why); }, Qt::QueuedConnection);
            w.toldNotRecorded.insert(why);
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
        if (w.noThread || w.ending)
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

int HistoryRecorder::dropQueuedRuns() {
    Writer &w = *writer_;
    std::lock_guard lock(w.mutex);
    const auto dropped =
        std::erase_if(w.queue, [](const Writer::Job &job) { return job.run != nullptr; });
    if (w.isIdle())
        w.idle.notify_all();
    return static_cast<int>(dropped);
}

} // namespace tolvera
