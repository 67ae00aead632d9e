/*
 * Counts the rows of one table or of every user table, with a full count(*) for each. Both ways go
 * through CountRows, which reuses the caller's query object and leaves `*rows` alone on failure.
 */
#include "store/TableCounts.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

bool CountRows(QSqlQuery &count, const QString &table, qint64 *rows, QString *error) {
    const QString sql = QStringLiteral("SELECT count(*) FROM ") + QuoteIdent(table);
    if (!RunSql(count, sql, error))
        return false;
    // count(*) gives one row even for an empty table, so a missing row is an error and not a zero.
    if (!count.next()) {
        *error = SqlErrorText(sql, count.lastError());
        return false;
    }
    *rows = count.value(0).toLongLong();
    return true;
}

} // namespace

bool CountTableRows(ProgramDatabase &database, const QString &table, qint64 *rows, QString *error) {
    QSqlQuery count(database.connection());
    return CountRows(count, table, rows, error);
}

bool ForEachTableRowCount(ProgramDatabase &database,
                          const std::function<void(const QString &table, qint64 rows)> &take,
                          QString *error) {
    QSqlQuery count(database.connection());
    for (const QString &table : database.sql().userTableNames()) {
        qint64 rows = 0;
        if (!CountRows(count, table, &rows, error))
            return false;
        // Called as soon as each table is counted, so `take` may already have had some tables when
        // a later count fails.
        take(table, rows);
    }
    return true;
}
