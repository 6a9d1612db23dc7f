#include "history/history_store.h"

#include "fetch/failure.h"
#include "history/cell_packing.h"
#include "history/figure_series.h"
#include "history/store_lock.h"
#include "records/figure_id.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QVariant>
#include <algorithm>
#include <array>
#include <atomic>
#include <span>

namespace tolvera {

namespace {

const QString kDriver = QStringLiteral("QSQLITE");

// The schema, one step per version: step N takes a store of version N to N + 1.
// A step, once released, never changes: files in the users' hands were made by it.
// A new version is a new step at the end, which runs on every older file.
constexpr const char *kToVersion1[] = {
    "CREATE TABLE runs ("
    " id INTEGER PRIMARY KEY,"
    " kind TEXT NOT NULL,"     // site, keyword, audit
    " site TEXT NOT NULL,"     // as typed
    " site_key TEXT NOT NULL," // what runs of the same site match on, see siteKey
    " keyword TEXT NOT NULL,"
    " keyword_key TEXT NOT NULL," // the keyword trimmed
    " started TEXT," // ISO 8601 in UTC with milliseconds, so that text order is time order
    " ended TEXT,"
    " end_state TEXT NOT NULL," // running, ended, stopped, superseded
    " progress INTEGER NOT NULL,"
    " weightless_link_backs INTEGER NOT NULL)",
    "CREATE INDEX runs_by_site ON runs (site_key, kind, started)",
    // Keyed by the run: the rows of a run are stored together and read by a range,
    // and the table needs no index beside itself.
    "CREATE TABLE audit_rows ("
    " run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,"
    " row INTEGER NOT NULL,"
    " page_rank INTEGER,"
    " link_count INTEGER,"
    " links_back INTEGER NOT NULL,"
    " our_links_nofollow INTEGER NOT NULL,"
    " PRIMARY KEY (run_id, row)) WITHOUT ROWID",
    // One line per figure: row -1 for a run's own figures, else its audit row. The key
    // is the catalogue's, within the scope the run and the row imply (see storedKey).
    "CREATE TABLE figures ("
    " run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,"
    " row INTEGER NOT NULL,"
    " key TEXT NOT NULL,"
    " text TEXT,"
    " has_text INTEGER NOT NULL,"
    " number REAL," // none for a failed figure, never 0
    " failure TEXT,"
    " status INTEGER NOT NULL,"
    " detail TEXT,"
    " cause TEXT," // the failure in the user's words, for readers without this program
    " address TEXT,"
    " no_weight INTEGER NOT NULL,"
    " picture INTEGER NOT NULL," // a picture came; its pixels are not kept
    " arrived TEXT,"
    " PRIMARY KEY (run_id, row, key)) WITHOUT ROWID",
};

// Version 2 keeps a run's time once: a figure's arrival is milliseconds after the
// run's start, its key a number of figure_keys, its address a pattern of addresses
// with the run's site (an audit row's host) taken out, and an audit row's cells are
// one blob of the row's (see packCells). The figures of version 1 are converted in
// between (see convertFigures) and then give way to a view of the same name.
constexpr const char *kToVersion2[] = {
    "CREATE TABLE figure_keys (id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE)",
    // kAddressMark stands where the run's site (a row's host) was.
    "CREATE TABLE addresses (id INTEGER PRIMARY KEY, pattern TEXT NOT NULL UNIQUE)",
    // The run's own figures; see figures below for what each column was.
    "CREATE TABLE run_figures ("
    " run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,"
    " key_id INTEGER NOT NULL REFERENCES figure_keys (id),"
    " text TEXT,"
    " flags INTEGER NOT NULL," // 1: a text came; 2: a picture came (its pixels are not kept)
    " number REAL,"            // none for a failed figure, never 0
    " failure TEXT,"
    " status INTEGER,"
    " detail TEXT,"
    " cause TEXT,"
    " address_id INTEGER REFERENCES addresses (id),"
    " address TEXT," // only where no pattern holds it
    " no_weight INTEGER,"
    " arrived INTEGER," // milliseconds after the run's start
    " PRIMARY KEY (run_id, key_id)) WITHOUT ROWID",
    "ALTER TABLE audit_rows ADD COLUMN cells BLOB",
};
constexpr const char *kAfterVersion2[] = {
    "DROP TABLE figures",
    // The runs' own figures as version 1 kept them, for readers without this program.
    "CREATE VIEW figures AS SELECT f.run_id AS run_id, -1 AS row, k.key AS key, f.text AS text,"
    " f.flags & 1 AS has_text, f.number AS number, f.failure AS failure,"
    " coalesce(f.status, 0) AS status, f.detail AS detail, f.cause AS cause,"
    " coalesce(f.address, replace(a.pattern, char(1), r.site)) AS address,"
    " coalesce(f.no_weight, 0) AS no_weight, (f.flags & 2) / 2 AS picture,"
    " CASE WHEN f.arrived IS NULL THEN NULL"
    " WHEN r.started IS NULL THEN strftime('%Y-%m-%dT%H:%M:%fZ', f.arrived / 1000.0, 'unixepoch')"
    " ELSE strftime('%Y-%m-%dT%H:%M:%fZ', r.started, (f.arrived / 1000.0) || ' seconds') END"
    " AS arrived"
    " FROM run_figures f JOIN figure_keys k ON k.id = f.key_id JOIN runs r ON r.id = f.run_id"
    " LEFT JOIN addresses a ON a.id = f.address_id",
};

// A step's statements, and what it does with the rows of the version before in
// between (none: nothing).
struct Migration {
    std::span<const char *const> before;
    bool convertsFigures = false;
    std::span<const char *const> after;
};
const Migration kMigrations[] = {
    {kToVersion1, false, {}},
    {kToVersion2, true, kAfterVersion2},
};

// SQLite's primary result codes, which the driver passes on as text.
constexpr int kSqliteError = 1;
constexpr int kSqlitePerm = 3;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteNoMem = 7;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteIoErr = 10;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADb = 26;

// The driver reports extended result codes; their low byte is the primary one.
int primaryCode(const QSqlError &error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}

bool meansDamage(const QSqlError &error) {
    const int code = primaryCode(error);
    return code == kSqliteCorrupt || code == kSqliteNotADb;
}

// Another program migrating or holding its write lock, a folder not there yet (a
// home mounted late): worth another try at the next run.
bool passes(const QSqlError &error) {
    const int code = primaryCode(error);
    return code == kSqliteBusy || code == kSqliteLocked || code == kSqliteCantOpen;
}

QString seconds(std::chrono::milliseconds patience) {
    if (patience.count() % 1000 == 0)
        return QString::number(patience.count() / 1000);
    return QString::number(double(patience.count()) / 1000.0, 'g', 3);
}

// What went wrong, in the user's words; SQLite's own text only where nothing
// better is known.
QString causeOf(const QSqlError &error, std::chrono::milliseconds patience) {
    switch (primaryCode(error)) {
    case kSqliteBusy:
    case kSqliteLocked:
        return QStringLiteral("数据库被另一个程序占用超过 %1 秒").arg(seconds(patience));
    case kSqliteFull:
        return QStringLiteral("磁盘已满");
    case kSqliteIoErr:
        return QStringLiteral("写入磁盘失败（磁盘可能已满）");
    case kSqliteReadOnly:
        return QStringLiteral("文件或所在的文件夹只读，不能写入");
    case kSqliteCantOpen:
    case kSqlitePerm:
        return QStringLiteral("无法打开或创建文件（文件夹只读或没有权限）");
    case kSqliteCorrupt:
    case kSqliteNotADb:
        return QStringLiteral("文件已损坏");
    case kSqliteNoMem:
        return QStringLiteral("内存不足");
    default:
        break;
    }
    const QString said = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return QStringLiteral("数据库出错（%1）").arg(said);
}

const char *kindName(RunKind kind) {
    switch (kind) {
    case RunKind::Site:
        return "site";
    case RunKind::Keyword:
        return "keyword";
    case RunKind::Audit:
        return "audit";
    }
    return "site";
}

std::optional<RunKind> kindNamed(const QString &name) {
    for (const RunKind kind : {RunKind::Site, RunKind::Keyword, RunKind::Audit})
        if (name == QLatin1String(kindName(kind)))
            return kind;
    return std::nullopt;
}

const char *endName(RunEnd end) {
    switch (end) {
    case RunEnd::Running:
        return "running";
    case RunEnd::Ended:
        return "ended";
    case RunEnd::Stopped:
        return "stopped";
    case RunEnd::Superseded:
        return "superseded";
    }
    return "running";
}

RunEnd endNamed(const QString &name) {
    for (const RunEnd end : {RunEnd::Running, RunEnd::Ended, RunEnd::Stopped, RunEnd::Superseded})
        if (name == QLatin1String(endName(end)))
            return end;
    return RunEnd::Running;
}

const char *scopeName(FigureScope scope) {
    switch (scope) {
    case FigureScope::Site:
        return "site";
    case FigureScope::Keyword:
        return "keyword";
    case FigureScope::AuditRow:
        return "row";
    case FigureScope::AuditSummary:
        return "audit";
    }
    return "site";
}

// Keys are unique within a scope only ("pagerank" is the site's, a row's and the
// audit's), so a figure is stored under its bare key where the run's kind and the
// row imply its scope, and under "scope:key" anywhere else.
FigureScope impliedScope(RunKind kind, int row) {
    if (row >= 0)
        return FigureScope::AuditRow;
    switch (kind) {
    case RunKind::Site:
        return FigureScope::Site;
    case RunKind::Keyword:
        return FigureScope::Keyword;
    case RunKind::Audit:
        return FigureScope::AuditSummary;
    }
    return FigureScope::Site;
}

bool knownFigure(FigureId id) {
    return static_cast<int>(id) >= 0 && static_cast<int>(id) < kFigureIdCount;
}

// Every figure's keys, made once: a large audit writes tens of thousands of them
// and reading a year of runs looks up as many.
struct KeyTable {
    std::array<QString, kFigureIdCount> bare;
    std::array<QString, kFigureIdCount> qualified; // "scope:key"
    std::array<QHash<QString, FigureId>, 4> byScope;
    QHash<QString, FigureId> byQualified;

