#pragma once

class Dialogs;
class ProgramDatabase;

// Starts the program database up as every start does, the window's and the subcommands', and tells the
// user what failed: the file in the error box, the tables in the SQL error box.
bool StartProgramDatabase(ProgramDatabase &database, Dialogs &dialogs);
