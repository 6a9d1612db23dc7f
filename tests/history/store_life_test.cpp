// The history file's life beside other connections and programs: a damaged file is
// moved aside only by a connection alone with it (another one's runs never go into
// the renamed file), another program's database is left as it is, a file system
// without shared memory gets the rollback journal, a cause that passes is tried
// again at the next run, and the end of a program waits for another writer only so
// long, counting what it could not write.
#include "file_bytes.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "raw_db.h"
#include "sample_runs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace tolvera;
using samples::siteRun;
using tolvera::test::bytesOf;

namespace {

const QDateTime kBase(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC);

QDateTime at(int minutes) {
    return kBase.addSecs(qint64(minutes) * 60);
}

// Another program's connection to the same file, without this program's lock file.
using OtherProgram = tolvera::test::RawDb;

// Everything in a folder, lock and journal files included.
QStringList namesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Puts bytes over the start of a file, as a disk error or a stray program would.
void overwriteStart(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write(bytes), bytes.size());
}

// SQLite's default file layer, for as long as this lives, is one without shared
// memory, as on a network file system: WAL cannot be had there.
class WithoutSharedMemory {
public:
    WithoutSharedMemory()
        : saved_(sqlite3_vfs_find(nullptr)) {
        sqlite3_vfs *plain = sqlite3_vfs_find("unix-none");
        ok_ = plain && sqlite3_vfs_register(plain, 1) == SQLITE_OK;
    }
    ~WithoutSharedMemory() { sqlite3_vfs_register(saved_, 1); }
    WithoutSharedMemory(const WithoutSharedMemory &) = delete;
    WithoutSharedMemory &operator=(const WithoutSharedMemory &) = delete;
    bool ok() const { return ok_; }

private:
    sqlite3_vfs *saved_;
    bool ok_ = false;
};

enum class Passing { AnotherWriterMakesTheStore, FolderNotThereYet };

} // namespace

Q_DECLARE_METATYPE(Passing)

class StoreLifeTest : public QObject {
    Q_OBJECT
private slots:
    // The window's writer keeps its connection while the CLI of the timer (or the
    // window's own reader) finds the file damaged.
    void aDamagedFileStaysWhereItIsWhileAnotherConnectionUsesIt() {
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        const QString site = QStringLiteral("kept.example");
        HistoryStore first(file);
        QVERIFY2(first.record(siteRun(site, at(0))), qPrintable(first.error()));
        const QByteArray header = bytesOf(file).left(16);
        const QStringList beside = namesIn(dir.path());
        overwriteStart(file, QByteArrayLiteral("not a database!!"));

        HistoryStore second(file);
        QVERIFY(!second.isOpen());
        QVERIFY(second.mayReopen());
        QCOMPARE(second.movedAside(), QString());
        QVERIFY2(second.error().contains(QStringLiteral("还在使用")), qPrintable(second.error()));
        QCOMPARE(namesIn(dir.path()), beside); // nothing moved, nothing made

        // Whatever the damage was, the first connection's next run lands in the
        // file the user looks at, and the second one's next run tries again.
        overwriteStart(file, header);
        QVERIFY2(first.record(siteRun(site, at(1))), qPrintable(first.error()));
        QVERIFY2(second.reopen(), qPrintable(second.error()));
        QVERIFY2(second.record(siteRun(site, at(2))), qPrintable(second.error()));
        HistoryStore user(file);
        QCOMPARE(user.runsOf(site).size(), std::size_t(3));
    }

