#pragma once

#include "exam/RosterEntries.h"
#include "exam/RosterRow.h"

#include <QList>
#include <QString>

#include <functional>
#include <string_view>

class ProgramDatabase;

// How the roster met the score table when its names were copied.
struct NameMatch {
    qint64 cards = 0;      // score rows with an exam number (the average row has none)
    qint64 named = 0;      // of those, the rows whose exam number is in the roster
    qint64 rosterRows = 0; // the roster's rows
    qint64 renamed = 0;    // the cards whose name was written
};

// XMK's entries with an exam number, in ID order, appended to `*entries`; `classOf`, when given, gives
// each entry's class (an index into the entries' classNames()) from its exam number.
bool LoadRosterEntries(ProgramDatabase &dm, const std::function<int(std::string_view examNumber)> &classOf,
                       RosterEntries *entries, QString *error);

// Makes every card's name in the score table the roster's (the first entry of its exam number), and no
// name where the roster has none; without a roster the names are left alone. Only cards whose name
// changes are written, in one transaction that also notes what the names were copied from (NameCopy);
// when none changes, the database is only read, so read-only results can still be shown and written out,
// and while neither the run nor the roster has changed since that note, the names are not even compared.
// On failure `*error` says why (a read-only database that needs new names, the SQL error box text, or who
// holds the database).
bool CopyRosterNames(ProgramDatabase &dm, NameMatch *match, QString *error);

// Replaces the whole roster with `rows`, and the roster's classes (XMBJ) with theirs, in one transaction:
// on failure the previous roster stays as it was, and `*error` names the sheet row that could not be written
// (or says who holds the database).
// `*count` gets the number of rows in XMK afterwards.
bool ReplaceRosterRows(ProgramDatabase &dm, const QList<RosterRow> &rows, int *count, QString *error);
