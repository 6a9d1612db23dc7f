// The window closed while its last run waits for another program's write lock:
// the close takes a moment, not the lock's whole patience, and says that the run
// was not written, in a box it waits for; the run is then not written after all.
#include "gui_helpers.h"
#include "hermetic_home.h"
#include "history/history_store.h"
#include "run_window.h"
#include "shell/run_history.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace tolvera;

namespace {

// Another program in the middle of a write to the store, for as long as it lives.
class HeldWriteLock {
public:
    explicit HeldWriteLock(const QString &file) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(file);
        held_ = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~HeldWriteLock() {
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
    }
    HeldWriteLock(const HeldWriteLock &) = delete;
    HeldWriteLock &operator=(const HeldWriteLock &) = delete;
    bool held() const { return held_; }

private:
    static inline const QString kName = QStringLiteral("held-write-lock");
    bool held_ = false;
};

} // namespace

class HistoryCloseTest : public QObject, public test::RunWindow {
    Q_OBJECT
private slots:
    void init() { open(); }
    void cleanup() { close(); }

    void closingWhileAnotherProgramHoldsTheStoreSaysTheRunWasNotWritten() {
        QVERIFY(form->runHistory().flush()); // the store is made
        const QString file = form->runHistory().file();
        const QString site = QStringLiteral("held.example");
        {
            const HeldWriteLock anotherProgram(file);
            QVERIFY(anotherProgram.held());
            auto run = std::make_shared<RunRecord>(
                startRecord(RunKind::Site, site, QString(), QDateTime::currentDateTimeUtc()));
            run->end = RunEnd::Ended;
            run->ended = run->started;
            form->runHistory().record(std::move(run));

            QElapsedTimer closing;
            closing.start();
            const QString said = test::messageShownBy([this] {
                form->close();
                form.reset();
            });
            QVERIFY2(closing.elapsed() < 3'000, qPrintable(QString::number(closing.elapsed())));
            QVERIFY2(said.contains(QStringLiteral("没有记入历史")), qPrintable(said));
            QVERIFY2(said.contains(QStringLiteral("1 次")), qPrintable(said));
        }
        HistoryStore reader(file);
        QVERIFY2(reader.isOpen(), qPrintable(reader.error()));
        QVERIFY(reader.runsOf(site).empty());
    }
};

TOLVERA_GUI_TEST_MAIN(HistoryCloseTest)
#include "history_close_test.moc"