    KeyTable() {
        for (int i = 0; i < kFigureIdCount; ++i) {
            const auto id = static_cast<FigureId>(i);
            const FigureScope scope = figureInfo(id).scope;
            const auto at = static_cast<std::size_t>(i);
            bare[at] = figureKey(id);
            qualified[at] = QLatin1String(scopeName(scope)) + QLatin1Char(':') + bare[at];
            byScope[static_cast<std::size_t>(scope)].insert(bare[at], id);
            byQualified.insert(qualified[at], id);
        }
    }
};

const KeyTable &keyTable() {
    static const KeyTable table;
    return table;
}

const QString &storedKey(FigureId id, FigureScope implied) {
    const auto at = static_cast<std::size_t>(id);
    return figureInfo(id).scope == implied ? keyTable().bare[at] : keyTable().qualified[at];
}

std::optional<FigureId> figureStoredAs(const QString &key, FigureScope implied) {
    const KeyTable &table = keyTable();
    const auto &keys = key.contains(QLatin1Char(':'))
                           ? table.byQualified
                           : table.byScope[static_cast<std::size_t>(implied)];
    const auto found = keys.constFind(key);
    if (found == keys.constEnd())
        return std::nullopt; // a figure of a later program: left out
    return *found;
}

// Fixed width, so that text order is time order and a reader parses it fast;
// worked out by hand, as a large audit formats thousands of them.
QString isoUtc(const QDateTime &time) {
    if (!time.isValid())
        return {};
    constexpr qint64 kDay = 86'400'000;
    const qint64 ms = time.toMSecsSinceEpoch();
    const qint64 days = ms >= 0 ? ms / kDay : (ms - kDay + 1) / kDay;
    const qint64 inDay = ms - days * kDay;
    constexpr qint64 kJulianDayOfEpoch = 2'440'588;
    const QDate date = QDate::fromJulianDay(kJulianDayOfEpoch + days);
    if (date.year() < 1 || date.year() > 9999)
        return time.toUTC().toString(Qt::ISODateWithMs);
    char16_t text[24];
    const auto put = [&text](int at, int width, qint64 value) {
        for (int i = at + width - 1; i >= at; --i, value /= 10)
            text[i] = char16_t(u'0' + value % 10);
    };
    put(0, 4, date.year());
    text[4] = u'-';
    put(5, 2, date.month());
    text[7] = u'-';
    put(8, 2, date.day());
    text[10] = u'T';
    put(11, 2, inDay / 3'600'000);
    text[13] = u':';
    put(14, 2, inDay / 60'000 % 60);
    text[16] = u':';
    put(17, 2, inDay / 1000 % 60);
    text[19] = u'.';
    put(20, 3, inDay % 1000);
    text[23] = u'Z';
    return QString(reinterpret_cast<const QChar *>(text), 24);
}

QDateTime fromIsoUtc(const QString &text) {
    if (text.isEmpty())
        return {};
    if (text.size() == 24 && text[23] == QLatin1Char('Z')) {
        const QChar *c = text.constData();
        bool digits = true;
        const auto number = [&](int at, int width) {
            int value = 0;
            for (int i = at; i < at + width; ++i) {
                const char16_t d = c[i].unicode();
                digits = digits && d >= u'0' && d <= u'9';
                value = value * 10 + (d - u'0');
            }
            return value;
        };
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        const int hour = number(11, 2);
        const int minute = number(14, 2);
        const int second = number(17, 2);
        const int ms = number(20, 3);
        if (digits && date.isValid() && hour < 24 && minute < 60 && second < 60) {
            constexpr qint64 kJulianDayOfEpoch = 2'440'588;
            const qint64 days = date.toJulianDay() - kJulianDayOfEpoch;
            return QDateTime::fromMSecsSinceEpoch(
                ((days * 24 + hour) * 60 + minute) * 60'000 + second * 1000 + ms, Qt::UTC);
        }
    }
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// The driver binds a null QString as NULL, which the key columns refuse.
QString nonNull(const QString &text) {
    return text.isNull() ? QStringLiteral("") : text;
}

QVariant nullText() {
    return QVariant(QMetaType::fromType<QString>());
}

QVariant nullNumber() {
    return QVariant(QMetaType::fromType<double>());
}

std::atomic<unsigned> connectionSerial{0};

// Pruning keeps every run of these last days, and one run a week before them.
constexpr int kKeptDays = 400;

} // namespace

QString historyFile(const QString &folder) {
    const QString where = folder.isEmpty()
                              ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                              : folder;
    return QDir(where).filePath(QStringLiteral("history.sqlite"));
}

QString siteKey(const QString &site) {
    QString key = site.trimmed();
    for (QChar &c : key)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return key;
}

int HistoryStore::schemaVersion() {
    return static_cast<int>(std::size(kMigrations));
}

struct HistoryStore::Connection {
    QString file;
    std::chrono::milliseconds patience;
    const std::atomic<bool> *stopWaiting = nullptr;
    QString name;
    QSqlDatabase db;
    std::unique_ptr<StoreLock> lock; // held while the store is open
    bool open = false;
    bool passing = false;    // closed for a cause that may pass: reopen() tries again
    bool checkFirst = false; // the file may be damaged: a quick_check before it is used
    bool gaveUp = false;     // the last wait for another writer was cut short
    QString openNote;        // why it is closed, or what opening did
    QString journalNote;     // the store had to go on without WAL
    QString lastError;       // why the last write or read failed
    QString movedAside;
    QSqlError failure; // the last statement's

    // How an attempt at opening the file ended.
    enum class Outcome { Open, Damaged, Closed };

    bool exec(QSqlQuery &query) {
        if (query.exec())
            return true;
        failure = query.lastError();
        return false;
    }

    bool exec(const QString &sql) {
        QSqlQuery query(db);
        if (query.exec(sql))
            return true;
        failure = query.lastError();
        return false;
    }

    std::optional<QVariant> scalar(const QString &sql) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(sql)) {
            failure = query.lastError();
            return std::nullopt;
        }
        if (!query.next()) {
            failure = query.lastError();
            return failure.isValid() ? std::nullopt : std::optional<QVariant>(QVariant());
        }
        return query.value(0);
    }

    void rollback() {
        QSqlQuery query(db);
        query.exec(QStringLiteral("ROLLBACK"));
    }

    bool stopped() const { return stopWaiting && stopWaiting->load(); }

    // The write lock, waited for in short steps: a program that ends cuts the wait
    // short (stopWaiting) instead of sitting out the whole patience.
    bool beginWrite() {
        using namespace std::chrono;
        constexpr milliseconds kStep(50);
        const auto deadline = steady_clock::now() + patience;
        for (;;) {
            const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
            const milliseconds wait = std::clamp(left, milliseconds(0), kStep);
            exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(wait.count()));
            const bool begun = exec(QStringLiteral("BEGIN IMMEDIATE"));
            const int code = primaryCode(failure);
            if (begun || (code != kSqliteBusy && code != kSqliteLocked) || left <= kStep ||
                stopped()) {
                const QSqlError why = failure;
                exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(patience.count()));
                failure = why;
                gaveUp = !begun && stopped();
                return begun;
            }
        }
    }

