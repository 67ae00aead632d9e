/*
 * Asks SQLite's catalog about tables, columns and the file itself, over a connection the caller
 * has opened. Only ReadsAsDatabase reports an error; elsewhere a failed query looks like an empty
 * answer, and TableExists, which searches UserTableNames, then says false.
 */
#include "store/sqlite/Catalog.h"

#include "common/StringHelpers.h"
#include "store/SqlConnection.h"
#include "store/sqlite/SqliteHandle.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

QStringList UserTableNames(const QSqlDatabase &db) {
    QStringList names;
    if (!db.isOpen())
        return names;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // An underscore matches any character in LIKE, so it is escaped; otherwise a user table such
    // as sqliteXdata would be hidden too.
    if (query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"))) {
        while (query.next())
            names.append(query.value(0).toString());
    }
    return names;
}

QStringList TableColumnNames(const QSqlDatabase &db, const QString &table) {
    QStringList names;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    query.addBindValue(table);
    if (query.exec()) {
        while (query.next())
            names.append(query.value(0).toString());
    }
    return names;
}

bool TableExists(const QSqlDatabase &db, const QString &name) {
    return HasNameIgnoringAsciiCase(UserTableNames(db), name);
}

bool ReadsAsDatabase(const QSqlDatabase &db, QString *error) {
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        // Ends the read, so the probe keeps no lock on the file.
        probe.finish();
        return true;
    }
    *error = IsBusyError(probe.lastError()) ? DatabaseBusyText(db) : probe.lastError().databaseText();
    return false;
}

QString TableIdentity(const QSqlDatabase &db, const QString &name) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The counter is looked up by the stored spelling, m.name, whatever case the caller used. Root
    // page 5 and largest ID 120 give "5/120".
    query.prepare(QStringLiteral("SELECT rootpage, (SELECT seq FROM sqlite_sequence WHERE name = m.name) "
                                 "FROM sqlite_master AS m WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    query.addBindValue(name);
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString() + QLatin1Char('/') + query.value(1).toString();
}