    // Alone with a damaged file, the next try moves it aside.
    void aDamagedFileIsMovedAsideOnceNobodyElseUsesIt() {
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        const QString site = QStringLiteral("moved.example");
        auto first = std::make_unique<HistoryStore>(file);
        QVERIFY(first->record(siteRun(site, at(0))));
        overwriteStart(file, QByteArrayLiteral("not a database!!"));
        HistoryStore second(file);
        QVERIFY(!second.isOpen());
        first.reset();
        // Its last checkpoint may have put the header back.
        overwriteStart(file, QByteArrayLiteral("not a database!!"));
        const QByteArray damaged = bytesOf(file);
        QVERIFY2(second.reopen(), qPrintable(second.error()));
        QVERIFY(second.movedAside().startsWith(file + QStringLiteral(".damaged-")));
        QCOMPARE(bytesOf(second.movedAside()), damaged);
        QVERIFY2(second.record(siteRun(site, at(1))), qPrintable(second.error()));
        QCOMPARE(second.runsOf(site).size(), std::size_t(1));
    }

    // Damage deep in a table, which only reading the whole file finds: a store that
    // was closed cleanly opens without that read; after a crash (a -wal left behind)
    // the first connection reads it all and moves the file aside.
    void theWholeFileIsCheckedOnlyAfterACrash_data() {
        QTest::addColumn<bool>("crashed");
        QTest::newRow("closed cleanly") << false;
        QTest::newRow("a -wal left behind") << true;
    }

    void theWholeFileIsCheckedOnlyAfterACrash() {
        QFETCH(bool, crashed);
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        const QString site = QStringLiteral("deep.example");
        {
            HistoryStore store(file);
            for (int i = 0; i < 4; ++i)
                QVERIFY(store.record(samples::auditRun(site, at(i), 300)));
        }
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
        qint64 pageSize = 0;
        qint64 pages = 0;
        {
            OtherProgram reader(file);
            pageSize = reader.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
            pages = reader.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        }
        QVERIFY(pages > 20);
        {
            // A page in the middle of the figures: garbage over it.
            QFile bytes(file);
            QVERIFY(bytes.open(QIODevice::ReadWrite));
            QVERIFY(bytes.seek(pageSize * (pages / 2)));
            QCOMPARE(bytes.write(QByteArray(int(pageSize), '\xA5')), pageSize);
        }
        if (crashed) // a WAL header no SQLite would take: only its being there counts
            tolvera::test::writeBytes(file + QStringLiteral("-wal"), "left by a killed writer");

        HistoryStore store(file);
        QVERIFY2(store.isOpen(), qPrintable(store.error()));
        QCOMPARE(!store.movedAside().isEmpty(), crashed);
        if (crashed) {
            QVERIFY2(store.error().contains(QStringLiteral("损坏")), qPrintable(store.error()));
            QVERIFY(store.runsOf(site).empty()); // a fresh store
        }
    }

