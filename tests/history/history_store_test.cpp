// The history store: what a run leaves in it comes back as it was; older files open,
// damaged ones are moved aside and newer ones left alone; a killed writer, a full disk,
// a second writer and a held lock cost no recorded run and leave no half one; the
// recorder writes on a thread of its own.
#include "file_bytes.h"
#include "file_size_limit.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "raw_db.h"
#include "sample_runs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <linux/capability.h>
#include <map>
#include <set>
#include <sys/syscall.h>
#include <tuple>
#include <unistd.h>

using namespace tolvera;
using samples::auditRun;
using samples::figureLines;
using samples::keywordRun;
using samples::siteRun;

namespace {

using tolvera::test::bytesOf;
using tolvera::test::RawDb;
using tolvera::test::writeBytes;

// Every sample run starts from this fixed UTC time. at(n) is n minutes after it and a negative n
// is before it, so at(2) is later than at(1) and at(-1) comes before the base. The minutes are
// widened to qint64 before they are multiplied by 60.
const QDateTime kBase(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);

QDateTime at(int minutes) {
    return kBase.addSecs(qint64(minutes) * 60);
}

// The version-1 tables exactly as the first release made them. Frozen: a file made
// by that release must open in every later one.
const char *const kFrozenVersion1[] = {
    "CREATE TABLE runs ( id INTEGER PRIMARY KEY, kind TEXT NOT NULL, site TEXT NOT NULL, "
    "site_key TEXT NOT NULL, keyword TEXT NOT NULL, keyword_key TEXT NOT NULL, started TEXT, "
    "ended TEXT, end_state TEXT NOT NULL, progress INTEGER NOT NULL, weightless_link_backs "
    "INTEGER NOT NULL)",
    "CREATE INDEX runs_by_site ON runs (site_key, kind, started)",
    "CREATE TABLE audit_rows ( run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE, "
    "row INTEGER NOT NULL, page_rank INTEGER, link_count INTEGER, links_back INTEGER NOT NULL, "
    "our_links_nofollow INTEGER NOT NULL, PRIMARY KEY (run_id, row)) WITHOUT ROWID",
    "CREATE TABLE figures ( run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE, "
    "row INTEGER NOT NULL, key TEXT NOT NULL, text TEXT, has_text INTEGER NOT NULL, number "
    "REAL, failure TEXT, status INTEGER NOT NULL, detail TEXT, cause TEXT, address TEXT, "
    "no_weight INTEGER NOT NULL, picture INTEGER NOT NULL, arrived TEXT, PRIMARY KEY (run_id, "
    "row, key)) WITHOUT ROWID",
    "PRAGMA user_version=1",
};

// Makes repeatable filler for damaged files. For each byte a 32-bit multiply-add state moves on,
// wrapping on unsigned overflow, and the byte keeps bits 16 to 23 of it. The same size and seed
// always give the same bytes, so the test can compare a moved file with what it wrote. Different
// seeds keep the four companion files apart.
QByteArray garbage(int size, unsigned seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = char(seed >> 16);
    }
    return bytes;
}

// What the store gives back of a run: a failed figure has no value, and of a
// thumbnail only that it came.
RunRecord asStored(RunRecord run) {
    // Runs over the run's own figures and over every row's cells. A failed figure loses its number
    // even when the run carried one, and a picture that came is replaced by an empty Picture, so
    // only its presence is compared. The run is taken by value, so the caller's record is
    // untouched.
    const auto strip = [](std::map<FigureId, FigureValue> &figures) {
        for (auto &[id, value] : figures) {
            if (value.failure.failed())
                value.number.reset();
            if (value.picture)
                value.picture = Picture();
        }
    };
    strip(run.figures);
    for (AuditRowRecord &row : run.rows)
        strip(row.cells);
    return run;
}

// Checks that both maps hold the same figures, then checks each figure field by field and names
// the figure in any failure message. A QVERIFY2 here ends only this helper, not the test, so
// compareRuns checks QTest::currentTestFailed before it goes on to the next row.
void compareFigures(const std::map<FigureId, FigureValue> &got,
                    const std::map<FigureId, FigureValue> &want, const QString &where) {
    QVERIFY2(got.size() == want.size(), qPrintable(where));
    for (const auto &[id, w] : want) {
        const auto found = got.find(id);
        const QString what = where + QLatin1Char(' ') + figureKey(id);
        QVERIFY2(found != got.end(), qPrintable(what));
        const FigureValue &g = found->second;
        QVERIFY2(g.text == w.text && g.text.isEmpty() == w.text.isEmpty(), qPrintable(what));
        QVERIFY2(g.hasText == w.hasText, qPrintable(what));
        QVERIFY2(g.failure.kind == w.failure.kind, qPrintable(what));
        QVERIFY2(g.failure.status == w.failure.status, qPrintable(what));
        QVERIFY2(g.failure.detail == w.failure.detail, qPrintable(what));
        QVERIFY2(g.address == w.address, qPrintable(what));
        QVERIFY2(g.noWeight == w.noWeight, qPrintable(what));
        QVERIFY2(g.number == w.number, qPrintable(what));
        QVERIFY2(g.picture.has_value() == w.picture.has_value(), qPrintable(what));
        // A stored picture, where one came, must carry no pixels: width 0 and no RGB bytes, the
        // form asStored gives.
        QVERIFY2(!g.picture || (g.picture->width == 0 && g.picture->rgb.isEmpty()),
                 qPrintable(what));
        QVERIFY2(g.arrived == w.arrived && g.arrived.isValid() == w.arrived.isValid(),
                 qPrintable(what));
    }
}

// Compares a record read back with the record that was written, after asStored has turned the
// written one into what the store keeps. Rows are matched by position, so rows that come back in
// another order fail here.
void compareRuns(const RunRecord &got, const RunRecord &wanted) {
    const RunRecord want = asStored(wanted);
    QCOMPARE(int(got.kind), int(want.kind));
    QCOMPARE(got.site, want.site);
    QCOMPARE(got.keyword, want.keyword);
    QCOMPARE(got.started, want.started);
    QCOMPARE(got.ended, want.ended);
    QCOMPARE(got.ended.isValid(), want.ended.isValid());
    QCOMPARE(int(got.end), int(want.end));
    QCOMPARE(got.progress, want.progress);
    QCOMPARE(got.weightlessLinkBacks, want.weightlessLinkBacks);
    compareFigures(got.figures, want.figures, QStringLiteral("run"));
    QCOMPARE(got.rows.size(), want.rows.size());
    // Stops at the first failing row. A failure inside compareFigures returns only from that
    // helper, and without this check every later row would report as well.
    for (std::size_t i = 0; i < want.rows.size() && !QTest::currentTestFailed(); ++i) {
        const AuditRowRecord &g = got.rows[i];
        const AuditRowRecord &w = want.rows[i];
        const QString where = QStringLiteral("row %1").arg(i);
        QVERIFY2(g.pageRank == w.pageRank && g.linkCount == w.linkCount, qPrintable(where));
        QVERIFY2(g.linksBack == w.linksBack && g.ourLinksNofollow == w.ourLinksNofollow,
                 qPrintable(where));
        compareFigures(g.cells, w.cells, where);
    }
}

// Valid times are written as UTC text with milliseconds, the same form the frozen run inserted in
// olderFilesOpenAtTheCurrentVersion uses. An invalid time becomes a null string, so its column
// holds NULL instead of empty text.
QVariant frozenTime(const QDateTime &time) {
    return time.isValid() ? QVariant(time.toUTC().toString(Qt::ISODateWithMs))
                          : QVariant(QMetaType::fromType<QString>());
}