    // A statement said the file is damaged: the connection closes, and the next
    // run's reopen() checks the file first (and moves it aside if need be).
    void closeForCheck() {
        db.close();
        lock.reset();
        open = false;
        passing = true;
        checkFirst = true;
    }

    Outcome attempt();
    Outcome migrate();
    QString moveAside();
    void openFile();

    // Ids of figure keys and address patterns. Rows of those tables never change or
    // go, so what was read stays true; what this connection added is forgotten when
    // its transaction is abandoned.
    enum class IdTable { Keys, Patterns };
    QHash<QString, qint64> keyIds;
    QHash<QString, qint64> patternIds;
    QHash<qint64, QString> keysById;
    QHash<qint64, QString> patternsById;
    std::optional<qint64> idOf(IdTable table, const QString &text); // found or added
    std::optional<qint64> knownKeyId(const QString &key);
    const QString *textOf(IdTable table, qint64 id);
    // The address's pattern id, none for an address kept as it stands; false when
    // the store failed.
    bool patternIdOf(const QString &address, const QString &name, std::optional<qint64> &id);
    void abandon(); // rolls the transaction back

    bool writeFigures(qint64 runId, const RunRecord &run);
    std::optional<QByteArray> packedRow(const AuditRowRecord &row, qint64 base);
    bool convertFigures();
    void turnOnIncrementalVacuum();
    std::optional<qint64> storedBytes();

    bool read(const QString &where, const QVariantList &binds, const RunSelection &selection,
              std::vector<StoredRun> &runs);
    bool readRuns(const QString &where, const QVariantList &binds, const RunSelection &selection,
                  std::vector<StoredRun> &runs);
    bool readFigures(const QString &condition, const QVariantList &binds,
                     const RunSelection &selection, const QHash<qint64, std::size_t> &index,
                     std::vector<StoredRun> &runs);
    bool readRows(const QString &condition, const QVariantList &binds,
                  const RunSelection &selection, const QHash<qint64, std::size_t> &index,
                  std::vector<StoredRun> &runs);
};

namespace {

// A file that does not even begin as a database is told apart before SQLite opens
// it: SQLite takes a -wal beside any file for its journal and rewrites the -shm,
// and the damaged bytes are to be moved aside as they were.
bool beginsAsDatabase(const QString &file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() == 0)
        return true; // SQLite says what is wrong with it, or makes it
    static const QByteArray kHeader("SQLite format 3\0", 16);
    return in.read(kHeader.size()) == kHeader;
}

} // namespace

HistoryStore::Connection::Outcome HistoryStore::Connection::attempt() {
    if (!beginsAsDatabase(file))
        return Outcome::Damaged;
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(patience.count()));
    if (!db.open()) {
        openNote = QStringLiteral("历史记录不可用：%1（%2）")
                       .arg(causeOf(db.lastError(), patience), QDir::toNativeSeparators(file));
        passing = passes(db.lastError());
        return Outcome::Closed;
    }
    const auto closed = [this](const QString &what) {
        openNote =
            QStringLiteral("历史记录不可用：%1（%2）").arg(what, QDir::toNativeSeparators(file));
        db.close();
        return Outcome::Closed;
    };
    const auto failedWith = [&](const QString &what) {
        if (meansDamage(failure)) {
            db.close();
            return Outcome::Damaged;
        }
        passing = passes(failure);
        return closed(what.isEmpty() ? causeOf(failure, patience) : what);
    };

    // Read before anything is written: the header tells a file that is no database,
    // and a file of a newer program must stay exactly as it is.
    const std::optional<QVariant> version = scalar(QStringLiteral("PRAGMA user_version"));
    if (!version)
        return failedWith({});
    if (version->toInt() > HistoryStore::schemaVersion())
        return closed(QStringLiteral("历史记录文件由更新版本的程序写入，本程序无法使用，"
                                     "文件没有改动"));
    // Version 0 is a file no release of ours has written to: only an empty one is
    // ours to make a store of (a --store pointed at another program's database).
    if (version->toInt() == 0) {
        const std::optional<QVariant> entries =
            scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (!entries)
            return failedWith({});
        if (entries->toInt() > 0)
            return closed(QStringLiteral("这个文件是另一个程序的数据库，不是历史记录，"
                                         "本程序不使用它，文件没有改动"));
    }
    // Readers never wait for the writer, and a writer killed in its transaction
    // leaves nothing half-written behind. Without shared memory (some network file
    // systems) SQLite stays in its rollback journal, which is slower but as safe.
    const std::optional<QVariant> mode = scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
    if (!mode)
        return failedWith({});
    journalNote.clear();
    if (mode->toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        journalNote = QStringLiteral("历史记录文件所在的文件系统不支持 WAL 日志，"
                                     "改用回滚日志（%1）")
                          .arg(QDir::toNativeSeparators(file));
    if (!exec(QStringLiteral("PRAGMA foreign_keys=ON")))
        return failedWith({});
    // Reading the whole file takes seconds for a large store: only when there is a
    // reason to doubt it.
    if (checkFirst) {
        const std::optional<QVariant> check = scalar(QStringLiteral("PRAGMA quick_check(1)"));
        if (!check)
            return failedWith({});
        if (check->toString() != QLatin1String("ok")) {
            db.close();
            return Outcome::Damaged;
        }
    }
    // Checked: others may come in while this one makes or migrates the store.
    if (lock)
        lock->shareOnly();
    if (version->toInt() < HistoryStore::schemaVersion()) {
        const Outcome migrated = migrate();
        if (migrated != Outcome::Open)
            return migrated;
    }
    turnOnIncrementalVacuum();
    // A store of this version whose tables cannot be read (dropped or cut off) is
    // as good as damaged.
    for (const char *probe :
         {"SELECT id, kind, site, site_key, keyword, keyword_key, started, "
          "ended, end_state, progress, weightless_link_backs FROM runs LIMIT 0",
          "SELECT run_id, key_id, text, flags, number, failure, status, "
          "detail, cause, address_id, address, no_weight, arrived FROM "
          "run_figures LIMIT 0",
          "SELECT id, key FROM figure_keys LIMIT 0", "SELECT id, pattern FROM addresses LIMIT 0",
          "SELECT run_id, row, page_rank, link_count, links_back, "
          "our_links_nofollow, cells FROM audit_rows LIMIT 0"}) {
        if (exec(QString::fromLatin1(probe)))
            continue;
        if (primaryCode(failure) == kSqliteError || meansDamage(failure)) {
            db.close();
            return Outcome::Damaged;
        }
        return failedWith({});
    }
    return Outcome::Open;
}

