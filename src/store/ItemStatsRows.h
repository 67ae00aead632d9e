#pragma once

#include "paper/ResultRows.h"

#include <QString>

#include <vector>

class ProgramDatabase;

// The insert of one ZdlTmp row, every value a parameter.
QString ItemStatsInsertSql();

// Appends the rows to ZdlTmp; on failure `*error` is the SQL error box text.
bool WriteItemStatsRows(ProgramDatabase &database, const std::vector<ItemStatsRow> &rows, QString *error);
