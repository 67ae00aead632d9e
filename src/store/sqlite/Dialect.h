#pragma once

#include "store/SqlHelpers.h"
#include "store/Tables.h"

#include <QString>

// The one place where the program's table definitions become SQLite statements.
//   counter        -> INTEGER PRIMARY KEY AUTOINCREMENT
//   varchar(n)     -> TEXT with CHECK(length(col) <= n), so over-long values are refused
//   integer/float  -> INTEGER/REAL, "default 0" -> DEFAULT 0
//   [name]         -> "name" with embedded quotes doubled

QString ColumnSql(const ColumnDef &column);
// With `ifMissing` the statement leaves an existing table of that name alone.
QString CreateTableSql(const TableLayout &table, bool ifMissing = false);
