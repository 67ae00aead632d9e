#pragma once

#include "output/PreparedReport.h"
#include "output/ReportLayout.h"

class Dialogs;
class ProgramDatabase;
class ReportTemplate;

enum class ReportOutcome { Built, Empty, Failed };

// The preview command up to the built document: copies the roster's names into CJK, binds the score
// report's group columns to the first ten groups (the bindings stay in `reportTemplate`), checks that
// the score table has every column the pages print, reads the three reports' data once and builds the
// pages, each with its footer (the folder's name, the page number, the run's time when it is stored).
// Failed when something went wrong, told through `dialogs` (SQL error box, error box); Empty,
// silently, when the score table has no rows.
ReportOutcome BuildLastRunReport(ProgramDatabase &dm, Dialogs &dialogs, ReportTemplate &reportTemplate,
                                 const LayoutProgress &progress, PreparedReport *document);
