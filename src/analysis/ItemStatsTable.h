#pragma once

#include "scoring/AnswerKey.h"

#include <QString>

class TDM;

// The insert of one ZdlTmp row, every value a parameter.
QString ItemStatsInsertSql();

// Writes one ZdlTmp row per question from the answer strings in CJK. With `wholeExam` every card
// counts against KeyA under paper type "A"; otherwise papers A and B are counted apart.
bool BuildItemStats(TDM &dm, const AnswerKeys &keys, bool wholeExam, QString *error);
