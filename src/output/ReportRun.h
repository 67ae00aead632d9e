#pragma once

#include "output/PreparedReport.h"
#include "output/ReportLayout.h"

class ReportTemplate;
class ProgramDatabase;

enum class ReportOutcome { Built, Empty, Failed };

// The preview command up to the built document: copies the roster's names into CJK, binds the score
// report's group columns to the first ten groups (the bindings stay in `reportTemplate`), checks that
// the score table has every column the pages print, reads the three reports' data once and builds the
// pages. Failed when something went wrong (the reason has been shown: SQL error box, error box); Empty,
// silently, when the score table has no rows.
ReportOutcome BuildLastRunReport(ProgramDatabase &dm, ReportTemplate &reportTemplate,
                                 const LayoutProgress &progress, PreparedReport *document);

// Points the group columns at the groups: title "MemoDTk" gets the k-th group's name, value cell
// "MemoFdtk" its field. Columns beyond the given groups (and beyond the tenth) are left as they are.
void BindGroupColumns(ReportTemplate &reportTemplate, const QStringList &groupNames);