HistoryStore::Connection::Outcome HistoryStore::Connection::migrate() {
    const auto failed = [this] {
        const QSqlError why = failure;
        abandon();
        failure = why;
        if (meansDamage(failure)) {
            db.close();
            return Outcome::Damaged;
        }
        openNote = QStringLiteral("历史记录不可用：无法建立或升级数据库（%1）")
                       .arg(causeOf(failure, patience));
        passing = passes(failure);
        db.close();
        return Outcome::Closed;
    };
    // A file without tables takes incremental vacuum as it is made; an older one
    // takes it with a whole VACUUM after its migration (see turnOnIncrementalVacuum).
    exec(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"));
    if (!beginWrite())
        return failed();
    // Another program may have done it while this one waited for the lock.
    const std::optional<QVariant> now = scalar(QStringLiteral("PRAGMA user_version"));
    if (!now)
        return failed();
    const int target = HistoryStore::schemaVersion();
    if (now->toInt() > target) {
        rollback();
        openNote = QStringLiteral("历史记录不可用：历史记录文件由更新版本的程序写入（%1）")
                       .arg(QDir::toNativeSeparators(file));
        db.close();
        return Outcome::Closed;
    }
    const auto run = [this](std::span<const char *const> statements) {
        for (const char *statement : statements)
            if (!exec(QString::fromLatin1(statement)))
                return false;
        return true;
    };
    for (int version = now->toInt(); version < target; ++version) {
        const Migration &step = kMigrations[version];
        if (!run(step.before) || (step.convertsFigures && !convertFigures()) || !run(step.after))
            return failed();
    }
    if (!exec(QStringLiteral("PRAGMA user_version=%1").arg(target)) ||
        !exec(QStringLiteral("COMMIT")))
        return failed();
    return Outcome::Open;
}

// Never deletes or overwrites: the damaged file and its journal go under a name
// of their own, for whoever wants to look at them.
QString HistoryStore::Connection::moveAside() {
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
    const QString base = file + QStringLiteral(".damaged-") + stamp;
    const QStringList journals = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                  QStringLiteral("-journal")};
    for (int counter = 1; counter < 1000; ++counter) {
        const QString aside =
            counter == 1 ? base : base + QLatin1Char('-') + QString::number(counter);
        bool taken = QFileInfo::exists(aside);
        for (const QString &journal : journals)
            taken = taken || QFileInfo::exists(aside + journal);
        if (taken)
            continue;
        // QFile::rename refuses an existing target.
        if (!QFile::rename(file, aside))
            return {};
        // A journal left beside the fresh file would be replayed into it, or deleted
        // by SQLite as stale: all of them go, or none does.
        QStringList moved;
        for (const QString &journal : journals) {
            if (!QFileInfo::exists(file + journal))
                continue;
            if (!QFile::rename(file + journal, aside + journal)) {
                for (const QString &back : moved)
                    QFile::rename(aside + back, file + back);
                QFile::rename(aside, file);
                return {};
            }
            moved << journal;
        }
        return aside;
    }
    return {};
}

namespace {

// SQLite removes the -wal when the last connection closes: one that the first
// connection finds is what a killed program left behind.
bool walLeftBehind(const QString &file) {
    return QFileInfo(file + QStringLiteral("-wal")).size() > 0;
}

} // namespace

void HistoryStore::Connection::openFile() {
    if (!QSqlDatabase::isDriverAvailable(kDriver)) {
        openNote = QStringLiteral("历史记录不可用：缺少 Qt 的 SQLite 驱动（libqt6sql6-sqlite）");
        return;
    }
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder)) {
        openNote = QStringLiteral("历史记录不可用：无法创建文件夹 %1")
                       .arg(QDir::toNativeSeparators(folder));
        passing = true; // a home folder mounted late
        return;
    }
    if (name.isEmpty()) {
        name = QStringLiteral("tolvera-history-%1").arg(connectionSerial.fetch_add(1));
        db = QSqlDatabase::addDatabase(kDriver, name);
    }
    lock = std::make_unique<StoreLock>(file);
    switch (lock->take(patience, stopWaiting)) {
    case StoreLock::Taken::Busy:
        openNote = QStringLiteral("历史记录不可用：另一个程序正在检查或修复历史记录文件（%1）")
                       .arg(QDir::toNativeSeparators(file));
        passing = true;
        lock.reset();
        return;
    case StoreLock::Taken::Unlockable:
        lock.reset(); // SQLite says what is wrong; nothing is moved aside without the lock
        break;
    case StoreLock::Taken::Alone:
        checkFirst = checkFirst || walLeftBehind(file);
        break;
    case StoreLock::Taken::Shared:
        break;
    }
    const auto closeWith = [this](const QString &note) {
        openNote = note;
        lock.reset();
    };
    Outcome outcome = attempt();
    if (outcome == Outcome::Damaged) {
        if (!lock)
            return closeWith(
                QStringLiteral("历史记录不可用：历史记录文件已损坏，也无法移到一旁（%1）")
                    .arg(QDir::toNativeSeparators(file)));
        // Renamed under another connection's feet, the file would take that
        // connection's runs where the user never looks.
        if (!lock->takeAlone()) {
            passing = true;
            return closeWith(QStringLiteral("历史记录暂不可用：历史记录文件已损坏，但另一个程序"
                                            "（或另一个窗口）还在使用它，所以没有移到一旁；"
                                            "下次查询时再试（%1）")
                                 .arg(QDir::toNativeSeparators(file)));
        }
        movedAside = moveAside();
        if (movedAside.isEmpty())
            return closeWith(
                QStringLiteral("历史记录不可用：历史记录文件已损坏，也无法移到一旁（%1）")
                    .arg(QDir::toNativeSeparators(file)));
        checkFirst = false;
        outcome = attempt();
        const QString aside = QDir::toNativeSeparators(movedAside);
        if (outcome == Outcome::Open)
            openNote = QStringLiteral("历史记录文件已损坏，已移到 %1，并新建了历史记录").arg(aside);
        else if (outcome == Outcome::Damaged)
            openNote = QStringLiteral("历史记录不可用：新建的历史记录文件也无法读取（%1）；"
                                      "损坏的文件已移到 %2")
                           .arg(QDir::toNativeSeparators(file), aside);
        else
            openNote += QStringLiteral("；损坏的文件已移到 %1").arg(aside);
    }
    open = outcome == Outcome::Open;
    if (!open) {
        lock.reset();
        return;
    }
    checkFirst = false;
    if (!journalNote.isEmpty())
        openNote = openNote.isEmpty() ? journalNote : openNote + QStringLiteral("；") + journalNote;
}

HistoryStore::HistoryStore(const QString &file, std::chrono::milliseconds lockPatience,
                           const std::atomic<bool> *stopWaiting)
    : connection_(std::make_unique<Connection>()) {
    connection_->file = file;
    connection_->patience = lockPatience;
    connection_->stopWaiting = stopWaiting;
    open();
}

void HistoryStore::open() {
    Connection &c = *connection_;
    c.open = c.passing = false;
    c.openNote.clear();
    c.lastError.clear();
    c.movedAside.clear();
    try {
        c.openFile();
    } catch (...) {
        c.open = false;
        c.lock.reset();
        c.openNote = QStringLiteral("历史记录不可用：内存不足");
    }
}

HistoryStore::~HistoryStore() {
    if (connection_->name.isEmpty())
        return;
    connection_->db.close();
    // The driver keeps the connection while any handle to it lives.
    connection_->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_->name);
    connection_->lock.reset(); // last: the store is closed before others may move it
}

