/*
 * Wraps one HistoryRecorder so the window can hand it finished runs and ask it for earlier ones.
 * The recorder's two failure signals both end in tell, which keeps at most one non-modal error box
 * open. Read answers come back through callbacks that carry a QPointer to the caller's context, so
 * an answer for an object already destroyed is dropped rather than run. finish is the orderly end:
 * it waits at most two seconds, then reports any unwritten runs on standard error and in a modal
 * box.
 */
#include "shell/run_history.h"

#include "history/history_recorder.h"
#include "shell/tform1.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>

namespace tolvera {

// file_ is declared before writer_, so it is initialised first and the recorder is built with the
// resolved path, not an empty string.
RunHistory::RunHistory(QWidget *window, const QString &folder)
    : window_(window)
    , file_(historyFile(folder))
    , writer_(std::make_unique<HistoryRecorder>(file_)) {
    // Both kinds of failure share tell, so whichever arrives later replaces the earlier text in
    // the same box.
    connect(writer_.get(), &HistoryRecorder::unavailable, this, &RunHistory::tell);
    connect(writer_.get(), &HistoryRecorder::notRecorded, this, &RunHistory::tell);
}

RunHistory::~RunHistory() = default;

void RunHistory::finish() {
    // Two seconds bounds how long closing can hang on the store; whatever is still queued after
    // that is counted in left.runs.
    constexpr std::chrono::seconds kEndLimit(2);
    const HistoryRecorder::NotWritten left = writer_->finish(kEndLimit);
    if (left.runs == 0)
        return;
    const QString text = QStringLiteral("关闭时有 %1 次查询没有记入历史记录（%2）\n%3")
                             .arg(left.runs)
                             .arg(QDir::toNativeSeparators(file_), left.why);
    // The loss goes to standard error before the modal box blocks, so it is recorded even if
    // nobody answers the box.
    std::fprintf(stderr, "tolvera: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    // A non-modal box from tell may still be open; closing it leaves only this final message,
    // which exec waits on.
    if (box_)
        box_->close();
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok, window_);
    box.exec();
}

// A run with no valid start time is dropped without reaching the writer.
void RunHistory::record(std::shared_ptr<const RunRecord> run) {
    if (run->started.isValid())
        writer_->record(std::move(run));
}

void RunHistory::previous(RunKind kind, const QString &site, const QString &keyword,
                          const QDateTime &before, QObject *context,
                          std::function<void(std::optional<StoredRun>)> answer) {
    // The QPointer copy turns null when the context is destroyed, so a late answer skips the
    // callback instead of touching freed objects.
    writer_->previousRun(kind, site, keyword, before,
                         [context = QPointer<QObject>(context),
                          answer = std::move(answer)](std::optional<StoredRun> previous) {
                             if (context)
                                 answer(std::move(previous));
                         });
}

void RunHistory::runsOf(const QString &site, const RunSelection &selection, QObject *context,
                        std::function<void(std::vector<StoredRun>)> answer) const {
    writer_->runsOf(site, selection,
                    [context = QPointer<QObject>(context),
                     answer = std::move(answer)](std::vector<StoredRun> runs) {
                        if (context)
                            answer(std::move(runs));
                    });
}

bool RunHistory::flush() {
    // Allows fifteen seconds, far longer than finish's two, and returns the recorder's own result.
    return writer_->flush(std::chrono::seconds(15));
}

void RunHistory::tell(const QString &why) {
    // One box at a time: a second cause replaces the first's words.
    if (!box_) {
        // box_ is a QPointer: WA_DeleteOnClose deletes the box when the user closes it, box_ then
        // reads null, and the next cause builds a new box.
        box_ = new QMessageBox(QMessageBox::Critical, kApplicationTitle, why, QMessageBox::Ok,
                               window_);
        box_->setAttribute(Qt::WA_DeleteOnClose);
        // Said, not asked: the box takes neither the keyboard nor the window's turn.
        box_->setAttribute(Qt::WA_ShowWithoutActivating);
        box_->setModal(false);
        box_->setWindowModality(Qt::NonModal);
    }
    // For a box just built this repeats its text; for an existing one it replaces the earlier
    // cause, and show brings it back if it was hidden.
    box_->setText(why);
    box_->show();
}

} // namespace tolvera