    // SQLite calls the file damaged in the middle of a write (an index page gone
    // bad): the run is reported, and the next run checks the file, moves it aside
    // and is written into a fresh store.
    void aDamageReportHasTheNextRunCheckTheFile() {
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        const QString site = QStringLiteral("index.example");
        {
            HistoryStore store(file);
            QVERIFY(store.record(siteRun(site, at(0))));
        }
        qint64 pageSize = 0;
        qint64 indexPage = 0;
        {
            OtherProgram reader(file);
            pageSize = reader.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
            indexPage = reader
                            .scalar(QStringLiteral("SELECT rootpage FROM sqlite_master "
                                                   "WHERE name = 'runs_by_site'"))
                            .toLongLong();
        }
        QVERIFY(indexPage > 1);
        {
            QFile bytes(file);
            QVERIFY(bytes.open(QIODevice::ReadWrite));
            QVERIFY(bytes.seek(pageSize * (indexPage - 1)));
            QCOMPARE(bytes.write(QByteArray(int(pageSize), '\x5A')), pageSize);
        }

        HistoryRecorder recorder(file);
        QSignalSpy unavailable(&recorder, &HistoryRecorder::unavailable);
        QSignalSpy notRecorded(&recorder, &HistoryRecorder::notRecorded);
        QSignalSpy recorded(&recorder, &HistoryRecorder::recorded);
        recorder.record(siteRun(site, at(1)));
        QVERIFY(recorder.flush(std::chrono::seconds(60)));
        QTRY_COMPARE_WITH_TIMEOUT(notRecorded.count(), 1, 30'000);
        QVERIFY2(notRecorded[0][0].toString().contains(QStringLiteral("损坏")),
                 qPrintable(notRecorded[0][0].toString()));
        recorder.record(siteRun(site, at(2)));
        QVERIFY(recorder.flush(std::chrono::seconds(60)));
        QTRY_COMPARE_WITH_TIMEOUT(recorded.count(), 1, 30'000);
        QCOMPARE(unavailable.count(), 1);
        QVERIFY2(unavailable[0][0].toString().contains(QStringLiteral("已移到")),
                 qPrintable(unavailable[0][0].toString()));
        HistoryStore reader(file);
        const std::vector<StoredRun> runs = reader.runsOf(site);
        QCOMPARE(runs.size(), std::size_t(1));
        QCOMPARE(runs[0].record.started, at(2));
    }

    // `--store` pointed at a file of another program.
    void anotherProgramsDatabaseIsLeftUntouched() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("contacts.db"));
        {
            OtherProgram other(file);
            QVERIFY(other.exec(QStringLiteral("CREATE TABLE contacts (name TEXT, phone TEXT)")));
            QVERIFY(other.exec(QStringLiteral("INSERT INTO contacts VALUES ('张三', '110')")));
        }
        const QByteArray before = bytesOf(file);
        const QStringList beside = namesIn(dir.path());
        {
            HistoryStore store(file);
            QVERIFY(!store.isOpen());
            QVERIFY(!store.mayReopen());
            QVERIFY2(store.error().contains(QStringLiteral("另一个程序的数据库")),
                     qPrintable(store.error()));
            QVERIFY2(store.error().contains(QStringLiteral("没有改动")), qPrintable(store.error()));
            QVERIFY(!store.record(siteRun(QStringLiteral("x.example"), at(0))));
        }
        QCOMPARE(bytesOf(file), before);
        QCOMPARE(namesIn(dir.path()), beside);
    }

    void aFileSystemWithoutWalGetsTheRollbackJournal() {
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        const QString site = QStringLiteral("rollback.example");
        const WithoutSharedMemory networkFileSystem;
        if (!networkFileSystem.ok())
            QSKIP("this SQLite has no file layer without shared memory");
        {
            HistoryStore store(file);
            QVERIFY2(store.isOpen(), qPrintable(store.error()));
            QVERIFY2(store.error().contains(QStringLiteral("回滚日志")), qPrintable(store.error()));
            QVERIFY2(store.record(siteRun(site, at(0))), qPrintable(store.error()));
            QCOMPARE(store.runsOf(site).size(), std::size_t(1));
        }
        OtherProgram other(file);
        QCOMPARE(other.scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
                 QStringLiteral("delete"));
        QCOMPARE(other.scalar(QStringLiteral("SELECT count(*) FROM runs")).toInt(), 1);
    }

    void aPassingCauseIsTriedAgainAtTheNextRun_data() {
        QTest::addColumn<Passing>("cause");
        QTest::addColumn<QString>("said");
        QTest::newRow("another program holds the lock while the store is made")
            << Passing::AnotherWriterMakesTheStore << "占用";
        QTest::newRow("the folder is not there yet") << Passing::FolderNotThereYet << "文件夹";
    }