// Writes a run into a file of kFrozenVersion1's tables as the first release did: a
// line a figure, its key bare where the run's kind and the row imply its scope, its
// times as text.
bool writeFrozenVersion1(RawDb &raw, qint64 id, const RunRecord &run) {
    // These names are picked by the enums' integer values, so they must stay in the order of
    // RunKind and RunEnd. The keyword gets an empty literal in front so that a null keyword is
    // bound as a string for the NOT NULL columns. The key column gets the trimmed keyword.
    const char *const kinds[] = {"site", "keyword", "audit"};
    const char *const ends[] = {"running", "ended", "stopped", "superseded"};
    if (!raw.exec(QStringLiteral("INSERT INTO runs VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                  {id, QString::fromLatin1(kinds[int(run.kind)]), run.site, siteKey(run.site),
                   QStringLiteral("") + run.keyword, QStringLiteral("") + run.keyword.trimmed(),
                   frozenTime(run.started), frozenTime(run.ended),
                   QString::fromLatin1(ends[int(run.end)]), run.progress, run.weightlessLinkBacks}))
        return false;
    // scopes is picked by FigureScope and runScope by RunKind. A site run implies site scope, a
    // keyword run implies keyword scope, and an audit run implies the audit summary.
    const char *const scopes[] = {"site", "keyword", "row", "audit"};
    const FigureScope runScope[] = {FigureScope::Site, FigureScope::Keyword,
                                    FigureScope::AuditSummary};
    const auto write = [&](int row, const std::map<FigureId, FigureValue> &figures) {
        // Row -1 stands for the run's own figures; any other row stands for that audit row's
        // cells. A figure whose scope is the implied one keeps its bare key, and any other gets a
        // scope prefix. For example, a site-scoped figure among an audit run's own figures is
        // written as "site:" followed by its key.
        const FigureScope implied = row >= 0 ? FigureScope::AuditRow : runScope[int(run.kind)];
        for (const auto &[figure, value] : figures) {
            const FigureScope scope = figureInfo(figure).scope;
            const QString key = scope == implied ? figureKey(figure)
                                                 : QLatin1String(scopes[int(scope)]) +
                                                       QLatin1Char(':') + figureKey(figure);
            // A failed figure gets a NULL number, with its failure's name and its described cause
            // in their own columns. Any other figure has NULL in both of those columns and keeps
            // its number when it has one. The flags go in as integers and the arrival as
            // frozenTime text.
            const bool failed = value.failure.failed();
            const QVariant none = QVariant(QMetaType::fromType<QString>());
            if (!raw.exec(
                    QStringLiteral("INSERT INTO figures VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {id, row, key, value.text, int(value.hasText),
                     !failed && value.number ? QVariant(*value.number)
                                             : QVariant(QMetaType::fromType<double>()),
                     failed ? QVariant(QString::fromLatin1(failureName(value.failure.kind))) : none,
                     qint64(value.failure.status), value.failure.detail,
                     failed ? QVariant(describeFailure(value.failure)) : none, value.address,
                     qint64(value.noWeight), int(value.picture.has_value()),
                     frozenTime(value.arrived)}))
                return false;
        }
        return true;
    };
    // The run's own figures go in first. Then each row gets its audit_rows line followed by its
    // cells, stored under the row's index. The first insert that fails ends the write with false.
    if (!write(-1, run.figures))
        return false;
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
        const AuditRowRecord &row = run.rows[i];
        // An absent page rank or link count is bound as a typed null, so the column holds NULL and
        // not 0.
        const auto number = [](const std::optional<qint64> &value) {
            return value ? QVariant(*value) : QVariant(QMetaType::fromType<qint64>());
        };
        if (!raw.exec(QStringLiteral("INSERT INTO audit_rows VALUES (?,?,?,?,?,?)"),
                      {id, int(i), number(row.pageRank), number(row.linkCount), int(row.linksBack),
                       int(row.ourLinksNofollow)}) ||
            !write(int(i), row.cells))
            return false;
    }
    return true;
}

// Runs with everything a record can hold that a store could lose: a failed count
// with a 0, a cause alone, rows without cells, a figure outside its run's scope, a
// run still running with an arrival unknown, numbers a double holds only as bits,
// an address that holds the store's own mark, arrivals before the run's start.
std::vector<RunRecord> awkwardRuns() {
    // The sample site run is changed field by field, and each change is a case the store has to
    // keep exactly as it was.
    RunRecord site = siteRun(QStringLiteral("shop.example.com"), at(0));
    // Puts a number on the Yahoo count, which the raw query in aRunComesBackAsItWasRecorded shows
    // as an HTTP 503 failure. The store must drop the number, as asStored does.
    site.figures[figureOf(CQ_YAHOO_SITE)].number = 0;
    FigureValue causeAlone;
    // A figure with a failure and an arrival time, but no text at all.
    causeAlone.failure = {FailureKind::LocalShortage};
    causeAlone.arrived = at(1);
    site.figures[figureOf(CQ_CHINARANK)] = causeAlone;
    // This figure arrived a minute before the run's start, and the exact time must come back.
    site.figures[figureOf(CQ_BAIDU_DOMAIN)].arrived = at(-1);
    // An address holding a U+0001 character, the store's own mark named in the comment above. It
    // must come back unchanged.
    site.figures[figureOf(CQ_BAIDU_DOMAIN)].address =
        QStringLiteral("http://x/") + QChar(1) + QStringLiteral("?q=shop");
    RunRecord audit = auditRun(QStringLiteral("shop.example.com"), at(2), 12);
    // The sample made twelve rows. The two added here have no cells, and the last one is marked as
    // linking back, so a row must be kept even when it holds no cells.
    audit.rows.resize(14); // rows that never got a cell
    audit.rows[13].linksBack = true;
    audit.figures[FigureId::PageRank] =
        samples::fetched(QStringLiteral("6"), 6, QStringLiteral("http://pr.example/"), at(3));
    // Six awkward values go into the Google count cells of the first six rows: a huge one, a
    // literal one past 2^53, a negative, a fraction, negative zero and a large negative. Each
    // arrival is 7919 ms earlier than the one before, starting at at(1), so every arrival comes
    // before the audit's start at at(2).
    const double numbers[] = {1e300, 9007199254740993.0, -5, 0.25, -0.0, -9.2e18};
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        FigureValue &cell = audit.rows[i].cells[FigureId::RowGoogleCount];
        cell.number = numbers[i];
        cell.arrived = at(1).addMSecs(qint64(i) * -7919);
    }
    audit.rows[1].cells[FigureId::RowLinkBack].address =
        QStringLiteral("a") + QChar(1) + QStringLiteral("b");
    // A network failure with status 0 and a non-ASCII detail, which must survive the round trip.
    audit.rows[2].cells[FigureId::RowLinkBack].failure = {
        FailureKind::NetworkError, 0, QStringLiteral("Recv failure: 连接被重置")};
    RunRecord keyword =
        keywordRun(QStringLiteral("shop.example.com"), QStringLiteral("跑鞋"), at(4));
    // A run still going: it has no end time, and its Baidu position has no known arrival.
    keyword.end = RunEnd::Running;
    keyword.ended = QDateTime();
    keyword.figures[FigureId::BaiduPosition].arrived = QDateTime();
    return {site, audit, keyword};
}

// Every run of the site in the store is whole: as many rows and figures as the
// sample it was made from.
void expectWholeRuns(const std::vector<StoredRun> &runs, int rows) {
    // The expected number of figure lines comes from a fresh sample audit with the same row count.
    // A run cut short by a kill or a full disk shows fewer rows or fewer lines than this.
    const std::size_t lines = figureLines(auditRun(QStringLiteral("x"), kBase, rows));
    for (const StoredRun &run : runs) {
        QCOMPARE(run.record.rows.size(), std::size_t(rows));
        QCOMPARE(figureLines(run.record), lines);
    }
}

