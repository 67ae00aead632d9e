/*
 * Builds insert and select statements from a table's layout and runs the common whole-table jobs:
 * making a table anew, reading its last text and passing the rows of a query to a callback. The
 * SQL lists columns in layout order, so values are bound and read by that position.
 */
#include "store/TableRows.h"

#include "store/ProgramDatabase.h"
#include "common/StringHelpers.h"
#include "store/SqlHelpers.h"

#include <QSqlQuery>
#include <QVariant>

QString InsertSql(const TableLayout &layout) {
    QStringList quoted;
    for (const QString &column : layout.columnNames())
        quoted.append(QuoteIdent(column));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QuoteIdent(layout.name), quoted.join(QLatin1Char(',')),
             QStringList(quoted.size(), QStringLiteral("?")).join(QLatin1Char(',')));
}

// `order` goes in unquoted, so it can be an expression such as insertionOrder() and not just a
// column name.
QString SelectSql(const TableLayout &layout, const QString &order) {
    QStringList quoted;
    for (const QString &column : layout.columnNames())
        quoted.append(QuoteIdent(column));
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(quoted.join(QLatin1Char(',')), QuoteIdent(layout.name), order);
}

// SQLite may take a double-quoted name it doesn't know for a string literal and return that text
// for each row instead of failing, so the columns are looked up beforehand. `sql` is used only for
// the error text.
bool CheckColumns(ProgramDatabase &database, const QString &table, const QStringList &columns,
                  const QString &sql, QString *error) {
    const QStringList present = database.sql().columnNames(table);
    if (present.isEmpty())
        return true; // no such table: the statement says so itself
    for (const QString &column : columns) {
        if (!HasNameIgnoringAsciiCase(present, column)) {
            *error = SqlErrorText(sql, QStringLiteral("no such column: ") + column);
            return false;
        }
    }
    return true;
}

// Drop and create are two statements without a transaction of their own; after a failed create the
// old rows come back only if the caller rolls back.
bool ReplaceTable(ProgramDatabase &database, const TableLayout &layout, QString *error) {
    QSqlQuery command(database.connection());
    return RunSql(command, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuoteIdent(layout.name)), error) &&
           RunSql(command, database.sql().createTableSql(layout), error);
}

// A missing or empty table is no error: the text is then empty and the result true. Otherwise the
// row with the highest ID counts as the last.
bool LoadLastText(ProgramDatabase &database, const QString &table, const QString &column, QString *text,
                  QString *error) {
    text->clear();
    if (!database.sql().tableExists(table))
        return true;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 DESC LIMIT 1")
                            .arg(QuoteIdent(column), table, kIdColumn);
    if (!CheckColumns(database, table, {column}, sql, error))
        return false;
    QSqlQuery query(database.connection());
    query.setForwardOnly(true);
    if (!RunSql(query, sql, error))
        return false;
    if (query.next())
        *text = query.value(0).toString();
    return true;
}

bool ReadRows(ProgramDatabase &database, const QString &sql, const std::function<void(SqlStatement &)> &take,
              QString *error) {
    std::unique_ptr<SqlStatement> query;
    if (!PrepareStatement(database.sql(), &query, sql, error))
        return false;
    QString stepError;
    // `take` must use or copy a row's texts before it returns, as the next step ends them. Rows
    // passed on before a failure are not taken back.
    while (query->step(&stepError))
        take(*query);
    query->reset();
    if (!stepError.isEmpty()) {
        *error = stepError;
        return false;
    }
    return true;
}
