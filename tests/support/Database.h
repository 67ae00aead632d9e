#pragma once

#include "store/ProgramDatabase.h"

#include "ProgramFolder.h"

#include <QList>
#include <QString>
#include <QVariant>

class Dialogs;

// A program folder whose data module has started up as the window's does, telling `dialogs` of a failure.
struct StartedProgram {
    explicit StartedProgram(Dialogs &dialogs);
    ProgramFolder folder;
    ProgramDatabase database;
};

// Every row of `sql`, each as the list of its values.
QList<QVariantList> QueryRows(ProgramDatabase &database, const QString &sql);
// The column names `sql` returns.
QStringList QueryColumns(ProgramDatabase &database, const QString &sql);
// Runs a statement that must succeed.
void Exec(ProgramDatabase &database, const QString &sql);

// Rebuilds the class tables and the paper quality analysis from the last run with the stored settings,
// as `quillmark analyze` does, so that a test's results have every analysis whatever the run built.
void RebuildAnalyses(ProgramDatabase &database);

// Prints values in gtest messages; NULL for a null value.
void PrintTo(const QVariant &value, std::ostream *os);

// The answer key of five questions used throughout the tests: papers A and B hold the same questions
// in another order (A: C A D H W, kinds S S S M M, scores 2 2 2 4 4, partial 2 for the M questions).
QByteArray FiveQuestionKey();