// Collects the ids as a set, so stored runs can be compared with announced ones in any order.
std::set<qint64> idsOf(const std::vector<StoredRun> &runs) {
    std::set<qint64> ids;
    for (const StoredRun &run : runs)
        ids.insert(run.id);
    return ids;
}

// A line from the child, or an empty one when none came before the deadline.
QString lineFrom(QProcess &child, const QDeadlineTimer &deadline) {
    // Waits in slices of the remaining time until a whole line is buffered. Each wait is at least
    // 1 ms, so it never becomes a zero-length poll or, with a negative value, a wait with no
    // limit. A child that has exited with no full line left gives an empty result at once.
    while (!child.canReadLine()) {
        if (deadline.hasExpired())
            return {};
        if (!child.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))) &&
            child.state() == QProcess::NotRunning && !child.canReadLine())
            return {};
    }
    return QString::fromUtf8(child.readLine()).trimmed();
}

void startChild(QProcess &child, const QStringList &arguments) {
    // The child's standard error goes to this process's, so its messages show in the test log. Its
    // standard output stays piped so lineFrom can read it. The program started is the one named by
    // the HISTORY_WRITER_CHILD macro.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(HISTORY_WRITER_CHILD), arguments);
    QVERIFY2(child.waitForStarted(30'000), qPrintable(child.errorString()));
}

// Root passes every permission check, read-only folders included: for as long as
// it lives, this thread gives up the capabilities that let it.
class WithoutPermissionOverrides {
public:
    // Reads the calling thread's capabilities (pid 0) into saved_, then clears the three
    // file-permission overrides from the effective set only. Each capability is bit cap % 32 of
    // word cap / 32 in the two-word data. The permitted set is left alone, so the destructor can
    // raise them again. If capget fails nothing changes, and if capset fails dropped_ stays false
    // and nothing is restored.
    WithoutPermissionOverrides() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, saved_, sizeof reduced);
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutPermissionOverrides() {
        if (dropped_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    // Copying is disabled, so only one object restores the saved capabilities.
    WithoutPermissionOverrides(const WithoutPermissionOverrides &) = delete;
    WithoutPermissionOverrides &operator=(const WithoutPermissionOverrides &) = delete;

private:
    // header_ and saved_ are kept for the destructor's restore, and dropped_ records whether
    // anything was lowered.
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// Read and enter for everyone, write for nobody. kWritableFolder adds only the owner's write
// permission, which is enough for QTemporaryDir to clean up.
const QFile::Permissions kReadOnlyFolder = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
const QFile::Permissions kWritableFolder = kReadOnlyFolder | QFile::WriteOwner;

// The ways unusableFiles spoils the store's folder or file; each value matches one row of its data
// table.
enum class Unusable {
    Garbage,
    GarbageAsideNameTaken,
    CutInHalf,
    Newer,
    ReadOnlyFolder,
    ReadOnlyFolderWithStore,
    FolderIsAFile,
};

} // namespace

// Registered so that the enum can be carried through QTest's data columns and QFETCH.
Q_DECLARE_METATYPE(Unusable)

class HistoryStoreTest : public QObject {
    Q_OBJECT
private slots:
    // Writes the three awkward runs through one store, which is destroyed before a second one
    // opens the same file. Everything compared therefore comes from disk, not from memory.
    void aRunComesBackAsItWasRecorded() {
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        const std::vector<RunRecord> awkward = awkwardRuns();
        const RunRecord &site = awkward[0];
        const RunRecord &audit = awkward[1];
        const RunRecord &keyword = awkward[2];

        std::vector<qint64> ids;
        {
            HistoryStore store(file);
            QVERIFY2(store.isOpen(), qPrintable(store.error()));
            QCOMPARE(store.error(), QString());
            for (const RunRecord *run :
                 std::initializer_list<const RunRecord *>{&site, &audit, &keyword}) {
                const std::optional<qint64> id = store.record(*run);
                QVERIFY2(id, qPrintable(store.error()));
                ids.push_back(*id);
            }
        }
        HistoryStore store(file);
        // Runs come back newest first by start: the keyword run at at(4), then the audit at at(2),
        // then the site run at at(0). That is why the ids come back in the reverse of recording
        // order.
        const std::vector<StoredRun> runs = store.runsOf(QStringLiteral("shop.example.com"));
        QCOMPARE(runs.size(), std::size_t(3));
        QCOMPARE(runs[0].id, ids[2]);
        compareRuns(runs[0].record, keyword);
        QCOMPARE(runs[1].id, ids[1]);
        compareRuns(runs[1].record, audit);
        QCOMPARE(runs[2].id, ids[0]);
        compareRuns(runs[2].record, site);

        // Readers without this program see keys, names and causes, and no 0 for a failure.
        RawDb raw(file);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM figures WHERE failure IS NOT "
                                           "NULL AND number IS NOT NULL"))
                     .toInt(),
                 0);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT failure || ' ' || status || ' ' || cause "
                                           "FROM figures WHERE key = 'CQ_YAHOO_SITE'"))
                     .toString(),
                 QStringLiteral("http_status 503 ") +
                     describeFailure({FailureKind::HttpStatus, 503}));
        // A key matching GLOB '[0-9]*' would be a figure stored under a number instead of its
        // name.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM figures WHERE key GLOB '[0-9]*'"))
                     .toInt(),
                 0);
    }

    // before is the bound in minutes, and expected is the start of the run that should be found.
    // Site keys are trimmed and lowercased, so "case and blanks" matches and finds at(9). With
    // bound 2, "strictly before" skips the run at at(2) and finds at(1). "non-ASCII not folded"
    // finds only the "ÄBC.com" run at 10, not "äbc.com".
    void previousRunIsTheNewestEarlierOfTheSameSite_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("before");   // minutes after the base
        QTest::addColumn<int>("expected"); // the run's start, in minutes; -1 for none
        const int site = int(RunKind::Site);
        const int keyword = int(RunKind::Keyword);
        const int audit = int(RunKind::Audit);
        QTest::newRow("newest earlier") << site << "example.com"
                                        << "" << 9 << 2;
        QTest::newRow("case and blanks") << site << " EXAMPLE.Com\t"
                                         << "" << 100 << 9;
        QTest::newRow("strictly before") << site << "example.com"
                                         << "" << 2 << 1;
        QTest::newRow("none before the first") << site << "example.com"
                                               << "" << 1 << -1;
        QTest::newRow("another site") << site << "other.com"
                                      << "" << 100 << 7;
        QTest::newRow("non-ASCII kept") << site << "例子.com"
                                        << "" << 100 << 8;
        QTest::newRow("non-ASCII not folded") << site << "ÄBC.com"
                                              << "" << 100 << 10;
        // Keywords are trimmed but keep their case. "seo " matches both "seo" and " seo ", the
        // newest being at(4), while "SEO" matches only the run at at(5).
        QTest::newRow("same keyword trimmed") << keyword << "Example.com"
                                              << "seo " << 100 << 4;
        QTest::newRow("keyword, earlier") << keyword << "example.com"
                                          << "seo" << 4 << 3;
        QTest::newRow("keyword case counts") << keyword << "example.com"
                                             << "SEO" << 100 << 5;
        QTest::newRow("unknown keyword") << keyword << "example.com"
                                         << "other" << 100 << -1;
        // An audit is found by site alone, whatever keyword is passed.
        QTest::newRow("audit ignores keyword") << audit << "example.com"
                                               << "seo" << 100 << 6;
        // A bound of -1 is passed as an invalid QDateTime, which finds the newest run of all.
        QTest::newRow("invalid bound: newest") << site << "example.com"
                                               << "" << -1 << 9;
    }

    void previousRunIsTheNewestEarlierOfTheSameSite() {
        QFETCH(int, kind);
        QFETCH(QString, site);
        QFETCH(QString, keyword);
        QFETCH(int, before);
        QFETCH(int, expected);
        QTemporaryDir dir;
        HistoryStore store(historyFile(dir.path()));
        // Recorded out of time order: the order is the runs' starts, not the ids.
        const std::vector<RunRecord> runs = {
            siteRun(QStringLiteral("example.com"), at(9)),
            siteRun(QStringLiteral("Example.com"), at(1)),
            siteRun(QStringLiteral("  EXAMPLE.com "), at(2)),
            keywordRun(QStringLiteral("example.com"), QStringLiteral("seo"), at(3)),
            keywordRun(QStringLiteral("example.com"), QStringLiteral(" seo "), at(4)),
            keywordRun(QStringLiteral("example.com"), QStringLiteral("SEO"), at(5)),
            auditRun(QStringLiteral("example.com"), at(6), 3),
            siteRun(QStringLiteral("other.com"), at(7)),
            siteRun(QStringLiteral("例子.COM"), at(8)),
            siteRun(QStringLiteral("äbc.com"), at(10)),
            siteRun(QStringLiteral("ÄBC.com"), at(10)),
        };
        for (const RunRecord &run : runs)
            QVERIFY2(store.record(run), qPrintable(store.error()));
        const std::optional<StoredRun> found =
            store.previousRun(RunKind(kind), site, keyword, before < 0 ? QDateTime() : at(before));
        if (expected < 0) {
            QVERIFY(!found);
            return;
        }
        QVERIFY(found);
        QCOMPARE(found->record.started, at(expected));
        QCOMPARE(int(found->record.kind), kind);
        // The run found may differ in case and blanks from the site asked for; only their keys
        // must agree.
        QCOMPARE(siteKey(found->record.site), siteKey(site));
    }

    void runsOfGivesEveryKindNewestFirst() {
        // siteKey trims blanks and tabs and lowercases ASCII letters only, so "Ä" and "例" stay as
        // they are.
        QCOMPARE(siteKey(QStringLiteral("  WWW.Ä例.COM \t")), QStringLiteral("www.Ä例.com"));
        QTemporaryDir dir;
        HistoryStore store(historyFile(dir.path()));
        const std::vector<RunRecord> runs = {
            keywordRun(QStringLiteral("example.com"), QStringLiteral("seo"), at(3)),
            siteRun(QStringLiteral("Example.com"), at(1)),
            auditRun(QStringLiteral("EXAMPLE.COM"), at(6), 3),
            siteRun(QStringLiteral("other.com"), at(7)),
            siteRun(QStringLiteral("example.com "), at(2)),
        };
        for (const RunRecord &run : runs)
            QVERIFY2(store.record(run), qPrintable(store.error()));
        // Every kind of run for the site comes back newest first, whatever the site's spelling:
        // the audit at 6, the keyword run at 3, then the site runs at 2 and 1. other.com is left
        // out.
        const std::vector<StoredRun> found = store.runsOf(QStringLiteral("example.com"));
        QCOMPARE(found.size(), std::size_t(4));
        const int starts[] = {6, 3, 2, 1};
        for (std::size_t i = 0; i < found.size(); ++i)
            QCOMPARE(found[i].record.started, at(starts[i]));
        QVERIFY(store.runsOf(QStringLiteral("nowhere.example")).empty());
    }

    void olderFilesOpenAtTheCurrentVersion_data() {
        // made 1 is a frozen version-1 file with one run in it, 0 is a file with no bytes, and -1
        // is an SQLite database marked version 0 with no tables.
        QTest::addColumn<int>("made");
        QTest::newRow("version 1, frozen, with a run") << 1;
        QTest::newRow("no bytes at all") << 0;
        QTest::newRow("an empty database of version 0") << -1;
    }

    void olderFilesOpenAtTheCurrentVersion() {
        QFETCH(int, made);
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        if (made == 0) {
            writeBytes(file, {});
        } else {
            RawDb raw(file);
            if (made == 1) {
                for (const char *statement : kFrozenVersion1)
                    QVERIFY(raw.exec(QString::fromLatin1(statement)));
                // A run with id 7 whose site keeps its capitals while its key is lowercase, and
                // one Baidu count of "1,234" with the number 1234, all in version-1 form.
                QVERIFY(raw.exec(QStringLiteral(
                    "INSERT INTO runs VALUES (7, 'site', 'Old.example', 'old.example', '', '', "
                    "'2023-02-03T04:05:06.789Z', '2023-02-03T04:05:36.000Z', 'ended', 100, 0)")));
                QVERIFY(raw.exec(QStringLiteral(
                    "INSERT INTO figures VALUES (7, -1, 'CQ_BAIDU_SITE', '1,234', 1, 1234, NULL, "
                    "0, NULL, NULL, 'http://www.baidu.com/s?wd=site:old.example', 0, 0, "
                    "'2023-02-03T04:05:07.000Z')")));
            } else {
                QVERIFY(raw.exec(QStringLiteral("PRAGMA user_version=0")));
                QVERIFY(raw.exec(QStringLiteral("VACUUM"))); // a header on disk
            }
        }
        {
            HistoryStore store(file);
            QVERIFY2(store.isOpen(), qPrintable(store.error()));
            QCOMPARE(store.error(), QString());
            QCOMPARE(store.movedAside(), QString());
            if (made == 1) {
                const std::vector<StoredRun> runs = store.runsOf(QStringLiteral("old.example"));
                QCOMPARE(runs.size(), std::size_t(1));
                QCOMPARE(runs[0].id, qint64(7));
                QCOMPARE(runs[0].record.site, QStringLiteral("Old.example"));
                QCOMPARE(runs[0].record.started,
                         QDateTime(QDate(2023, 2, 3), QTime(4, 5, 6, 789), Qt::UTC));
                const FigureValue *count = runs[0].record.figure(figureOf(CQ_BAIDU_SITE));
                QVERIFY(count);
                QCOMPARE(count->text, QStringLiteral("1,234"));
                QCOMPARE(count->number, std::optional<double>(1234));
            }
            // Recording a run after the upgrade shows that the converted file takes writes, not
            // only reads.
            QVERIFY2(store.record(siteRun(QStringLiteral("old.example"), at(0))),
                     qPrintable(store.error()));
        }
        RawDb raw(file);
        // After the store closes, the file carries the current schema version and is in WAL
        // journal mode, whatever kind of file it began as.
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")).toInt(),
                 HistoryStore::schemaVersion());
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
                 QStringLiteral("wal"));
    }

    void aWriterKilledMidTransactionLeavesWholeRuns_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("killed while writing runs") << "loop";
        QTest::newRow("killed with a transaction open") << "hold";
    }

    // As this loop reads them, the child's lines are "writing" before a run, a run's id once it is
    // recorded, and, in hold mode, "open" once it keeps a transaction open. Every announced id is
    // a run that must survive the kill.
    void aWriterKilledMidTransactionLeavesWholeRuns() {
        QFETCH(QString, mode);
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        const QString site = QStringLiteral("killed.example");
        constexpr int kRows = 300;
        QProcess child;
        startChild(child, mode == QLatin1String("loop")
                              ? QStringList{file, mode, QString::number(kRows), site}
                              : QStringList{file, mode, QStringLiteral("3"), site});
        const QDeadlineTimer deadline(60'000);
        std::set<qint64> said;
        for (;;) {
            const QString line = lineFrom(child, deadline);
            // Killed as it begins the run after the third: within its transaction.
            if (line == QLatin1String("writing")) {
                if (said.size() >= 3)
                    break;
                continue;
            }
            bool number = false;
            const qint64 id = line.toLongLong(&number);
            QVERIFY2(number, qPrintable(QStringLiteral("the child said: ") + line));
            said.insert(id);
            // In hold mode three recorded runs are enough, and the next line must be "open".
            if (mode == QLatin1String("hold") && said.size() == 3)
                break;
        }
        if (mode == QLatin1String("hold")) {
            QCOMPARE(lineFrom(child, deadline), QStringLiteral("open"));
            // The transaction is really open: nobody else gets to write.
            HistoryStore other(file, std::chrono::milliseconds(100));
            QVERIFY2(other.isOpen(), qPrintable(other.error()));
            QVERIFY(!other.record(siteRun(site, at(0))));
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30'000));

        HistoryStore store(file);
        QVERIFY2(store.isOpen(), qPrintable(store.error()));
        // Recovering from a killed writer does not count as damage, so nothing is moved aside.
        QCOMPARE(store.movedAside(), QString());
        const std::vector<StoredRun> runs = store.runsOf(site);
        const std::set<qint64> stored = idsOf(runs);
        for (const qint64 id : said)
            QVERIFY2(stored.count(id), qPrintable(QString::number(id)));
        if (mode == QLatin1String("hold")) {
            QCOMPARE(stored, said); // the half run is gone
            for (const StoredRun &run : runs)
                compareRuns(run.record, siteRun(site, run.record.started));
        } else {
            // At most the run committed just before the kill, unsaid.
            QVERIFY(stored.size() <= said.size() + 1);
            expectWholeRuns(runs, kRows);
        }
        // The store that recovered from the kill still takes new runs.
        QVERIFY2(store.record(siteRun(site, at(0))), qPrintable(store.error()));
    }

    // A file of the first release, with runs of every kind in it, is converted in
    // place: every run comes back as it was recorded, and the file vacuums itself.
    void aVersion1FileIsMigratedWithNothingLost() {
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        // The awkward runs, plus an audit of 30 rows and a site run for another site. Ids are 5,
        // 8, 11 and so on rather than 1 upwards, so the test can see that migration keeps each
        // run's id.
        std::vector<RunRecord> runs = awkwardRuns();
        runs.push_back(auditRun(QStringLiteral("other.example"), at(9), 30));
        runs.push_back(siteRun(QStringLiteral("other.example"), at(10)));
        {
            RawDb raw(file);
            for (const char *statement : kFrozenVersion1)
                QVERIFY(raw.exec(QString::fromLatin1(statement)));
            // The runs are written in one WAL transaction. auto_vacuum starts at 0 here, and the
            // migrated file must report 2.
            QVERIFY(raw.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
            QVERIFY(raw.exec(QStringLiteral("BEGIN")));
            for (std::size_t i = 0; i < runs.size(); ++i)
                QVERIFY(writeFrozenVersion1(raw, qint64(i) * 3 + 5, runs[i]));
            QVERIFY(raw.exec(QStringLiteral("COMMIT")));
            QCOMPARE(raw.scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt(), 0);
        }
        {
            HistoryStore store(file);
            QVERIFY2(store.isOpen(), qPrintable(store.error()));
            QCOMPARE(store.error(), QString());
            for (const QString &site :
                 {QStringLiteral("shop.example.com"), QStringLiteral("other.example")}) {
                std::vector<StoredRun> stored = store.runsOf(site);
                std::vector<std::size_t> wanted;
                for (std::size_t i = 0; i < runs.size(); ++i)
                    if (siteKey(runs[i].site) == site)
                        wanted.insert(wanted.begin(), i); // newest first
                QCOMPARE(stored.size(), wanted.size());
                for (std::size_t i = 0; i < wanted.size(); ++i) {
                    QCOMPARE(stored[i].id, qint64(wanted[i]) * 3 + 5);
                    compareRuns(stored[i].record, runs[wanted[i]]);
                }
            }
        }
        RawDb raw(file);
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")).toInt(),
                 HistoryStore::schemaVersion());
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt(), 2); // incremental
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        // The runs' own figures still read as they did, keys and causes in words.
        std::size_t ownFigures = 0;
        for (const RunRecord &run : runs)
            ownFigures += run.figures.size();
        // After migration the figures table holds exactly the runs' own figures; the audit-row
        // cells that version 1 kept there are no longer counted in it.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM figures")).toULongLong(),
                 qulonglong(ownFigures));
        // Run id 5 is the first awkward run, the site run, and its Baidu count's address must read
        // back as it was written.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT address FROM figures WHERE run_id = 5 AND "
                                           "key = 'CQ_BAIDU_SITE'"))
                     .toString(),
                 runs[0].figures.at(figureOf(CQ_BAIDU_SITE)).address);
    }

    // A read brings what it is asked for: the runs of a kind or since a day, one
    // figure of the runs of its kind, the rows of the newest audits only.
    void aSelectionReadsOnlyWhatItAsks() {
        // Ten runs of one site: site runs on days 0 to 5, a keyword run on day 2, and audits on
        // days 0, 2 and 4 with 5, 6 and 7 rows. Each keyword run or audit starts a minute or two
        // after that day's site run.
        QTemporaryDir dir;
        HistoryStore store(historyFile(dir.path()));
        const QString site = QStringLiteral("chosen.example");
        std::vector<RunRecord> runs;
        for (int day = 0; day < 6; ++day)
            runs.push_back(siteRun(site, kBase.addDays(day)));
        runs.push_back(keywordRun(site, QStringLiteral("茶"), kBase.addDays(2).addSecs(60)));
        for (int week = 0; week < 3; ++week)
            runs.push_back(auditRun(site, kBase.addDays(week * 2).addSecs(120), 5 + week));
        for (const RunRecord &run : runs)
            QVERIFY2(store.record(run), qPrintable(store.error()));

        const FigureId baidu = figureOf(CQ_BAIDU_SITE);
        // Asks for only the Baidu count and no audit rows. Site runs bring that one figure and
        // keyword and audit runs bring none, yet every run is still listed.
        RunSelection oneFigure;
        oneFigure.figure = baidu;
        oneFigure.auditsWithRows = 0;
        const std::vector<StoredRun> all = store.runsOf(site, oneFigure);
        QCOMPARE(all.size(), runs.size());
        for (const StoredRun &run : all) {
            const bool siteRun = run.record.kind == RunKind::Site;
            QCOMPARE(run.record.figures.size(), std::size_t(siteRun ? 1 : 0));
            QVERIFY(run.record.rows.empty());
            if (siteRun)
                compareFigures(
                    run.record.figures,
                    {{baidu,
                      asStored(samples::siteRun(site, run.record.started)).figures.at(baidu)}},
                    QStringLiteral("one figure"));
        }

        // Asks for audits only, without figures, with rows for the newest one alone. That is the
        // day-4 audit with its 7 rows; the two older audits come back without rows.
        RunSelection newestAudit;
        newestAudit.kind = RunKind::Audit;
        newestAudit.figures = false;
        newestAudit.auditsWithRows = 1;
        const std::vector<StoredRun> audits = store.runsOf(site, newestAudit);
        QCOMPARE(audits.size(), std::size_t(3));
        QCOMPARE(audits[0].record.rows.size(), std::size_t(7));
        compareFigures(audits[0].record.rows[3].cells,
                       asStored(auditRun(site, audits[0].record.started, 7)).rows[3].cells,
                       QStringLiteral("newest audit"));
        QVERIFY(audits[1].record.rows.empty() && audits[2].record.rows.empty());
        QVERIFY(audits[0].record.figures.empty());

        // From the start of day 4 on, three runs come back: the site runs of days 4 and 5 and the
        // day-4 audit. In newest-first order the last is the day-4 site run, which starts before
        // that day's audit.
        RunSelection since;
        since.since = kBase.addDays(4);
        const std::vector<StoredRun> recent = store.runsOf(site, since);
        QCOMPARE(recent.size(), std::size_t(3)); // days 4 and 5, and the audit of day 4
        for (const StoredRun &run : recent)
            QVERIFY(run.record.started >= kBase.addDays(4));
        compareRuns(recent.back().record, siteRun(site, kBase.addDays(4)));
    }

    // Pruning keeps every run of the last 400 days; before them one run a week of
    // each site, kind and keyword (a whole one where there is one) with its rows,
    // and every site's newest run; the file gives the space back.
    void pruningKeepsTheNewestRunAndOneAWeek() {
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        const QDateTime now(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
        const QString daily = QStringLiteral("daily.example");
        std::vector<RunRecord> runs;
        // Builds 601 days of site runs, each five hours before now on its day. Audits fall on days
        // with day % 7 == 3, two keyword runs ("a" and "b") on day % 7 == 1, and every fourteenth
        // day adds a stopped site run ten minutes after the ended one.
        for (int day = 600; day >= 0; --day) {
            const QDateTime started = now.addDays(-day).addSecs(-3600 * 5);
            runs.push_back(siteRun(daily, started));
            if (day % 7 == 3)
                runs.push_back(auditRun(daily, started.addSecs(60), 3));
            if (day % 7 == 1)
                for (const QString &keyword : {QStringLiteral("a"), QStringLiteral("b")})
                    runs.push_back(keywordRun(daily, keyword, started.addSecs(90)));
            if (day % 14 == 5) { // a stopped run after the whole one
                RunRecord stopped = siteRun(daily, started.addSecs(600));
                stopped.end = RunEnd::Stopped;
                runs.push_back(stopped);
            }
        }
        // gone.example has two runs 500 days ago, a minute apart, and nothing since; lone.example
        // has one run 900 days ago. Each site's newest run must stay even when it is older than
        // the cut.
        runs.push_back(siteRun(QStringLiteral("gone.example"), now.addDays(-500)));
        runs.push_back(siteRun(QStringLiteral("gone.example"), now.addDays(-500).addSecs(60)));
        runs.push_back(siteRun(QStringLiteral("lone.example"), now.addDays(-900)));
        {
            HistoryStore store(file);
            for (const RunRecord &run : runs)
                QVERIFY2(store.record(run), qPrintable(store.error()));
        }
        RawDb raw(file);
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt(), 2); // from the start
        const qint64 sizeBefore = QFileInfo(file).size();

        HistoryStore store(file);
        const std::optional<PruneResult> pruned = store.prune(now);
        QVERIFY2(pruned, qPrintable(store.error()));

        // Groups a run by the Monday of its UTC week. dayOfWeek counts Monday as 1, so a Thursday
        // (4) goes back 3 days.
        const auto mondayOf = [](const QDateTime &at) {
            const QDate day = at.toUTC().date();
            return day.addDays(1 - day.dayOfWeek());
        };
        using Series = std::tuple<QString, int, QString, QDate>;
        std::map<Series, int> weeksBefore;
        std::map<Series, int> weeksAfter;
        std::size_t kept = 0;
        int recentBefore = 0;
        int recentAfter = 0;
        const QDateTime cut = now.addDays(-400);
        // Before pruning, runs since the cut are counted one by one, and older runs are counted by
        // series and week.
        for (const RunRecord &run : runs) {
            if (run.started >= cut)
                ++recentBefore;
            else
                ++weeksBefore[{siteKey(run.site), int(run.kind), run.keyword,
                               mondayOf(run.started)}];
        }
        for (const QString &site :
             {daily, QStringLiteral("gone.example"), QStringLiteral("lone.example")}) {
            const std::vector<StoredRun> left = store.runsOf(site);
            kept += left.size();
            QVERIFY2(!left.empty(), qPrintable(site));
            for (const StoredRun &stored : left) {
                const RunRecord &run = stored.record;
                // Every audit left must still hold its three rows and their cells.
                if (run.kind == RunKind::Audit)
                    compareRuns(run, auditRun(daily, run.started, 3)); // rows and all
                if (run.started >= cut) {
                    ++recentAfter;
                    continue;
                }
                ++weeksAfter[{siteKey(run.site), int(run.kind), run.keyword,
                              mondayOf(run.started)}];
                // Where a week holds both a stopped run and an ended run, the ended one is kept,
                // so no older run left may be a stopped one.
                QVERIFY2(run.end == RunEnd::Ended, qPrintable(run.started.toString(Qt::ISODate)));
            }
        }
        // Nothing since the cut is removed, and each week that had runs of a series keeps exactly
        // one of them.
        QCOMPARE(recentAfter, recentBefore);
        QCOMPARE(weeksAfter.size(), weeksBefore.size());
        for (const auto &[series, count] : weeksAfter)
            QCOMPARE(count, 1);
        // The count that prune reports equals the runs that are gone, and with 600 days of data
        // well over 150 of them go.
        QCOMPARE(qsizetype(pruned->runs), qsizetype(runs.size() - kept));
        QVERIFY(pruned->runs > 150);
        // The newest of a site long gone stays.
        QCOMPARE(store.runsOf(QStringLiteral("gone.example")).front().record.started,
                 now.addDays(-500).addSecs(60));
        // The space is given back: no free pages remain, and the file shrank by exactly the bytes
        // reported.
        QVERIFY(pruned->bytesFreed > 0);
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
        QVERIFY(QFileInfo(file).size() < sizeBefore);
        QCOMPARE(QFileInfo(file).size(), sizeBefore - pruned->bytesFreed);

        // Nothing more to remove the second time.
        const std::optional<PruneResult> again = store.prune(now);
        QVERIFY(again);
        QCOMPARE(again->runs, 0);
    }

    void unusableFiles_data() {
        // errorSays is a fragment the store's error must contain. opens says whether a fresh store
        // takes the file's place, and movedAside whether the old bytes are moved.
        QTest::addColumn<Unusable>("file");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("movedAside");
        QTest::addColumn<QString>("errorSays");
        QTest::newRow("garbage bytes") << Unusable::Garbage << true << true << "损坏";
        QTest::newRow("garbage, its aside name taken")
            << Unusable::GarbageAsideNameTaken << true << true << "损坏";
        QTest::newRow("a store cut in half") << Unusable::CutInHalf << true << true << "损坏";
        QTest::newRow("a newer schema") << Unusable::Newer << false << false << "更新版本";
        QTest::newRow("a read-only folder") << Unusable::ReadOnlyFolder << false << false << "只读";
        QTest::newRow("a read-only folder holding a store")
            << Unusable::ReadOnlyFolderWithStore << false << false << "只读";
        QTest::newRow("a folder that is a file")
            << Unusable::FolderIsAFile << false << false << "无法创建文件夹";
    }

    void unusableFiles() {
        QFETCH(Unusable, file);
        QFETCH(bool, opens);
        QFETCH(bool, movedAside);
        QFETCH(QString, errorSays);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(folder));
        QString path = historyFile(folder);
        const QString site = QStringLiteral("damaged.example");

        // Made as the user's disk would hold it.
        std::map<QString, QByteArray> before; // every file that must survive as it was
        QStringList taken;
        // Each case builds the damage as a user's disk could hold it. It puts into before every
        // file whose bytes must survive, either in place or under the aside name.
        switch (file) {
        case Unusable::Garbage:
        case Unusable::GarbageAsideNameTaken:
            // The main file and its -wal, -shm and -journal companions each get different garbage,
            // so a companion left behind or swapped would show.
            before[path] = garbage(20'000, 1);
            before[path + QStringLiteral("-wal")] = garbage(4'000, 2);
            before[path + QStringLiteral("-shm")] = garbage(32'768, 3);
            before[path + QStringLiteral("-journal")] = garbage(3'000, 4);
            for (const auto &[name, bytes] : before)
                writeBytes(name, bytes);
            if (file == Unusable::GarbageAsideNameTaken)
                for (int s = 0; s < 3; ++s) {
                    const QString name = path + QStringLiteral(".damaged-") +
                                         QDateTime::currentDateTime().addSecs(s).toString(
                                             QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
                    taken << name;
                    writeBytes(name, "taken");
                    before[name] = "taken";
                }
            break;
        case Unusable::CutInHalf: {
            {
                HistoryStore store(path);
                for (int i = 0; i < 6; ++i)
                    QVERIFY(store.record(auditRun(site, at(i), 200)));
            }
            QFile cut(path);
            // Six audits of 200 rows give the file many pages, and cutting it to half its length
            // is the damage.
            QVERIFY(cut.resize(cut.size() / 2));
            before[path] = bytesOf(path);
            break;
        }
        case Unusable::Newer: {
            {
                RawDb raw(path);
                QVERIFY(raw.exec(QStringLiteral("CREATE TABLE later (x)")));
                // A schema version one above what this program knows, with a table it has never
                // made. The store must refuse the file and leave its bytes as they are.
                QVERIFY(raw.exec(QStringLiteral("PRAGMA user_version=%1")
                                     .arg(HistoryStore::schemaVersion() + 1)));
            }
            before[path] = bytesOf(path);
            break;
        }
        case Unusable::ReadOnlyFolderWithStore: {
            HistoryStore store(path);
            QVERIFY(store.record(siteRun(site, at(0))));
        }
            // The store that made this file closed at the brace above, so these are the bytes on
            // disk. The folder is then made read-only, as in the plain case.
            before[path] = bytesOf(path);
            [[fallthrough]];
        case Unusable::ReadOnlyFolder:
            QVERIFY(QFile::setPermissions(folder, kReadOnlyFolder));
            break;
        case Unusable::FolderIsAFile:
            writeBytes(folder + QStringLiteral("/plain"), "a file");
            // A history path whose folder would be a regular file, so creating the folder fails.
            path = historyFile(folder + QStringLiteral("/plain"));
            break;
        }
        // Gives the folder its write permission back however the test ends, so QTemporaryDir can
        // remove it.
        const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, kWritableFolder); });

        QString error;
        QString aside;
        bool isOpen = false;
        {
            // Without the overrides, root meets the read-only folder like any other user. If
            // writing there still works, the case is skipped rather than failed.
            const WithoutPermissionOverrides asAnyUser;
            if (file == Unusable::ReadOnlyFolder || file == Unusable::ReadOnlyFolderWithStore) {
                QFile probe(folder + QStringLiteral("/probe"));
                if (probe.open(QIODevice::WriteOnly)) {
                    probe.remove();
                    QSKIP("this process writes into read-only folders");
                }
            }
            HistoryStore store(path);
            isOpen = store.isOpen();
            error = store.error();
            aside = store.movedAside();
            QCOMPARE(isOpen, opens);
            QVERIFY2(error.contains(errorSays), qPrintable(error));
            // A damaged file is replaced by a fresh store that records and reads back. A refused
            // file leaves a store that records nothing and finds nothing.
            if (opens) {
                // A fresh store in its place, that takes runs and gives them back.
                const RunRecord run = siteRun(site, at(1));
                QVERIFY2(store.record(run), qPrintable(store.error()));
                const std::vector<StoredRun> runs = store.runsOf(site);
                QCOMPARE(runs.size(), std::size_t(1));
                compareRuns(runs[0].record, run);
            } else {
                QVERIFY(!store.record(siteRun(site, at(1))));
                QVERIFY(store.runsOf(site).empty());
                QVERIFY(!store.previousRun(RunKind::Site, site, {}, at(5)));
            }
        }
        QCOMPARE(!aside.isEmpty(), movedAside);
        if (movedAside) {
            QVERIFY2(aside.startsWith(path + QStringLiteral(".damaged-")), qPrintable(aside));
            QVERIFY2(error.contains(aside), qPrintable(error));
            QVERIFY(!taken.contains(aside));
            // The damaged bytes, whole, under the new name; the names taken untouched.
            for (const auto &[name, bytes] : before) {
                // A companion file keeps its suffix after the aside name, so path-wal moves to
                // aside-wal. The names taken beforehand are checked where they were.
                const QString moved = taken.contains(name) ? name : aside + name.mid(path.size());
                QVERIFY2(bytesOf(moved) == bytes, qPrintable(moved));
            }
        } else {
            for (const auto &[name, bytes] : before)
                QVERIFY2(bytesOf(name) == bytes, qPrintable(name));
            // Nothing moved, nothing left beside it.
            const QStringList files = QDir(folder).entryList(QDir::Files);
            // No store file, journal or moved copy may appear. The FolderIsAFile case adds one
            // more entry for the regular file named plain, which before does not hold.
            QCOMPARE(files.size(), int(before.size()) + (file == Unusable::FolderIsAFile));
        }
    }

    void aFullDiskLosesOnlyTheRunBeingWritten() {
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        const QString site = QStringLiteral("full.example");
        HistoryStore store(file);
        // Two site runs go in first, and they must survive the failure that follows.
        std::set<qint64> kept;
        for (int i = 0; i < 2; ++i) {
            const std::optional<qint64> id = store.record(siteRun(site, at(i)));
            QVERIFY(id);
            kept.insert(*id);
        }
        // Room for a few pages more: a run written line by line would get its start in.
        const qint64 room =
            qMax(QFileInfo(file).size(), QFileInfo(file + "-wal").size()) + 256 * 1024;
        {
            // The file size limit lasts for this block only. The room allowed is the larger of the
            // main file and its WAL, plus 256 KiB.
            const testsupport::FileSizeLimit full{static_cast<rlim_t>(room)};
            // An audit too big for the room: its rows take about 100 bytes each.
            QVERIFY(!store.record(auditRun(site, at(5), 6000)));
        }
        // The error must say that the run was not recorded, so the expected fragment must appear
        // in it.
        QVERIFY2(store.error().contains(QStringLiteral("没有记入历史")), qPrintable(store.error()));
        // With room again, the next run goes in.
        const std::optional<qint64> after = store.record(siteRun(site, at(6)));
        QVERIFY2(after, qPrintable(store.error()));
        kept.insert(*after);

        HistoryStore reader(file);
        const std::vector<StoredRun> runs = reader.runsOf(site);
        QCOMPARE(idsOf(runs), kept);
        for (const StoredRun &run : runs)
            compareRuns(run.record, siteRun(site, run.record.started));
        RawDb raw(file);
        // Nothing of the 6000-row audit is left behind: the file has no audit rows and no row
        // figures.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM audit_rows")).toInt(), 0);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM figures WHERE row >= 0")).toInt(),
                 0);
    }

    void twoWritersAtOnceKeepEveryRunWhole() {
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        constexpr int kRuns = 20;
        constexpr int kRows = 150;
        {
            HistoryStore first(file); // made before either writer starts
            QVERIFY(first.isOpen());
        }
        QProcess child;
        startChild(child, {file, QStringLiteral("write"), QString::number(kRuns),
                           QString::number(kRows), QStringLiteral("theirs.example")});
        const QDeadlineTimer deadline(120'000);
        std::set<qint64> theirs;
        bool number = false;
        theirs.insert(lineFrom(child, deadline).toLongLong(&number));
        QVERIFY(number); // the child is writing: now this process writes too
        std::set<qint64> ours;
        HistoryStore store(file);
        for (int i = 0; i < kRuns; ++i) {
            const std::optional<qint64> id =
                store.record(auditRun(QStringLiteral("ours.example"), at(i), kRows));
            QVERIFY2(id, qPrintable(store.error()));
            ours.insert(*id);
        }
        // The child keeps announcing ids until it has recorded all twenty, and each line must be a
        // number.
        while (theirs.size() < std::size_t(kRuns)) {
            const QString line = lineFrom(child, deadline);
            theirs.insert(line.toLongLong(&number));
            QVERIFY2(number, qPrintable(QStringLiteral("the child said: ") + line));
        }
        QVERIFY(child.waitForFinished(int(deadline.remainingTime())));
        QCOMPARE(child.exitCode(), 0);

        HistoryStore reader(file);
        const std::vector<StoredRun> ourRuns = reader.runsOf(QStringLiteral("ours.example"));
        const std::vector<StoredRun> theirRuns = reader.runsOf(QStringLiteral("theirs.example"));
        QCOMPARE(idsOf(ourRuns), ours);
        QCOMPARE(idsOf(theirRuns), theirs);
        // Both sites' runs are whole, with 150 rows and all their figure lines, whichever writer
        // made them.
        expectWholeRuns(ourRuns, kRows);
        expectWholeRuns(theirRuns, kRows);
    }

    void aWriterThatCannotGetTheLockGivesUp() {
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        const QString site = QStringLiteral("locked.example");
        {
            HistoryStore made(file);
            QVERIFY(made.isOpen());
        }
        RawDb holder(file);
        // BEGIN IMMEDIATE takes the write lock and keeps it until the ROLLBACK below.
        QVERIFY(holder.exec(QStringLiteral("BEGIN IMMEDIATE")));
        const std::chrono::milliseconds patience(200);
        {
            // Reading is not blocked, so the store opens. Its record waits at most 200 ms for the
            // lock, then fails with an error that names the lock.
            HistoryStore store(file, patience);
            QVERIFY2(store.isOpen(), qPrintable(store.error()));
            QVERIFY(!store.record(siteRun(site, at(0))));
            QVERIFY2(store.error().contains(QStringLiteral("占用")), qPrintable(store.error()));
        }
        // The recorder gets the same patience. flush waits for the queued run to be handled, but
        // its outcome arrives as a signal, so the count is polled with QTRY.
        HistoryRecorder recorder(file, patience);
        QSignalSpy notRecorded(&recorder, &HistoryRecorder::notRecorded);
        QSignalSpy recorded(&recorder, &HistoryRecorder::recorded);
        QSignalSpy unavailable(&recorder, &HistoryRecorder::unavailable);
        recorder.record(siteRun(site, at(1)));
        QVERIFY(recorder.flush(std::chrono::seconds(60)));
        QTRY_COMPARE_WITH_TIMEOUT(notRecorded.count(), 1, 30'000);
        QVERIFY2(notRecorded[0][0].toString().contains(QStringLiteral("占用")),
                 qPrintable(notRecorded[0][0].toString()));

        // Once the other writer is done, runs go in again.
        QVERIFY(holder.exec(QStringLiteral("ROLLBACK")));
        recorder.record(siteRun(site, at(2)));
        QVERIFY(recorder.flush(std::chrono::seconds(60)));
        QTRY_COMPARE_WITH_TIMEOUT(recorded.count(), 1, 30'000);
        // In all there is one failure and one success, and the store never became unavailable.
        QCOMPARE(notRecorded.count(), 1);
        QCOMPARE(unavailable.count(), 0);
        HistoryStore reader(file);
        const std::vector<StoredRun> runs = reader.runsOf(site);
        QCOMPARE(runs.size(), std::size_t(1));
        // The id sent by the recorded signal is the one stored, and only the second run is in the
        // file.
        QCOMPARE(runs[0].id, recorded[0][0].toLongLong());
        QCOMPARE(runs[0].record.started, at(2));
    }

    void theRecorderWritesOnItsOwnThread() {
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        const QString site = QStringLiteral("recorded.example");
        {
            HistoryRecorder recorder(file);
            QCOMPARE(recorder.file(), file);
            QSignalSpy recorded(&recorder, &HistoryRecorder::recorded);
            // Handed over as it was when recorded: what the caller does next is its own.
            RunRecord audit = auditRun(site, at(0), 40);
            recorder.record(audit);
            audit.rows.clear();
            audit.figures.clear();
            recorder.record(siteRun(site, at(1)));
            QVERIFY(recorder.flush(std::chrono::seconds(60)));
            QTRY_COMPARE_WITH_TIMEOUT(recorded.count(), 2, 30'000);
            HistoryStore reader(file);
            const std::vector<StoredRun> runs = reader.runsOf(site);
            QCOMPARE(runs.size(), std::size_t(2));
            // recorded sends the new ids in the order the runs were handed over. The first id is
            // the audit's, which is listed second because it started earlier.
            QCOMPARE(runs[1].id, recorded[0][0].toLongLong());
            compareRuns(runs[1].record, auditRun(site, at(0), 40));
            QCOMPARE(runs[0].id, recorded[1][0].toLongLong());
            compareRuns(runs[0].record, siteRun(site, at(1)));
            // Handed over and not waited for: the end writes them.
            for (int i = 2; i <= 4; ++i)
                recorder.record(siteRun(site, at(i)));
        }
        HistoryStore reader(file);
        // The three runs that were never flushed were written when the recorder ended, making five
        // in all.
        QCOMPARE(reader.runsOf(site).size(), std::size_t(5));
    }

    void aRecorderWithoutAStoreSaysSoOnce() {
        QTemporaryDir dir;
        const QString file = historyFile(dir.path());
        {
            RawDb raw(file);
            QVERIFY(raw.exec(
                QStringLiteral("PRAGMA user_version=%1").arg(HistoryStore::schemaVersion() + 1)));
        }
        // The file claims a newer schema, so the recorder has no store, and three runs are handed
        // to it.
        HistoryRecorder recorder(file);
        QSignalSpy unavailable(&recorder, &HistoryRecorder::unavailable);
        QSignalSpy notRecorded(&recorder, &HistoryRecorder::notRecorded);
        for (int i = 0; i < 3; ++i)
            recorder.record(siteRun(QStringLiteral("closed.example"), at(i)));
        QVERIFY(recorder.flush(std::chrono::seconds(60)));
        // Three runs lead to a single notRecorded signal and a single unavailable signal, not one
        // per run.
        QTRY_COMPARE_WITH_TIMEOUT(notRecorded.count(), 1, 30'000);
        QCoreApplication::processEvents(); // everything the writer said has come
        QCOMPARE(unavailable.count(), 1);
        QVERIFY2(unavailable[0][0].toString().contains(QStringLiteral("更新版本")),
                 qPrintable(unavailable[0][0].toString()));
        QCOMPARE(notRecorded.count(), 1);
    }
};

// QTEST_GUILESS_MAIN supplies a main with a QCoreApplication, whose event loop delivers the
// recorder's signals for the spies and QTRY.
QTEST_GUILESS_MAIN(HistoryStoreTest)
#include "history_store_test.moc"