bool HistoryStore::reopen() {
    if (!mayReopen())
        return connection_->open;
    open();
    return connection_->open;
}

bool HistoryStore::mayReopen() const {
    return !connection_->open && connection_->passing;
}

bool HistoryStore::isOpen() const {
    return connection_->open;
}

QString HistoryStore::error() const {
    return connection_->lastError.isEmpty() ? connection_->openNote : connection_->lastError;
}

QString HistoryStore::movedAside() const {
    return connection_->movedAside;
}

namespace {

QVariant optionalNumber(const std::optional<qint64> &number) {
    return number ? QVariant(*number) : QVariant(QMetaType::fromType<qint64>());
}

QVariant nullInteger() {
    return QVariant(QMetaType::fromType<qint64>());
}

// What a run's arrivals are counted from: its start, or the epoch for a run whose
// start is unknown.
qint64 arrivalBase(const QDateTime &started) {
    return started.isValid() ? started.toMSecsSinceEpoch() : 0;
}

QDateTime arrivalAt(const QVariant &offset, qint64 base) {
    return offset.isNull() ? QDateTime()
                           : QDateTime::fromMSecsSinceEpoch(base + offset.toLongLong(), Qt::UTC);
}

const QString &hostOf(const AuditRowRecord &row) {
    static const QString none;
    const auto host = row.cells.find(FigureId::RowHost);
    return host == row.cells.end() ? none : host->second.text;
}

// Writes a run's own figures, one line each. The run's id is part of the statement.
class FigureWriter {
public:
    FigureWriter(QSqlDatabase &db, qint64 runId)
        : insert_(db) {
        prepared_ = insert_.prepare(
            QStringLiteral("INSERT INTO run_figures (run_id, key_id, text, flags, number, "
                           "failure, status, detail, cause, address_id, address, no_weight, "
                           "arrived) VALUES (") +
            QString::number(runId) +
            QStringLiteral(", :key, :text, :flags, :number, :failure, :status, :detail, :cause, "
                           ":address_id, :address, :no_weight, :arrived)"));
        if (!prepared_)
            failure_ = insert_.lastError();
    }

    bool write(qint64 keyId, const FigureValue &value, const std::optional<qint64> &patternId,
               qint64 base) {
        if (!prepared_)
            return false;
        const bool failed = value.failure.failed();
        insert_.bindValue(QStringLiteral(":key"), keyId);
        insert_.bindValue(QStringLiteral(":text"), value.text);
        insert_.bindValue(QStringLiteral(":flags"), int(value.hasText) | (value.picture ? 2 : 0));
        insert_.bindValue(QStringLiteral(":number"),
                          !failed && value.number ? QVariant(*value.number) : nullNumber());
        insert_.bindValue(QStringLiteral(":failure"),
                          failed ? QVariant(QString::fromLatin1(failureName(value.failure.kind)))
                                 : nullText());
        insert_.bindValue(QStringLiteral(":status"), failed && value.failure.status != 0
                                                         ? QVariant(qint64(value.failure.status))
                                                         : nullInteger());
        insert_.bindValue(QStringLiteral(":detail"), failed && !value.failure.detail.isEmpty()
                                                         ? QVariant(value.failure.detail)
                                                         : nullText());
        insert_.bindValue(QStringLiteral(":cause"),
                          failed ? QVariant(describeFailure(value.failure)) : nullText());
        insert_.bindValue(QStringLiteral(":address_id"),
                          patternId ? QVariant(*patternId) : nullInteger());
        insert_.bindValue(QStringLiteral(":address"), patternId || value.address.isEmpty()
                                                          ? nullText()
                                                          : QVariant(value.address));
        insert_.bindValue(QStringLiteral(":no_weight"),
                          value.noWeight != 0 ? QVariant(qint64(value.noWeight)) : nullInteger());
        insert_.bindValue(QStringLiteral(":arrived"),
                          value.arrived.isValid()
                              ? QVariant(value.arrived.toMSecsSinceEpoch() - base)
                              : nullInteger());
        if (insert_.exec())
            return true;
        failure_ = insert_.lastError();
        return false;
    }

    const QSqlError &failure() const { return failure_; }

private:
    QSqlQuery insert_;
    bool prepared_ = false;
    QSqlError failure_;
};

} // namespace

std::optional<qint64> HistoryStore::Connection::idOf(IdTable table, const QString &text) {
    QHash<QString, qint64> &known = table == IdTable::Keys ? keyIds : patternIds;
    if (const auto found = known.constFind(text); found != known.constEnd())
        return *found;
    const QString name = table == IdTable::Keys ? QStringLiteral("figure_keys (key)")
                                                : QStringLiteral("addresses (pattern)");
    // Found or added in one statement: a key that is there already is left as it is.
    QSqlQuery insert(db);
    if (!insert.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 VALUES (?)").arg(name))) {
        failure = insert.lastError();
        return std::nullopt;
    }
    insert.bindValue(0, text);
    if (!exec(insert))
        return std::nullopt;
    QSqlQuery select(db);
    select.setForwardOnly(true);
    select.prepare(table == IdTable::Keys
                       ? QStringLiteral("SELECT id FROM figure_keys WHERE key = ?")
                       : QStringLiteral("SELECT id FROM addresses WHERE pattern = ?"));
    select.bindValue(0, text);
    if (!exec(select))
        return std::nullopt;
    if (!select.next()) {
        failure = select.lastError();
        return std::nullopt;
    }
    const qint64 id = select.value(0).toLongLong();
    known.insert(text, id);
    return id;
}

const QString *HistoryStore::Connection::textOf(IdTable table, qint64 id) {
    QHash<qint64, QString> &known = table == IdTable::Keys ? keysById : patternsById;
    if (const auto found = known.constFind(id); found != known.constEnd())
        return &*found;
    // Rows are only ever added, with ids above those before: what is missing is new.
    qint64 newest = 0;
    for (auto it = known.constBegin(); it != known.constEnd(); ++it)
        newest = std::max(newest, it.key());
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(table == IdTable::Keys
                      ? QStringLiteral("SELECT id, key FROM figure_keys WHERE id > ?")
                      : QStringLiteral("SELECT id, pattern FROM addresses WHERE id > ?"));
    query.bindValue(0, newest);
    if (!exec(query))
        return nullptr;
    while (query.next())
        known.insert(query.value(0).toLongLong(), query.value(1).toString());
    const auto found = known.constFind(id);
    return found == known.constEnd() ? nullptr : &*found;
}

void HistoryStore::Connection::abandon() {
    rollback();
    // Ids handed out in the transaction are gone with it.
    keyIds.clear();
    patternIds.clear();
}

bool HistoryStore::Connection::patternIdOf(const QString &address, const QString &name,
                                           std::optional<qint64> &id) {
    id.reset();
    if (address.isEmpty())
        return true;
    const std::optional<QString> pattern = addressPattern(address, name);
    if (!pattern)
        return true;
    id = idOf(IdTable::Patterns, *pattern);
    return id.has_value();
}

