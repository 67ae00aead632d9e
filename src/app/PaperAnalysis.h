#pragma once

#include "exam/AnswerKeys.h"

#include <QString>

class ProgramDatabase;

// Builds the paper quality analysis (SJFX, STFX, XXFX, BJXT) from the cards stored in CJK, their classes
// in KSBJ and `keys` (the key the run scored with), with the stored group fraction, inside the caller's
// transaction: two passes over the stored answers, the second for the upper and lower groups.
bool BuildPaperTables(ProgramDatabase &dm, const AnswerKeys &keys, QString *error);
