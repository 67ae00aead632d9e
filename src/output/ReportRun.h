#pragma once

#include "output/PreparedReport.h"
#include "output/ReportLayout.h"

class ReportTemplate;
class TDM;

inline const QString kScoreReportSql = QStringLiteral("Select * from CJK order by 考号");
inline const QString kRateReportSql = QStringLiteral("Select * from zdltmp order by 题号");
inline const QString kWrongReportSql = QStringLiteral("Select 题号, 错答人数 from zdltmp order by 题号");

// The preview command up to the built document: copies the roster's names into CJK, reads the three
// reports' data once, binds the score report's group columns to the first ten groups (the bindings
// stay in `reportTemplate`) and builds the pages. False when there is nothing to show: the reason has
// been shown (SQL error box, error box), except for an empty score table, which ends silently.
bool RzButton3Click(TDM &dm, ReportTemplate &reportTemplate, const LayoutProgress &progress,
                    PreparedReport *document);

// Points the group columns at the groups: title "MemoDTk" gets the k-th group's name, value cell
// "MemoFdtk" its field. Columns beyond the given groups (and beyond the tenth) are left as they are.
void BindGroupColumns(ReportTemplate &reportTemplate, const QStringList &groupNames);
