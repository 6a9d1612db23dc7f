#pragma once

#include "history/history_store.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QMessageBox;
class QWidget;

namespace tolvera {

class HistoryRecorder;

// The window's history: every finished run goes to the one writer, off the
// window's thread; what an earlier run found is read back on the window's thread
// (a few rows from an indexed table). When the store cannot be used the window
// says so once, in the standard error box (not modal: the window goes on), and
// goes on without history.
class RunHistory : public QObject {
    Q_OBJECT
public:
    // `folder`: where history.sqlite lives; empty for the standard place.
    RunHistory(QWidget *window, const QString &folder);
    ~RunHistory() override; // writes what is still queued

    // A finished run, which its run book no longer changes.
    void record(std::shared_ptr<const RunRecord> run);
    std::optional<StoredRun> previous(RunKind kind, const QString &site, const QString &keyword,
                                      const QDateTime &before) const;
    std::vector<StoredRun> runsOf(const QString &site) const;
    const QString &file() const { return file_; }

    // Waits until every run handed over has been written (tests).
    bool flush();

private:
    void tell(const QString &why);

    QWidget *window_;
    QString file_;
    std::unique_ptr<HistoryRecorder> writer_;
    std::unique_ptr<HistoryStore> reader_; // the window thread's own connection
    QPointer<QMessageBox> box_;
    bool toldUnavailable_ = false;
};

} // namespace tolvera
