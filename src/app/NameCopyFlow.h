#pragma once

class Dialogs;
class ProgramDatabase;

// Copies the roster's names into the score table before an export or a report and tells the user, in
// warning boxes, when the copy failed (false: the output must not go on) or when no card found a name.
bool CopyNamesTellingTheUser(ProgramDatabase &dm, Dialogs &dialogs);
