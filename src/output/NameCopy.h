#pragma once

#include <QString>

class ProgramDatabase;

// Copies the roster's names into the score table before the scores are written or shown. False when
// the copy failed, with the SQL error box text in `*error`: the output would have no names. When there
// is a roster but not one card's exam number is in it (typically a wrong exam-number setting),
// `*warning` says how many of the cards found a name and the output goes on; otherwise it is left empty.
bool CopyNamesBeforeOutput(ProgramDatabase &database, QString *warning, QString *error);