bool HistoryStore::Connection::writeFigures(qint64 runId, const RunRecord &run) {
    const qint64 base = arrivalBase(run.started);
    {
        FigureWriter figures(db, runId);
        const FigureScope implied = impliedScope(run.kind, -1);
        for (const auto &[id, value] : run.figures) {
            if (!knownFigure(id))
                continue;
            const std::optional<qint64> keyId = idOf(IdTable::Keys, storedKey(id, implied));
            if (!keyId)
                return false;
            std::optional<qint64> patternId;
            if (!patternIdOf(value.address, run.site, patternId))
                return false;
            if (!figures.write(*keyId, value, patternId, base)) {
                failure = figures.failure();
                return false;
            }
        }
    }
    if (run.rows.empty())
        return true;
    QSqlQuery row(db);
    if (!row.prepare(QStringLiteral("INSERT INTO audit_rows (run_id, row, page_rank, link_count, "
                                    "links_back, our_links_nofollow, cells) VALUES (%1, ?, ?, ?, "
                                    "?, ?, ?) ON CONFLICT (run_id, row) DO UPDATE SET "
                                    "cells = excluded.cells")
                         .arg(runId))) {
        failure = row.lastError();
        return false;
    }
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
        const AuditRowRecord &cells = run.rows[i];
        const std::optional<QByteArray> blob = packedRow(cells, base);
        if (!blob)
            return false;
        row.bindValue(0, int(i));
        row.bindValue(1, optionalNumber(cells.pageRank));
        row.bindValue(2, optionalNumber(cells.linkCount));
        row.bindValue(3, int(cells.linksBack));
        row.bindValue(4, int(cells.ourLinksNofollow));
        row.bindValue(5, blob->isEmpty() ? QVariant(QMetaType::fromType<QByteArray>())
                                         : QVariant(*blob));
        if (!exec(row))
            return false;
    }
    return true;
}

std::optional<QByteArray> HistoryStore::Connection::packedRow(const AuditRowRecord &row,
                                                              qint64 base) {
    const QString &host = hostOf(row);
    std::vector<PackedCell> cells;
    cells.reserve(row.cells.size());
    for (const auto &[id, value] : row.cells) {
        if (!knownFigure(id))
            continue;
        const std::optional<qint64> keyId =
            idOf(IdTable::Keys, storedKey(id, FigureScope::AuditRow));
        if (!keyId)
            return std::nullopt;
        PackedCell cell{*keyId, &value, {}};
        if (!patternIdOf(value.address, host, cell.patternId))
            return std::nullopt;
        cells.push_back(cell);
    }
    return packCells(cells, base);
}

// The figures of version 1, a line each, become those of version 2: read in the
// table's own order, a run at a time.
bool HistoryStore::Connection::convertFigures() {
    struct RunOf {
        RunKind kind;
        QString site;
        QDateTime started;
    };
    QHash<qint64, RunOf> runsById;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT id, kind, site, started FROM runs"))) {
            failure = query.lastError();
            return false;
        }
        while (query.next())
            if (const std::optional<RunKind> kind = kindNamed(query.value(1).toString()))
                runsById.insert(
                    query.value(0).toLongLong(),
                    {*kind, query.value(2).toString(), fromIsoUtc(query.value(3).toString())});
    }
    QSqlQuery lines(db);
    lines.setForwardOnly(true);
    if (!lines.exec(QStringLiteral("SELECT run_id, row, key, text, has_text, number, failure, "
                                   "status, detail, address, no_weight, picture, arrived FROM "
                                   "figures ORDER BY run_id, row"))) {
        failure = lines.lastError();
        return false;
    }
    RunRecord run;
    qint64 runId = -1;
    const auto flush = [&] {
        if (runId < 0)
            return true;
        const bool written = writeFigures(runId, run);
        run = RunRecord();
        return written;
    };
    while (lines.next()) {
        const qint64 id = lines.value(0).toLongLong();
        const auto known = runsById.constFind(id);
        if (known == runsById.constEnd())
            continue; // a run of a kind of a later program: its lines go with the table
        if (id != runId) {
            if (!flush())
                return false;
            runId = id;
            run.kind = known->kind;
            run.site = known->site;
            run.started = known->started;
        }
        const int rowIndex = lines.value(1).toInt();
        const std::optional<FigureId> figure =
            figureStoredAs(lines.value(2).toString(), impliedScope(run.kind, rowIndex));
        if (!figure)
            continue;
        if (rowIndex >= 0 && run.rows.size() <= std::size_t(rowIndex))
            run.rows.resize(std::size_t(rowIndex) + 1);
        FigureValue &value =
            rowIndex >= 0 ? run.rows[std::size_t(rowIndex)].cells[*figure] : run.figures[*figure];
        value.text = lines.value(3).toString();
        value.hasText = lines.value(4).toInt() != 0;
        if (!lines.value(5).isNull())
            value.number = lines.value(5).toDouble();
        if (!lines.value(6).isNull())
            value.failure = Failure(failureNamed(lines.value(6).toString()),
                                    long(lines.value(7).toLongLong()), lines.value(8).toString());
        value.address = lines.value(9).toString();
        value.noWeight = unsigned(lines.value(10).toLongLong());
        if (lines.value(11).toInt() != 0)
            value.picture = Picture();
        value.arrived = fromIsoUtc(lines.value(12).toString());
    }
    if (lines.lastError().isValid()) {
        failure = lines.lastError();
        return false;
    }
    return flush();
}