    void aPassingCauseIsTriedAgainAtTheNextRun() {
        QFETCH(Passing, cause);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("data"));
        const QString file = historyFile(folder);
        const QString site = QStringLiteral("passing.example");
        std::unique_ptr<OtherProgram> holder;
        if (cause == Passing::AnotherWriterMakesTheStore) {
            QVERIFY(QDir().mkpath(folder));
            holder = std::make_unique<OtherProgram>(file);
            QVERIFY(holder->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        } else {
            tolvera::test::writeBytes(folder, "a file where the folder goes");
        }

        HistoryRecorder recorder(file, std::chrono::milliseconds(200));
        QSignalSpy unavailable(&recorder, &HistoryRecorder::unavailable);
        QSignalSpy notRecorded(&recorder, &HistoryRecorder::notRecorded);
        QSignalSpy recorded(&recorder, &HistoryRecorder::recorded);
        for (int i = 0; i < 2; ++i) {
            recorder.record(siteRun(site, at(i)));
            QVERIFY(recorder.flush(std::chrono::seconds(60)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(notRecorded.count(), 1, 30'000);
        QCoreApplication::processEvents(); // everything the writer said has come
        QCOMPARE(unavailable.count(), 1);  // told once, not at every try
        QVERIFY2(unavailable[0][0].toString().contains(said),
                 qPrintable(unavailable[0][0].toString()));
        QCOMPARE(notRecorded.count(), 1);

        if (holder)
            QVERIFY(holder->exec(QStringLiteral("ROLLBACK")));
        else
            QVERIFY(QFile::remove(folder));
        // A run at a time, as they come: one comes a patience after the last try
        // and finds the store.
        int minute = 10;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                if (recorded.count() > 0)
                    return true;
                recorder.record(siteRun(site, at(++minute)));
                recorder.flush(std::chrono::seconds(60));
                return false;
            }(),
            30'000);
        QCOMPARE(recorded.count(), 1);
        QCOMPARE(unavailable.count(), 1);
        QCOMPARE(notRecorded.count(), 1); // the runs before it were lost for a cause told
        HistoryStore reader(file);
        const std::vector<StoredRun> runs = reader.runsOf(site);
        QCOMPARE(runs.size(), std::size_t(1));
        QCOMPARE(runs[0].id, recorded[0][0].toLongLong());
    }

    // The window's close while another program holds the write lock: the run
    // waiting for it and the one behind it are counted, not written and not said
    // by a signal that would reach nobody; the question behind them is dropped.
    void theEndWaitsOnlyItsLimitAndCountsWhatItCouldNotWrite() {
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        const QString site = QStringLiteral("held.example");
        {
            HistoryStore made(file);
            QVERIFY(made.isOpen());
        }
        OtherProgram holder(file);
        QVERIFY(holder.exec(QStringLiteral("BEGIN IMMEDIATE")));
        constexpr std::chrono::seconds kPatience(30);
        HistoryRecorder recorder(file, kPatience);
        QSignalSpy notRecorded(&recorder, &HistoryRecorder::notRecorded);
        bool answered = false;
        recorder.record(siteRun(site, at(0)));
        recorder.record(siteRun(site, at(1)));
        recorder.previousRun(RunKind::Site, site, {}, at(9),
                             [&answered](const std::optional<StoredRun> &) { answered = true; });
        QElapsedTimer ending;
        ending.start();
        const HistoryRecorder::NotWritten left = recorder.finish(std::chrono::milliseconds(300));
        // Far less than the patience: the wait was cut short.
        QVERIFY(ending.elapsed() < std::chrono::milliseconds(kPatience).count());
        QCOMPARE(left.runs, 2);
        QVERIFY2(left.why.contains(QStringLiteral("没有记入历史")), qPrintable(left.why));
        QCoreApplication::processEvents();
        QCOMPARE(notRecorded.count(), 0);
        QVERIFY(!answered);
        // Said not written, and never written after all.
        QVERIFY(holder.exec(QStringLiteral("ROLLBACK")));
        recorder.record(siteRun(site, at(2)));
        QVERIFY(recorder.flush(std::chrono::seconds(5)));
        HistoryStore reader(file);
        QVERIFY(reader.runsOf(site).empty());
    }
};

QTEST_GUILESS_MAIN(StoreLifeTest)
#include "store_life_test.moc"
