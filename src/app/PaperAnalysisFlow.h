#pragma once

#include "paper/AnswerKeys.h"

#include <QString>
#include <QStringList>

class PaperAnalyzer;
class ProgramDatabase;

// Computes the paper analysis once every card has been added and writes its tables, inside the caller's
// transaction; the per-class rates go to BJXT as they are computed. `classNames` names the class indices.
bool WritePaperAnalysis(ProgramDatabase &database, PaperAnalyzer &analyzer, const QStringList &classNames,
                        QString *error);

// Builds the paper quality analysis (SJFX, STFX, XXFX, BJXT) from the cards stored in CJK, their classes
// in KSBJ and `keys` (the key the run scored with), with the stored group fraction, inside the caller's
// transaction: two passes over the stored answers, the second for the upper and lower groups.
bool BuildPaperTables(ProgramDatabase &database, const AnswerKeys &keys, QString *error);
