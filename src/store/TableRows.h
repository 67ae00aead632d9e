#pragma once

#include "store/ProgramDatabase.h"
#include "store/Tables.h"
#include "store/SqlConnection.h"

#include <QString>

#include <functional>

// What the analysis tables' reads and writes share: statements built from a layout, a table replaced,
// rows inserted and read with SQLite's own statements. On failure `*error` is the SQL error box text.

QString InsertSql(const TableLayout &layout);
QString SelectSql(const TableLayout &layout, const QString &order);
// Whether `table` has every one of `columns`, which `sql` reads; otherwise SQLite's own refusal. SQLite
// may read a double-quoted name that is no column as a text, so a damaged table is checked first.
bool CheckColumns(ProgramDatabase &database, const QString &table, const QStringList &columns,
                  const QString &sql, QString *error);
// Drops the table when present and creates it from `layout`.
bool ReplaceTable(ProgramDatabase &database, const TableLayout &layout, QString *error);
// The text of `column` in the last row of `table` (by ID); empty when the table or the row is missing.
bool LoadLastText(ProgramDatabase &database, const QString &table, const QString &column, QString *text,
                  QString *error);
// Calls `take` with each row of `sql`.
bool ReadRows(ProgramDatabase &database, const QString &sql, const std::function<void(SqlStatement &)> &take,
              QString *error);

// Inserts `rows` into the table of `layout`, each bound by `bind`.
template <typename Rows, typename Bind>
bool InsertRows(ProgramDatabase &database, const TableLayout &layout, const Rows &rows, Bind bind,
                QString *error) {
    std::unique_ptr<SqlStatement> insert;
    if (!PrepareStatement(database.sql(), &insert, InsertSql(layout), error))
        return false;
    for (const auto &row : rows) {
        bind(*insert, row);
        if (!insert->execute(error))
            return false;
    }
    return true;
}
