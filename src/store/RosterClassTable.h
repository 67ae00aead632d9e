#pragma once

#include "paper/RosterEntries.h"

#include <QString>

class ProgramDatabase;

// XMBJ, the roster's classes. On failure `*error` is the SQL error box text.

// XMK's entries in ID order, each with its class from XMBJ (the first for its exam number; none when
// XMBJ is missing or has none).
bool LoadRosterClasses(ProgramDatabase &database, RosterEntries *roster, QString *error);
