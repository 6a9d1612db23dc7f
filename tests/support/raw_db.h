/*
 * Opens a separate QSQLITE connection under a unique name, runs statements on it and reads single
 * values, and removes it when destroyed. Each method looks the connection up by name without
 * opening it again.
 */
#pragma once

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace tolvera::test {

// A connection of the test's own, beside the store's: to make files as other
// programs left them, to look at the tables, to hold the lock.
class RawDb {
public:
    explicit RawDb(const QString &file)
        : name_(QStringLiteral("raw-%1").arg(++serial())) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(file);
        db.open();
    }
    ~RawDb() {
        // Closed before removal, and no query outlives its method, so no query still refers to the
        // connection when it is removed.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    bool exec(const QString &sql) {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        if (query.exec(sql))
            return true;
        qWarning() << sql << query.lastError().text();
        return false;
    }
    bool exec(const QString &sql, const QVariantList &binds) {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        query.prepare(sql);
        // Values are bound by position, the first to the first placeholder.
        for (int i = 0; i < binds.size(); ++i)
            query.bindValue(i, binds[i]);
        if (query.exec())
            return true;
        qWarning() << sql << query.lastError().text();
        return false;
    }
    QVariant scalar(const QString &sql) {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        // A null QVariant when the statement fails or returns no row.
        return query.exec(sql) && query.next() ? query.value(0) : QVariant();
    }

private:
    static int &serial() {
        static int value = 0;
        return value;
    }
    QString name_;
};

} // namespace tolvera::test
