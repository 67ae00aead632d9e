#pragma once

#include "exam/RosterRow.h"

#include <QList>
#include <QString>

#include <functional>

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

// Hands one row of a new roster on; false with `*error` stops the import.
using RosterRowSink = std::function<bool(const RosterRow &row, QString *error)>;
// Reads a new roster, handing each row to `take`; false with `*error` when it cannot be read to its end.
using RosterRowSource = std::function<bool(const RosterRowSink &take, QString *error)>;

// Replaces the whole roster with the rows `source` reads, and the roster's classes (XMBJ) with theirs, in
// one transaction. Each row is written as it is read, so that a province's roster needs no more memory
// than a class's; when the source or a write fails, the previous roster stays as it was and `*error` says
// why (the sheet row that could not be written, or who holds the database). `*count` gets the number of
// rows in XMK afterwards.
bool ReplaceRosterRows(ProgramDatabase &dm, const RosterRowSource &source, int *count, QString *error);
bool ReplaceRosterRows(ProgramDatabase &dm, const QList<RosterRow> &rows, int *count, QString *error);
