#pragma once

#include <QString>

#include <functional>

class ProgramDatabase;

// Calls `take` with every user table of the database, in the order they were created, and its number of
// rows. On failure `*error` is the SQL error box text of the count that failed.
bool ForEachTableRowCount(ProgramDatabase &database,
                          const std::function<void(const QString &table, qint64 rows)> &take, QString *error);
// The number of rows of `table`; on failure `*error` is the SQL error box text.
bool CountTableRows(ProgramDatabase &database, const QString &table, qint64 *rows, QString *error);
