#pragma once

#include "store/RowColumns.h"
#include "store/TableRows.h"

#include <QByteArray>

#include <memory>

// A table of a column list written and read: each value bound and read by its column's stored type. On
// failure `*error` is the SQL error box text.

// Binds `value` at `index` as `type` stores it; a text's bytes are kept in `*text` until the statement runs.
void BindStoredValue(SqlStatement &statement, int index, ColumnType type, const QVariant &value,
                     QByteArray *text);
// The value at `at` of the current row as `type` stores it; null for NULL.
QVariant ReadStoredValue(const SqlStatement &row, int at, ColumnType type);

// Inserts rows one at a time, for writers that are handed their rows as they are computed.
template <typename Row> class RowWriter {
public:
    bool prepare(ProgramDatabase &database, const QString &table, RowColumns<Row> columns, QString *error) {
        m_columns = std::move(columns);
        m_texts.resize(m_columns.size());
        return PrepareStatement(database.sql(), &m_insert, InsertSql(LayoutOf(table, m_columns)), error);
    }
    bool add(const Row &row, QString *error) {
        for (size_t i = 0; i < m_columns.size(); ++i)
            BindStoredValue(*m_insert, int(i) + 1, m_columns[i].stored.type, m_columns[i].field.value(row),
                            &m_texts[i]);
        return m_insert->execute(error);
    }

private:
    RowColumns<Row> m_columns;
    std::unique_ptr<SqlStatement> m_insert;
    std::vector<QByteArray> m_texts;
};

template <typename Row, typename Rows>
bool WriteTableRows(ProgramDatabase &database, const QString &table, RowColumns<Row> columns,
                    const Rows &rows, QString *error) {
    RowWriter<Row> writer;
    if (!writer.prepare(database, table, std::move(columns), error))
        return false;
    for (const Row &row : rows)
        if (!writer.add(row, error))
            return false;
    return true;
}

// Calls `take` with each row of `table` in the order it was written; `tail` follows the statement
// (" LIMIT 1").
template <typename Row, typename Take>
bool ReadTableRows(ProgramDatabase &database, const QString &table, const RowColumns<Row> &columns, Take take,
                   QString *error, const QString &tail = QString()) {
    const TableLayout layout = LayoutOf(table, columns);
    const QString sql = SelectSql(layout, database.sql().insertionOrder()) + tail;
    if (!CheckColumns(database, table, layout.columnNames(), sql, error))
        return false;
    return ReadRows(
        database, sql,
        [&](SqlStatement &statement) {
            Row row;
            for (size_t i = 0; i < columns.size(); ++i)
                columns[i].field.take(row, ReadStoredValue(statement, int(i), columns[i].stored.type));
            take(std::move(row));
        },
        error);
}
