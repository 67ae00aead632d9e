#pragma once

#include "output/ReportData.h"

#include <QString>
#include <QStringList>

class ReportTemplate;
class ProgramDatabase;

// The data sources of the three reports, by the link names the template gives them.
inline const QString kScoreReportLink = QStringLiteral("RMDBDataSet1");
inline const QString kRateReportLink = QStringLiteral("RMDBDataSet2");
inline const QString kWrongReportLink = QStringLiteral("RMDBDataSet3");

// Binds the score report's group columns to the first ten groups (the bindings stay in `reportTemplate`)
// and checks that the score table has every column the pages print, filled as a run leaves it. False
// with `*error` naming the column otherwise.
bool BindScoreColumns(ProgramDatabase &dm, ReportTemplate &reportTemplate, const QStringList &groupNames,
                      QString *error);

// Reads the rows of one of the three links into `data` under its name, keeping the columns the template
// prints; false with the SQL error box text in `*error`, and the link left out.
bool ReadReportLink(ProgramDatabase &dm, const ReportTemplate &reportTemplate, const QString &link,
                    ReportData *data, QString *error);

// Points the group columns at the groups: title "MemoDTk" gets the k-th group's name, value cell
// "MemoFdtk" its field. Columns beyond the given groups (and beyond the tenth) are left as they are.
void BindGroupColumns(ReportTemplate &reportTemplate, const QStringList &groupNames);
