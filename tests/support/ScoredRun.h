#pragma once

#include <QString>
#include <QStringList>

class ProgramDatabase;
struct RunSummary;

// Scores the card files named against the key file, both in the database's folder, as the window's
// 统计 does; a failed run fails the test, with the run's message, and returns false.
bool ScoreCards(ProgramDatabase &database, const QString &keyFile, const QStringList &cardFiles,
                RunSummary *summary = nullptr);
