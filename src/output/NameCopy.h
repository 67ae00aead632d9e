#pragma once

class ProgramDatabase;

// Copies the roster's names into the score table before the scores are written or shown. False when
// the copy failed (shown in the SQL error box): the output would have no names. When there is a roster
// but not one card's exam number is in it (typically a wrong exam-number setting), the user is told how
// many of the cards found a name, and the output goes on.
bool CopyNamesBeforeOutput(ProgramDatabase &dm);
