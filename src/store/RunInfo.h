#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class ProgramDatabase;

// When the stored results were made. The statistics run saves it inside its transaction, so that it
// always tells the time of the results in CJK and ZdlTmp; the table is created by the first run that
// needs it.
bool SaveRunTime(ProgramDatabase &database, const QDateTime &runTime, QString *error);

// The time of the stored results, to the second; an invalid QDateTime when the database has none (made
// by an earlier version, or never run). False with the SQL error box text when it cannot be read.
bool LoadRunTime(ProgramDatabase &database, QDateTime *runTime, QString *error);

// What the stored results sum up to, as the run that made them told it.
struct StoredRunFigures {
    qint64 cards = 0;
    int questions = 0;
    double average = 0;
};

// The figures of the results in CJK: its rows but the average row, its answer columns T1…Tn and the
// average row's 成绩. None when there are no results (no CJK, or no average row last, as before any
// run). False with the SQL error box text when CJK cannot be read.
bool LoadRunFigures(ProgramDatabase &database, std::optional<StoredRunFigures> *figures, QString *error);
