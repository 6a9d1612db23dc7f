// Writes into a history store as a second program would, and says every id it
// committed on stdout, one a line, the moment the commit is done:
//   history_writer_child FILE write COUNT ROWS SITE   COUNT audits of ROWS rows, then exits
//   history_writer_child FILE loop ROWS SITE          audits of ROWS rows until killed, each
//                                                     after a line "writing"
//   history_writer_child FILE hold COUNT SITE         COUNT site runs, then half a run in a
//                                                     transaction left open: "open", and waits
//                                                     to be killed
#include "history/history_store.h"
#include "sample_runs.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>

using namespace tolvera;

namespace {

QDateTime startOf(int i) {
    return QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)
        .addSecs(qint64(QCoreApplication::applicationPid() % 1000) * 86400 + i * 60);
}

bool recordAndSay(HistoryStore &store, const RunRecord &run) {
    const std::optional<qint64> id = store.record(run);
    if (!id) {
        std::printf("failed %s\n", store.error().toUtf8().constData());
        std::fflush(stdout);
        return false;
    }
    std::printf("%lld\n", static_cast<long long>(*id));
    std::fflush(stdout);
    return true;
}

// A second connection begins a write and stops halfway: a run's line and one of
// its figures, never committed.
[[noreturn]] void holdHalfARun(const QString &file, const QString &site) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("half"));
    db.setDatabaseName(file);
    QSqlQuery query(db);
    const bool begun =
        db.open() && query.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
        query.prepare(
            QStringLiteral("INSERT INTO runs (kind, site, site_key, keyword, keyword_key, "
                           "started, ended, end_state, progress, weightless_link_backs) "
                           "VALUES ('site', ?, ?, '', '', '2030-01-01T00:00:00.000Z', "
                           "NULL, 'running', 40, 0)")) &&
        (query.addBindValue(site), query.addBindValue(siteKey(site)), query.exec()) &&
        query.exec(QStringLiteral("INSERT OR IGNORE INTO figure_keys (key) VALUES "
                                  "('CQ_BAIDU_SITE')")) &&
        query.exec(QStringLiteral("INSERT INTO run_figures (run_id, key_id, text, flags) SELECT "
                                  "max(id), (SELECT id FROM figure_keys WHERE key = "
                                  "'CQ_BAIDU_SITE'), '77', 1 FROM runs"));
    std::printf("%s\n", begun ? "open" : query.lastError().text().toUtf8().constData());
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    std::_Exit(0); // never commits: no destructor may end the transaction
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    const QString &file = args[1];
    const QString &mode = args[2];
    HistoryStore store(file);
    if (!store.isOpen()) {
        std::printf("failed %s\n", store.error().toUtf8().constData());
        return 1;
    }
    if (mode == QLatin1String("write") && args.size() == 6) {
        const int count = args[3].toInt();
        for (int i = 0; i < count; ++i)
            if (!recordAndSay(store, samples::auditRun(args[5], startOf(i), args[4].toInt())))
                return 1;
        return 0;
    }
    if (mode == QLatin1String("loop")) {
        // Made once: the time goes to writing, where the kill is to land.
        RunRecord run = samples::auditRun(args[4], startOf(0), args[3].toInt());
        for (int i = 0;; ++i) {
            run.started = startOf(i);
            std::printf("writing\n");
            std::fflush(stdout);
            if (!recordAndSay(store, run))
                return 1;
        }
    }
    if (mode == QLatin1String("hold") && args.size() == 5) {
        const int count = args[3].toInt();
        for (int i = 0; i < count; ++i)
            if (!recordAndSay(store, samples::siteRun(args[4], startOf(i))))
                return 1;
        holdHalfARun(file, args[4]);
    }
    return 2;
}
