#pragma once

#include "paper/ClassRows.h"
#include "store/RowColumns.h"

#include <QString>

#include <vector>

class ProgramDatabase;

// FSD, the score bands. On failure `*error` is the SQL error box text.

// Its columns: 班级, 下限, 上限, 人数, 比例.
RowColumns<ScoreBandRow> ScoreBandColumns();
TableLayout ScoreBandTableLayout();

// FSD's rows (per class, top band first).
bool LoadScoreBands(ProgramDatabase &database, std::vector<ScoreBandRow> *rows, QString *error);
