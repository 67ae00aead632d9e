#include "store/TableRows.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/sqlite/Dialect.h"

#include <QSqlQuery>

QString InsertSql(const TableLayout &layout) {
    QStringList quoted;
    for (const QString &column : layout.columnNames())
        quoted.append(QuoteIdent(column));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QuoteIdent(layout.name), quoted.join(QLatin1Char(',')),
             QStringList(quoted.size(), QStringLiteral("?")).join(QLatin1Char(',')));
}

QString SelectSql(const TableLayout &layout, const QString &order) {
    QStringList quoted;
    for (const QString &column : layout.columnNames())
        quoted.append(QuoteIdent(column));
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(quoted.join(QLatin1Char(',')), QuoteIdent(layout.name), order);
}

bool ReplaceTable(ProgramDatabase &database, const TableLayout &layout, QString *error) {
    QSqlQuery command(database.connection());
    return RunSql(command, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuoteIdent(layout.name)), error) &&
           RunSql(command, CreateTableSql(layout), error);
}

bool ReadRows(ProgramDatabase &database, const QString &sql,
              const std::function<void(SqliteStatement &)> &take, QString *error) {
    SqliteStatement query;
    if (!query.Prepare(database.connection(), sql, error))
        return false;
    QString stepError;
    while (query.Step(&stepError))
        take(query);
    query.Reset();
    if (!stepError.isEmpty()) {
        *error = stepError;
        return false;
    }
    return true;
}
