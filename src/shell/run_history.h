#pragma once

#include "history/history_store.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace tolvera {

class HistoryRecorder;

// The window's history: every finished run goes to the one writer, off the
// window's thread, and what the previous run of a site found is read there too and
// handed back later, as are the runs the history window shows. When the store cannot be used the
// window says so once, in the standard error box (not modal: the window goes on), and goes on
// without history.
class RunHistory : public QObject {
    Q_OBJECT
public:
    // `folder`: where history.sqlite lives; empty for the standard place.
    RunHistory(QWidget *window, const QString &folder);
    ~RunHistory() override; // writes what is still queued

    // The window's end: writes what is still queued within a short limit, so that
    // the end is not held up by another program's lock; a run that could not be
    // written is said on standard error and in a box that the end waits for.
    // Takes no run afterwards.
    void finish();

    // A finished run, which its run book no longer changes.
    void record(std::shared_ptr<const RunRecord> run);
    // The same site's newest run of the kind before `before`, once the writer has
    // read it; `answer` runs on the window's thread, unless `context` is gone by then.
    void previous(RunKind kind, const QString &site, const QString &keyword,
                  const QDateTime &before, QObject *context,
                  std::function<void(std::optional<StoredRun>)> answer);
    // The site's runs that `selection` picks, read by the writer after what it still
    // has to write; `answer` runs on the window's thread, unless `context` is gone.
    void runsOf(const QString &site, const RunSelection &selection, QObject *context,
                std::function<void(std::vector<StoredRun>)> answer) const;
    const QString &file() const { return file_; }

    // Waits until every run handed over has been written (tests).
    bool flush();

private:
    void tell(const QString &why);

    QWidget *window_;
    QString file_;
    std::unique_ptr<HistoryRecorder> writer_;
    QPointer<QMessageBox> box_;
};

} // namespace tolvera
