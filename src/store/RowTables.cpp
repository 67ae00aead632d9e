/*
 * Carries a single value between a QVariant and a SQL statement, choosing the call by the column's
 * declared type and not by what the variant holds. Both directions settle NULL before looking at
 * the type.
 */
#include "store/RowTables.h"

#include "common/StringHelpers.h"

void BindStoredValue(SqlStatement &statement, int index, ColumnType type, const QVariant &value,
                     QByteArray *text) {
    if (value.isNull()) {
        statement.bindNull(index);
        return;
    }
    switch (type) {
    case ColumnType::Varchar:
        *text = value.toString().toUtf8();
        // The statement gets a view into *text, so text columns of one row need separate arrays;
        // RowWriter keeps one per column.
        statement.bindText(index, View(*text));
        break;
    case ColumnType::Float:
        statement.bindDouble(index, value.toDouble());
        break;
    case ColumnType::Counter:
    case ColumnType::Key:
    case ColumnType::Integer:
        statement.bindInt(index, value.toLongLong());
        break;
    }
}

QVariant ReadStoredValue(const SqlStatement &row, int at, ColumnType type) {
    if (row.columnIsNull(at))
        return QVariant();
    switch (type) {
    case ColumnType::Varchar:
        return Utf8(row.columnText(at));
    case ColumnType::Float:
        return row.columnDouble(at);
    case ColumnType::Counter:
    case ColumnType::Key:
    case ColumnType::Integer:
        break;
    }
    return row.columnInt(at);
}
