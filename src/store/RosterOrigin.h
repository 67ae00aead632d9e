#pragma once

#include <QString>

class ProgramDatabase;

// Where the roster in XMK came from, so that no output of the program replaces that file.

// Records `path` (as resolved, see ResolvedPath) as the roster's file, in place of any earlier one, in one
// transaction; the table is created by the first import that needs it. False with the SQL error box text.
bool SaveRosterOrigin(ProgramDatabase &database, const QString &path, QString *error);

// The recorded file; empty when none is (no roster imported since the record was kept). False with the
// SQL error box text when it cannot be read. Writes nothing, so a read-only database is read as it is.
bool LoadRosterOrigin(ProgramDatabase &database, QString *path, QString *error);
