#pragma once

#include "paper/ClassRows.h"

#include <QString>

class ProgramDatabase;

// KSBJ, each card's class, file, line and class rank. On failure `*error` is the SQL error box text.

// KSBJ's files and lines in ID order, as the run recorded them.
bool LoadCardOrigins(ProgramDatabase &database, CardOrigins *origins, QString *error);
// KSBJ's rows from the cards of `tables`, into the table as made; the caller holds the transaction.
bool WriteClassCards(ProgramDatabase &database, const ClassTables &tables, QString *error);
