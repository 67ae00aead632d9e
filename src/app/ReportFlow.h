#pragma once

#include "output/PreparedReport.h"
#include "output/ReportEntries.h"
#include "output/ReportLayout.h"

#include <functional>

class Dialogs;
class ProgramDatabase;
class ReportTemplate;

enum class ReportOutcome { Built, Empty, Failed };

// The class analysis's pages to add after the last run's three.
struct AnalysisPagesRequest {
    QList<AnalysisReport> reports = AllAnalysisReports();
    // Says that the database has no class analysis (made before it), so its pages are left out; by
    // default an information message through the dialogs.
    std::function<void(const QString &)> tellLeftOut;
};

// The preview command up to the built document: copies the roster's names into CJK, binds the score
// report's group columns of a copy of `reportTemplate` to the first ten groups of this folder (so no
// earlier preview's groups, of this folder or another, print again), checks that
// the score table has every column the pages print, orders the score rows and reads the other two
// reports' data, and plans the pages (the data pages are laid out when asked for, see PageAt; the
// document reads the score rows through `database`, which must outlive it), then adds those of the class
// analysis that `analysis` asks for, each page with its footer (the folder's name, the page number
// counting every page, the run's time when it is stored).
// Failed when something went wrong, told through `dialogs` (SQL error box, error box); Empty,
// silently, when the score table has no rows.
ReportOutcome BuildLastRunReport(ProgramDatabase &database, Dialogs &dialogs,
                                 const ReportTemplate &reportTemplate, const LayoutProgress &progress,
                                 PreparedReport *document, const AnalysisPagesRequest &analysis = {});
