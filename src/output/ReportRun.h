#pragma once

#include "output/ReportData.h"

#include <QString>
#include <QStringList>

class ReportTemplate;
class ProgramDatabase;

// The data sources of the three reports, by the link names the template gives them.
inline const QString kScoreReportLink = QStringLiteral("scores");
inline const QString kRateReportLink = QStringLiteral("itemRates");
inline const QString kWrongReportLink = QStringLiteral("wrongCounts");

// Binds the group columns of `reportTemplate`, a template as loaded, to the first ten groups and checks
// that the score table has every column the pages print, filled as a run leaves it. False with `*error`
// naming the column otherwise. `*filled` gets the printed columns a run fills: ReadReportLink counts their
// NULLs as it orders the rows.
bool BindScoreColumns(ProgramDatabase &database, ReportTemplate &reportTemplate,
                      const QStringList &groupNames, QStringList *filled, QString *error);

// Reads the rows of one of the three links into `data` under its name, keeping the columns the template
// prints; false with the SQL error box text in `*error`, and the link left out. The score link's rows are
// ordered here and read as the pages are laid out.
bool ReadReportLink(ProgramDatabase &database, const ReportTemplate &reportTemplate, const QString &link,
                    ReportData *data, QString *error, const QStringList &filled = {});
// False, with `*error` naming the column, when one of `filled` is NULL in a score row.
bool CheckScoresFilled(const ReportData &data, const QStringList &filled, QString *error);

// Points the group columns at the groups: caption "groupCaptionk" gets the k-th group's name, value cell
// "groupValuek" its field. Columns beyond the given groups (and beyond the tenth) are left as they are.
void BindGroupColumns(ReportTemplate &reportTemplate, const QStringList &groupNames);
