#pragma once

#include "paper/ClassRows.h"
#include "store/RowColumns.h"

#include <QString>
#include <QStringList>

#include <vector>

class ProgramDatabase;

// SJJC, the findings of the data checks. On failure `*error` is the SQL error box text.

// Its columns: 类别, 考号, 姓名, 文件, 行号, and 字符数, the length of a line too short for a card (NULL for
// the other findings; tables of earlier versions lack the column). A roster entry has no file and line.
RowColumns<DataCheckRow> DataCheckColumns();
TableLayout DataCheckTableLayout();

// SJJC's rows.
bool LoadDataChecks(ProgramDatabase &database, std::vector<DataCheckRow> *rows, QString *error);
// The class of each of SJJC's rows, in the same order: a card's from KSBJ (found by its file and line);
// a roster entry's, which has no card, from the roster when classes come from it (未分班 when it has
// none), otherwise empty.
bool LoadDataCheckClasses(ProgramDatabase &database, QStringList *classes, QString *error);
