#pragma once

#include "exam/AnswerKeys.h"

#include <QString>

class ProgramDatabase;

// The insert of one ZdlTmp row, every value a parameter.
QString ItemStatsInsertSql();

// Writes one ZdlTmp row per question from the answer strings in CJK. With `wholeExam` every card
// counts against paperA under paper type "A"; otherwise papers A and B are counted apart.
bool BuildItemStats(ProgramDatabase &dm, const AnswerKeys &keys, bool wholeExam, QString *error);
