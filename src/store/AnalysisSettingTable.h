#pragma once

#include "paper/ClassRows.h"

#include <QString>

class ProgramDatabase;

// FXSet, the class analysis's settings. On failure `*error` is the SQL error box text.

// FXSet's row; the defaults when the table or its row is missing. A stored class source other than
// "roster" reads as by file.
bool LoadAnalysisSettings(ProgramDatabase &database, AnalysisSettings *settings, QString *error);
// Replaces FXSet's row (creating the table when missing); the caller holds the transaction.
bool SaveAnalysisSettings(ProgramDatabase &database, const AnalysisSettings &settings, QString *error);