// Turns incremental vacuum on, which takes a whole VACUUM of a file that has tables:
// once, and only with room on the disk for a second copy of the file and its
// journal. Without the room, or with another connection in the way, the file stays
// as it is and the next opening tries again.
void HistoryStore::Connection::turnOnIncrementalVacuum() {
    constexpr int kIncremental = 2;
    const std::optional<QVariant> mode = scalar(QStringLiteral("PRAGMA auto_vacuum"));
    if (!mode || mode->toInt() == kIncremental)
        return;
    const qint64 size = QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
    const QStorageInfo disk(QFileInfo(file).absolutePath());
    if (!disk.isValid() || disk.bytesAvailable() < 2 * size + (1 << 20))
        return;
    if (exec(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL")))
        exec(QStringLiteral("VACUUM"));
    failure = QSqlError();
}

std::optional<qint64> HistoryStore::record(const RunRecord &run) {
    Connection &c = *connection_;
    if (!c.open)
        return std::nullopt;
    try {
        const auto failed = [&c] {
            const QSqlError why = c.failure;
            c.abandon();
            c.lastError = QStringLiteral("本次查询没有记入历史：%1").arg(causeOf(why, c.patience));
            if (meansDamage(why))
                c.closeForCheck();
            return std::nullopt;
        };
        // The write lock up front: a deferred transaction that meets another writer
        // halfway fails at once instead of waiting.
        if (!c.beginWrite()) {
            c.lastError = c.gaveUp ? QStringLiteral("本次查询没有记入历史：另一个程序正在写入，"
                                                    "程序结束前没有等到它写完")
                                   : QStringLiteral("本次查询没有记入历史：%1")
                                         .arg(causeOf(c.failure, c.patience));
            if (meansDamage(c.failure))
                c.closeForCheck();
            return std::nullopt;
        }
        qint64 runId = 0;
        {
            QSqlQuery insert(c.db);
            insert.prepare(QStringLiteral(
                "INSERT INTO runs (kind, site, site_key, keyword, keyword_key, started, ended, "
                "end_state, progress, weightless_link_backs) VALUES (?,?,?,?,?,?,?,?,?,?)"));
            insert.bindValue(0, QString::fromLatin1(kindName(run.kind)));
            insert.bindValue(1, nonNull(run.site));
            insert.bindValue(2, nonNull(siteKey(run.site)));
            insert.bindValue(3, nonNull(run.keyword));
            insert.bindValue(4, nonNull(run.keyword.trimmed()));
            insert.bindValue(5, isoUtc(run.started));
            insert.bindValue(6, isoUtc(run.ended));
            insert.bindValue(7, QString::fromLatin1(endName(run.end)));
            insert.bindValue(8, run.progress);
            insert.bindValue(9, run.weightlessLinkBacks);
            if (!c.exec(insert))
                return failed();
            runId = insert.lastInsertId().toLongLong();
        }
        if (!c.writeFigures(runId, run))
            return failed();
        if (!c.exec(QStringLiteral("COMMIT")))
            return failed();
        c.lastError.clear();
        return runId;
    } catch (...) {
        c.abandon();
        c.lastError = QStringLiteral("本次查询没有记入历史：内存不足");
        return std::nullopt;
    }
}

namespace {

bool selected(QSqlQuery &query, const QString &sql, const QVariantList &binds, QSqlError &failure) {
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        failure = query.lastError();
        return false;
    }
    for (int i = 0; i < binds.size(); ++i)
        query.bindValue(i, binds[i]);
    if (!query.exec()) {
        failure = query.lastError();
        return false;
    }
    return true;
}

AuditRowRecord &rowOf(RunRecord &run, int row) {
    if (run.rows.size() <= std::size_t(row))
        run.rows.resize(std::size_t(row) + 1);
    return run.rows[std::size_t(row)];
}

} // namespace

// Reads the runs a condition on `r` (the runs table) picks, newest first, with as
// much of each as `selection` asks: a statement for the runs, one for their figures
// and one for the audits' rows.
bool HistoryStore::Connection::readRuns(const QString &where, const QVariantList &binds,
                                        const RunSelection &selection,
                                        std::vector<StoredRun> &runs) {
    QString condition = where;
    QVariantList values = binds;
    if (selection.kind) {
        condition += QStringLiteral(" AND r.kind = ?");
        values.append(QString::fromLatin1(kindName(*selection.kind)));
    }
    if (selection.since.isValid()) {
        condition += QStringLiteral(" AND r.started >= ?");
        values.append(isoUtc(selection.since));
    }
    QHash<qint64, std::size_t> index;
    {
        QSqlQuery query(db);
        if (!selected(query,
                      QStringLiteral("SELECT r.id, r.kind, r.site, r.keyword, r.started, "
                                     "r.ended, r.end_state, r.progress, "
                                     "r.weightless_link_backs FROM runs r WHERE ") +
                          condition + QStringLiteral(" ORDER BY r.started DESC, r.id DESC"),
                      values, failure))
            return false;
        while (query.next()) {
            const std::optional<RunKind> kind = kindNamed(query.value(1).toString());
            if (!kind)
                continue; // a kind of a later program
            StoredRun stored;
            stored.id = query.value(0).toLongLong();
            RunRecord &run = stored.record;
            run.kind = *kind;
            run.site = query.value(2).toString();
            run.keyword = query.value(3).toString();
            run.started = fromIsoUtc(query.value(4).toString());
            run.ended = fromIsoUtc(query.value(5).toString());
            run.end = endNamed(query.value(6).toString());
            run.progress = query.value(7).toInt();
            run.weightlessLinkBacks = query.value(8).toInt();
            index.insert(stored.id, runs.size());
            runs.push_back(std::move(stored));
        }
        if (query.lastError().isValid()) {
            failure = query.lastError();
            return false;
        }
    }
    if (runs.empty())
        return true;
    return readFigures(condition, values, selection, index, runs) &&
           readRows(condition, values, selection, index, runs);
}

bool HistoryStore::Connection::readFigures(const QString &condition, const QVariantList &binds,
                                           const RunSelection &selection,
                                           const QHash<qint64, std::size_t> &index,
                                           std::vector<StoredRun> &runs) {
    if (!selection.figure && !selection.figures)
        return true;
    QString only;
    QVariantList values = binds;
    if (selection.figure) {
        // Stored under its bare key in the runs of its own kind.
        const RunKind kind = kindOf(*selection.figure);
        const std::optional<qint64> keyId = knownKeyId(figureKey(*selection.figure));
        if (!keyId)
            return !failure.isValid(); // never recorded
        only = QStringLiteral(" AND r.kind = ? AND f.key_id = ?");
        values << QString::fromLatin1(kindName(kind)) << *keyId;
    }
    QSqlQuery query(db);
    if (!selected(query,
                  QStringLiteral("SELECT f.run_id, f.key_id, f.text, f.flags, f.number, "
                                 "f.failure, f.status, f.detail, f.address_id, f.address, "
                                 "f.no_weight, f.arrived FROM run_figures f JOIN runs r ON "
                                 "r.id = f.run_id WHERE ") +
                      condition + only,
                  values, failure))
        return false;
    while (query.next()) {
        const auto at = index.constFind(query.value(0).toLongLong());
        if (at == index.constEnd())
            continue;
        RunRecord &run = runs[*at].record;
        const QString *key = textOf(IdTable::Keys, query.value(1).toLongLong());
        const std::optional<FigureId> id =
            key ? figureStoredAs(*key, impliedScope(run.kind, -1)) : std::nullopt;
        if (!id)
            continue;
        FigureValue &value = run.figures[*id];
        value.text = query.value(2).toString();
        const int flags = query.value(3).toInt();
        value.hasText = (flags & 1) != 0;
        if (flags & 2)
            value.picture = Picture();
        if (!query.value(4).isNull())
            value.number = query.value(4).toDouble();
        if (!query.value(5).isNull())
            value.failure = Failure(failureNamed(query.value(5).toString()),
                                    long(query.value(6).toLongLong()), query.value(7).toString());
        if (!query.value(8).isNull()) {
            const QString *pattern = textOf(IdTable::Patterns, query.value(8).toLongLong());
            value.address = pattern ? addressFrom(*pattern, run.site) : QString();
        } else {
            value.address = query.value(9).toString();
        }
        value.noWeight = unsigned(query.value(10).toLongLong());
        value.arrived = arrivalAt(query.value(11), arrivalBase(run.started));
    }
    if (query.lastError().isValid()) {
        failure = query.lastError();
        return false;
    }
    return true;
}

bool HistoryStore::Connection::readRows(const QString &condition, const QVariantList &binds,
                                        const RunSelection &selection,
                                        const QHash<qint64, std::size_t> &index,
                                        std::vector<StoredRun> &runs) {
    if (selection.auditsWithRows == 0)
        return true;
    QString which = condition;
    QVariantList values = binds;
    if (selection.auditsWithRows > 0) {
        // The newest audits of those read: their ids, in the statement itself.
        QStringList ids;
        for (const StoredRun &run : runs)
            if (run.record.kind == RunKind::Audit && ids.size() < selection.auditsWithRows)
                ids << QString::number(run.id);
        if (ids.isEmpty())
            return true;
        which = QStringLiteral("r.id IN (%1)").arg(ids.join(QLatin1Char(',')));
        values.clear();
    }
    QSqlQuery query(db);
    if (!selected(query,
                  QStringLiteral("SELECT a.run_id, a.row, a.page_rank, a.link_count, "
                                 "a.links_back, a.our_links_nofollow, a.cells FROM audit_rows a "
                                 "JOIN runs r ON r.id = a.run_id WHERE ") +
                      which,
                  values, failure))
        return false;
    while (query.next()) {
        const auto at = index.constFind(query.value(0).toLongLong());
        const int rowIndex = query.value(1).toInt();
        if (at == index.constEnd() || rowIndex < 0)
            continue;
        RunRecord &run = runs[*at].record;
        AuditRowRecord &row = rowOf(run, rowIndex);
        const QVariant pageRank = query.value(2);
        const QVariant linkCount = query.value(3);
        if (!pageRank.isNull())
            row.pageRank = pageRank.toLongLong();
        if (!linkCount.isNull())
            row.linkCount = linkCount.toLongLong();
        row.linksBack = query.value(4).toInt() != 0;
        row.ourLinksNofollow = query.value(5).toInt() != 0;
        const std::optional<std::vector<UnpackedCell>> cells =
            unpackCells(query.value(6).toByteArray(), arrivalBase(run.started));
        if (!cells)
            continue; // cells of a later program: the row's numbers still count
        std::vector<std::pair<FigureValue *, qint64>> patterned;
        for (const UnpackedCell &cell : *cells) {
            const QString *key = textOf(IdTable::Keys, cell.keyId);
            const std::optional<FigureId> id =
                key ? figureStoredAs(*key, FigureScope::AuditRow) : std::nullopt;
            if (!id)
                continue;
            FigureValue &value = row.cells[*id];
            value = cell.value;
            if (cell.patternId)
                patterned.emplace_back(&value, *cell.patternId);
        }
        // The host is a cell of the row: known once all of them are read.
        const QString &host = hostOf(row);
        for (const auto &[value, patternId] : patterned)
            if (const QString *pattern = textOf(IdTable::Patterns, patternId))
                value->address = addressFrom(*pattern, host);
    }
    if (query.lastError().isValid()) {
        failure = query.lastError();
        return false;
    }
    return true;
}

std::optional<qint64> HistoryStore::Connection::knownKeyId(const QString &key) {
    failure = QSqlError();
    if (const auto found = keyIds.constFind(key); found != keyIds.constEnd())
        return *found;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id FROM figure_keys WHERE key = ?"));
    query.bindValue(0, key);
    if (!exec(query) || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

bool HistoryStore::Connection::read(const QString &where, const QVariantList &binds,
                                    const RunSelection &selection, std::vector<StoredRun> &runs) {
    // One snapshot for the runs and their figures, whatever another writer does.
    if (!exec(QStringLiteral("BEGIN"))) {
        lastError = QStringLiteral("无法读取历史记录：%1").arg(causeOf(failure, patience));
        return false;
    }
    if (!readRuns(where, binds, selection, runs)) {
        const QSqlError why = failure;
        rollback();
        lastError = QStringLiteral("无法读取历史记录：%1").arg(causeOf(why, patience));
        runs.clear();
        return false;
    }
    rollback(); // nothing was written: the end of the read
    return true;
}

std::optional<StoredRun> HistoryStore::previousRun(RunKind kind, const QString &site,
                                                   const QString &keyword,
                                                   const QDateTime &before) const {
    Connection &c = *connection_;
    if (!c.open)
        return std::nullopt;
    try {
        QString where = QStringLiteral("r.site_key = ? AND r.kind = ?");
        QVariantList binds = {nonNull(siteKey(site)), QString::fromLatin1(kindName(kind))};
        if (kind == RunKind::Keyword) {
            where += QStringLiteral(" AND r.keyword_key = ?");
            binds.append(nonNull(keyword.trimmed()));
        }
        if (before.isValid()) {
            where += QStringLiteral(" AND r.started < ?");
            binds.append(isoUtc(before));
        }
        // The newest only: the condition picks it by its id inside the read.
        where = QStringLiteral("r.id = (SELECT r.id FROM runs r WHERE ") + where +
                QStringLiteral(" ORDER BY r.started DESC, r.id DESC LIMIT 1)");
        std::vector<StoredRun> runs;
        if (!c.read(where, binds, RunSelection(), runs) || runs.empty())
            return std::nullopt;
        return std::move(runs.front());
    } catch (...) {
        c.rollback();
        c.lastError = QStringLiteral("无法读取历史记录：内存不足");
        return std::nullopt;
    }
}

std::vector<StoredRun> HistoryStore::runsOf(const QString &site) const {
    return runsOf(site, RunSelection());
}

std::vector<StoredRun> HistoryStore::runsOf(const QString &site,
                                            const RunSelection &selection) const {
    Connection &c = *connection_;
    if (!c.open)
        return {};
    try {
        std::vector<StoredRun> runs;
        c.read(QStringLiteral("r.site_key = ?"), {nonNull(siteKey(site))}, selection, runs);
        return runs;
    } catch (...) {
        c.rollback();
        c.lastError = QStringLiteral("无法读取历史记录：内存不足");
        return {};
    }
}

std::optional<std::vector<StoredSite>> HistoryStore::sites() const {
    Connection &c = *connection_;
    if (!c.open)
        return std::nullopt;
    try {
        // SQLite takes a bare column from the row that gave MAX(): the site as its
        // newest run typed it.
        QSqlQuery query(c.db);
        std::vector<StoredSite> sites;
        if (selected(query,
                     QStringLiteral("SELECT site, COUNT(*), MAX(started) FROM runs "
                                    "GROUP BY site_key ORDER BY site_key"),
                     {}, c.failure)) {
            while (query.next())
                sites.push_back({query.value(0).toString(), query.value(1).toInt(),
                                 fromIsoUtc(query.value(2).toString())});
            if (!query.lastError().isValid())
                return sites;
            c.failure = query.lastError();
        }
        c.lastError = QStringLiteral("无法读取历史记录：%1").arg(causeOf(c.failure, c.patience));
        return std::nullopt;
    } catch (...) {
        c.lastError = QStringLiteral("无法读取历史记录：内存不足");
        return std::nullopt;
    }
}

std::optional<PruneResult> HistoryStore::prune(const QDateTime &now) {
    Connection &c = *connection_;
    if (!c.open)
        return std::nullopt;
    try {
        const auto failed = [&c] {
            const QSqlError why = c.failure;
            c.abandon();
            c.lastError = QStringLiteral("无法清理历史记录：%1").arg(causeOf(why, c.patience));
            return std::nullopt;
        };
        const std::optional<qint64> before = c.storedBytes();
        if (!before || !c.beginWrite())
            return failed();
        // Of the runs before the kept days, each series (site, kind, keyword) keeps
        // its newest whole run of a week, else its newest; weeks start on Monday
        // (UTC), counted from one long before any run. A site's newest run stays
        // whatever its age.
        QSqlQuery remove(c.db);
        remove.prepare(QStringLiteral(
            "DELETE FROM runs WHERE id IN (SELECT id FROM (SELECT id, row_number() OVER "
            "(PARTITION BY site_key, kind, keyword_key, "
            "CAST((julianday(started) - 2440591.5) / 7 + 1000000 AS INTEGER) "
            "ORDER BY end_state = 'ended' DESC, started DESC, id DESC) AS in_week "
            "FROM runs WHERE started IS NOT NULL AND started <> '' AND started < ?) "
            "WHERE in_week > 1) "
            "AND id NOT IN (SELECT id FROM (SELECT id, row_number() OVER (PARTITION BY "
            "site_key ORDER BY started DESC, id DESC) AS newest FROM runs) WHERE newest = 1)"));
        remove.bindValue(0, isoUtc(now.addDays(-kKeptDays)));
        if (!c.exec(remove))
            return failed();
        PruneResult result;
        result.runs = remove.numRowsAffected();
        remove.finish();
        if (!c.exec(QStringLiteral("COMMIT")))
            return failed();
        // The space goes back to the file system; outside any transaction.
        const std::optional<QVariant> mode = c.scalar(QStringLiteral("PRAGMA auto_vacuum"));
        if (mode && mode->toInt() == 2) {
            // The driver takes one step of a statement without columns, and the
            // pragma frees a page a step: asked again, in one transaction, until the
            // free pages are gone.
            const std::optional<QVariant> free = c.scalar(QStringLiteral("PRAGMA freelist_count"));
            if (free && free->toLongLong() > 0 && c.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                for (qint64 page = 0; page < free->toLongLong(); ++page)
                    if (!c.exec(QStringLiteral("PRAGMA incremental_vacuum")))
                        break;
                if (!c.exec(QStringLiteral("COMMIT")))
                    c.rollback();
            }
        } else
            c.turnOnIncrementalVacuum();
        c.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const std::optional<qint64> after = c.storedBytes();
        result.bytesFreed = after ? std::max<qint64>(0, *before - *after) : 0;
        c.lastError.clear();
        return result;
    } catch (...) {
        c.abandon();
        c.lastError = QStringLiteral("无法清理历史记录：内存不足");
        return std::nullopt;
    }
}

std::optional<qint64> HistoryStore::Connection::storedBytes() {
    const std::optional<QVariant> pages = scalar(QStringLiteral("PRAGMA page_count"));
    const std::optional<QVariant> size = scalar(QStringLiteral("PRAGMA page_size"));
    if (!pages || !size)
        return std::nullopt;
    return pages->toLongLong() * size->toLongLong();
}

} // namespace tolvera
