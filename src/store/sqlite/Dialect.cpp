/*
 * Turns a TableLayout into a CREATE TABLE statement, one ColumnSql part per column in layout
 * order.
 */
#include "store/sqlite/Dialect.h"

#include <QStringList>

QString ColumnSql(const ColumnDef &column) {
    const QString name = QuoteIdent(column.name);
    QString sql = name;
    switch (column.type) {
    case ColumnType::Counter:
        // Both key types return here, so defaultZero has no effect on them.
        return sql + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnType::Key:
        return sql + QStringLiteral(" INTEGER PRIMARY KEY");
    case ColumnType::Varchar:
        // A width of 20 allows 20 characters, not bytes; NULL passes the check.
        sql += QStringLiteral(" TEXT CHECK(length(%1) <= %2)").arg(name).arg(column.length);
        break;
    case ColumnType::Integer:
        sql += QStringLiteral(" INTEGER");
        break;
    case ColumnType::Float:
        sql += QStringLiteral(" REAL");
        break;
    }
    if (column.defaultZero)
        sql += QStringLiteral(" DEFAULT 0");
    return sql;
}

QString CreateTableSql(const TableLayout &table, bool ifMissing) {
    QStringList parts;
    parts.reserve(table.columns.size());
    for (const ColumnDef &column : table.columns)
        parts.append(ColumnSql(column));
    // One arg() call fills all three places, so a %1 inside a name is not replaced in turn.
    return QStringLiteral("CREATE TABLE %1%2 (%3)")
        .arg(ifMissing ? QStringLiteral("IF NOT EXISTS ") : QString(), QuoteIdent(table.name),
             parts.join(QStringLiteral(", ")));
}
