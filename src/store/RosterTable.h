#pragma once

#include "exam/RosterRow.h"

#include <QList>
#include <QString>

class ProgramDatabase;

// How the roster met the score table when its names were copied.
struct NameMatch {
    qint64 cards = 0; // score rows with an exam number (the average row has none)
    qint64 named = 0; // of those, the rows whose exam number is in the roster
    qint64 rosterRows = 0;
};

// Copies the roster's names into the score table by exam number, in one transaction; on failure
// `*error` is the SQL error box text (or says who holds the database).
bool CopyRosterNames(ProgramDatabase &dm, NameMatch *match, QString *error);

// Replaces the whole roster with `rows`, and the roster's classes (XMBJ) with theirs, in one transaction:
// on failure the previous roster stays as it was, and `*error` names the sheet row that could not be written
// (or says who holds the database).
// `*count` gets the number of rows in XMK afterwards.
bool ReplaceRosterRows(ProgramDatabase &dm, const QList<RosterRow> &rows, int *count, QString *error);
