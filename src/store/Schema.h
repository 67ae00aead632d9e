#pragma once

#include "paper/QuestionGroup.h"

#include <QString>
#include <QStringList>

#include <vector>

class ProgramDatabase;

// Refuses group names the score table cannot take: empty, repeated, or equal to one of its other
// columns (letter case of A–Z ignored, as the database compares names).
bool CheckGroupNames(const std::vector<QuestionGroup> &groups, int questionCount, QString *error);

// Refuses a score table that lacks one of `columns`, or holds NULL in one of `filled` (a run never
// leaves one there): the groups or the key changed since the run, or the file was damaged. On failure
// `*error` names the column.
bool CheckScoreTable(ProgramDatabase &database, const QStringList &columns, const QStringList &filled,
                     QString *error);
// The refusal of a score table with `rows` NULLs in `column`.
QString EmptyColumnText(qint64 rows, const QString &column);

// Drop and create the result tables; on failure `*error` holds the SQL error text and nothing is shown.
bool CreateScoreTable(ProgramDatabase &database, const std::vector<QuestionGroup> &groups, int questionCount,
                      QString *error);
bool CreateItemStatsTable(ProgramDatabase &database, QString *error);
