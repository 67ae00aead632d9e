#include "app/ReportFlow.h"

#include "app/NameCopyFlow.h"
#include "common/Dialogs.h"
#include "common/Files.h"
#include "output/PageFooter.h"
#include "output/ReportRun.h"
#include "store/GroupTable.h"
#include "store/ProgramDatabase.h"
#include "store/RunInfo.h"

ReportOutcome BuildLastRunReport(ProgramDatabase &dm, Dialogs &dialogs, ReportTemplate &reportTemplate,
                                 const LayoutProgress &progress, PreparedReport *document,
                                 [[maybe_unused]] const AnalysisPagesRequest &analysis) {
    if (!CopyNamesTellingTheUser(dm, dialogs))
        return ReportOutcome::Failed;

    std::vector<QuestionGroup> groups;
    QString error;
    if (!LoadGroups(dm, &groups, &error) ||
        !BindScoreColumns(dm, reportTemplate, GroupNames(groups), &error)) {
        dialogs.showError(error);
        return ReportOutcome::Failed;
    }

    ReportData data;
    if (!ReadReportLink(dm, reportTemplate, kScoreReportLink, &data, &error)) {
        dialogs.showWarning(error);
        return ReportOutcome::Failed;
    }
    if (data.value(kScoreReportLink).rows.isEmpty())
        return ReportOutcome::Empty;

    // A missing ZdlTmp shows both SQL boxes; the build below then names the report it cannot fill.
    for (const QString &link : {kRateReportLink, kWrongReportLink}) {
        if (!ReadReportLink(dm, reportTemplate, link, &data, &error))
            dialogs.showWarning(error);
    }

    if (!PrepareReport(reportTemplate, data, progress, document, &error)) {
        dialogs.showError(error);
        return ReportOutcome::Failed;
    }
    // Without its time (a table that cannot be read) the report is still worth having.
    PageFooter footer{FolderDisplayName(dm.folder()), {}};
    if (!LoadRunTime(dm, &footer.runTime, &error))
        dialogs.showWarning(error);
    AddPageFooters(document, footer);
    return ReportOutcome::Built;
}
