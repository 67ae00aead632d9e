#pragma once

#include "paper/RosterEntries.h"
#include "paper/RosterRow.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>

class ProgramDatabase;
class SqlStatement;

// How the roster met the score table when its names were copied.
struct NameMatch {
    qint64 cards = 0;      // score rows with an exam number (the average row has none)
    qint64 named = 0;      // of those, the rows whose exam number is in the roster
    qint64 rosterRows = 0; // the roster's rows
    qint64 renamed = 0;    // the cards whose name was written
};

// XMK's entries with an exam number, in ID order, appended to `*entries`; `classOf`, when given, gives
// each entry's class (an index into the entries' classNames()) from its exam number.
bool LoadRosterEntries(ProgramDatabase &database,
                       const std::function<int(std::string_view examNumber)> &classOf, RosterEntries *entries,
                       QString *error);

// Makes every card's name in the score table the roster's (the first entry of its exam number), and no
// name where the roster has none; without a roster the names are left alone. Only cards whose name
// changes are written, in one transaction that also notes what the names were copied from (NameCopy);
// when none changes, the database is only read, so read-only results can still be shown and written out,
// and while neither the run nor the roster has changed since that note, the names are not even compared.
// On failure `*error` says why (a read-only database that needs new names, the SQL error box text, or who
// holds the database).
bool CopyRosterNames(ProgramDatabase &database, NameMatch *match, QString *error);

// Empties XMBJ (creating it when missing) and prepares `*insert` for AddRosterClass, which adds the class
// of one row when it has one; the caller holds the transaction in which XMK is replaced, so that both always
// belong to the same roster.
bool StartRosterClasses(ProgramDatabase &database, std::unique_ptr<SqlStatement> *insert, QString *error);
bool AddRosterClass(SqlStatement &insert, const RosterRow &row, QString *error);
// Replaces XMBJ with the classes of `rows`, as those two do.
bool ReplaceRosterClasses(ProgramDatabase &database, const QList<RosterRow> &rows, QString *error);

// Hands one row of a new roster on; false with `*error` stops the import.
using RosterRowSink = std::function<bool(const RosterRow &row, QString *error)>;
// Reads a new roster, handing each row to `take`; false with `*error` when it cannot be read to its end.
using RosterRowSource = std::function<bool(const RosterRowSink &take, QString *error)>;

// Replaces the whole roster with the rows `source` reads, and the roster's classes (XMBJ) with theirs, in
// one transaction. Each row is written as it is read, so that a province's roster needs no more memory
// than a class's; when the source or a write fails, the previous roster stays as it was and `*error` says
// why (the sheet row that could not be written, or who holds the database). `*count` gets the number of
// rows in XMK afterwards.
bool ReplaceRosterRows(ProgramDatabase &database, const RosterRowSource &source, int *count, QString *error);
bool ReplaceRosterRows(ProgramDatabase &database, const QList<RosterRow> &rows, int *count, QString *error);
