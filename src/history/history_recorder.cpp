#include "history/history_recorder.h"

#include "history/history_store.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace tolvera {

namespace {

// A run as the recorder takes it over: its figures in one array rather than a map
// node each, so that the caller's copy of an audit of thousands of rows is a few
// allocations. The thumbnail's pixels stay behind: the store keeps only that it came.
struct HandedRun {
    struct Line {
        int row; // -1 for the run's own figures
        FigureId id;
        QString text;
        QString address;
        Failure failure;
        QDateTime arrived;
        std::optional<double> number;
        unsigned noWeight;
        bool hasText;
        bool picture;
    };
    struct Row {
        std::optional<qint64> pageRank;
        std::optional<qint64> linkCount;
        bool linksBack;
        bool ourLinksNofollow;
    };

    RunKind kind;
    QString site;
    QString keyword;
    QDateTime started;
    QDateTime ended;
    RunEnd end;
    int progress;
    int weightlessLinkBacks;
    std::vector<Row> rows;
    std::vector<Line> lines;

    // `storage`: the lines of a run written before, emptied, whose memory is reused.
    HandedRun(const RunRecord &run, std::vector<Line> storage)
        : kind(run.kind)
        , site(run.site)
        , keyword(run.keyword)
        , started(run.started)
        , ended(run.ended)
        , end(run.end)
        , progress(run.progress)
        , weightlessLinkBacks(run.weightlessLinkBacks)
        , lines(std::move(storage)) {
        std::size_t count = run.figures.size();
        for (const AuditRowRecord &row : run.rows)
            count += row.cells.size();
        lines.reserve(count);
        rows.reserve(run.rows.size());
        const auto take = [this](int row, const std::map<FigureId, FigureValue> &figures) {
            for (const auto &[id, value] : figures)
                lines.push_back({row, id, value.text, value.address, value.failure, value.arrived,
                                 value.number, value.noWeight, value.hasText,
                                 value.picture.has_value()});
        };
        take(-1, run.figures);
        for (std::size_t i = 0; i < run.rows.size(); ++i) {
            const AuditRowRecord &row = run.rows[i];
            rows.push_back({row.pageRank, row.linkCount, row.linksBack, row.ourLinksNofollow});
            take(int(i), row.cells);
        }
    }

    // The record again, on the writer's thread.
    RunRecord record() && {
        RunRecord run;
        run.kind = kind;
        run.site = std::move(site);
        run.keyword = std::move(keyword);
        run.started = started;
        run.ended = ended;
        run.end = end;
        run.progress = progress;
        run.weightlessLinkBacks = weightlessLinkBacks;
        run.rows.resize(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            AuditRowRecord &row = run.rows[i];
            row.pageRank = rows[i].pageRank;
            row.linkCount = rows[i].linkCount;
            row.linksBack = rows[i].linksBack;
            row.ourLinksNofollow = rows[i].ourLinksNofollow;
        }
        for (Line &line : lines) {
            auto &figures = line.row < 0 ? run.figures : run.rows[std::size_t(line.row)].cells;
            FigureValue value;
            value.text = std::move(line.text);
            value.hasText = line.hasText;
            value.failure = std::move(line.failure);
            value.address = std::move(line.address);
            value.noWeight = line.noWeight;
            value.number = line.number;
            if (line.picture)
                value.picture = Picture();
            value.arrived = line.arrived;
            // In the map's order already: each goes in at the end.
            figures.emplace_hint(figures.end(), line.id, std::move(value));
        }
        return run;
    }
};

} // namespace

// Fresh memory for an audit's lines costs the caller a page fault every 4 KiB, more
// than the copy itself: the writer hands the array of the run it wrote back for the
// next one, unless it is larger than an audit of a few thousand rows needs.
constexpr std::size_t kMaxSpareLines = 32'768;

struct HistoryRecorder::Writer {
    std::mutex mutex;
    std::condition_variable work; // a run was queued, or the recorder ends
    std::condition_variable idle; // the queue ran empty with no write under way
    std::deque<HandedRun> queue;
    std::vector<HandedRun::Line> spare; // empty, with its capacity
    bool opened = false;                // the store was opened, or failed to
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
                {
                    HandedRun handed = std::move(w.queue.front());
                    w.queue.pop_front();
                    w.writing = true;
                    // Without a store every run would fail for the one reason `unavailable`
                    // gave already: said once, not once a run.
                    const bool tell = store.isOpen() || !w.toldNotRecorded;
                    w.toldNotRecorded = w.toldNotRecorded || !store.isOpen();
                    lock.unlock();
                    // The record made again here is freed here too, off the caller's thread.
                    const std::optional<qint64> id =
                        store.isOpen() ? store.record(std::move(handed).record()) : std::nullopt;
                    handed.lines.clear();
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
                    if (handed.lines.capacity() > w.spare.capacity() &&
                        handed.lines.capacity() <= kMaxSpareLines)
                        std::swap(w.spare, handed.lines);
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
    Writer &w = *writer_;
    std::vector<HandedRun::Line> storage;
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
        storage.swap(w.spare);
    }
    // Copied outside the lock: the writer never waits for the caller's copy.
    HandedRun copy(run, std::move(storage));
    {
        std::lock_guard lock(w.mutex);
        w.queue.push_back(std::move(copy));
    }
    w.work.notify_one();
}

bool HistoryRecorder::flush(std::chrono::milliseconds limit) {
    Writer &w = *writer_;
    std::unique_lock lock(w.mutex);
    return w.idle.wait_for(lock, limit, [&w] { return w.isIdle(); });
}

} // namespace tolvera
