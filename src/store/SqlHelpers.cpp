/*
 * Builds the SQL error text, runs plain statements with it and quotes names for SQL.
 */
#include "store/SqlHelpers.h"

#include "common/StringHelpers.h"

#include <QSqlError>

QString SqlErrorText(const QString &sql, const QString &message) {
    return QStringLiteral("执行下列SQL语句时出现错误：\r\n\r\n ") + sql +
           QStringLiteral("\r\n\r\n错误信息:\r\n\r\n ") + message;
}

QString SqlErrorText(const QString &sql, const QSqlError &error) {
    // The driver's own text stands in when the database gave none.
    return SqlErrorText(sql, error.databaseText().isEmpty() ? error.driverText() : error.databaseText());
}

bool RunSql(QSqlQuery &query, const QString &sql, QString *error) {
    // Ends an earlier result, so one query object can serve several statements in a row.
    query.finish();
    if (query.exec(sql))
        return true;
    // `error` may be null when the caller doesn't need the text.
    if (error)
        *error = SqlErrorText(sql, query.lastError());
    query.finish();
    return false;
}

bool DeleteRows(QSqlQuery &command, const QString &table, const QString &condition, QString *error) {
    QString sql = QStringLiteral("delete from ") + table;
    if (!IsBlank(condition))
        sql += QStringLiteral(" where ") + condition;
    return RunSql(command, sql, error);
}

QString QuoteIdent(const QString &name) {
    QString quoted = name;
    // A name such as a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
