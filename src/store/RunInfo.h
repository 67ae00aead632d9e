#pragma once

#include <QDateTime>
#include <QString>

class ProgramDatabase;

// When the stored results were made. The statistics run saves it inside its transaction, so that it
// always tells the time of the results in CJK and ZdlTmp; the table is created by the first run that
// needs it.
bool SaveRunTime(ProgramDatabase &dm, const QDateTime &runTime, QString *error);

// The time of the stored results, to the second; an invalid QDateTime when the database has none (made
// by an earlier version, or never run). False with the SQL error box text when it cannot be read.
bool LoadRunTime(ProgramDatabase &dm, QDateTime *runTime, QString *error);
