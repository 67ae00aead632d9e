#include "app/ReportFlow.h"

#include "app/NameCopyFlow.h"
#include "common/Dialogs.h"
#include "common/Files.h"
#include "output/PageFooter.h"
#include "output/ReportRun.h"
#include "output/ReportTemplate.h"
#include "store/GroupTable.h"
#include "store/ProgramDatabase.h"
#include "store/RunInfo.h"

namespace {

// What the user reads first when stored results cannot be read: what could not be read and what to do,
// then the database's own words for whoever looks further.
QString UnreadableResults(const QString &what, const QString &sqlError) {
    return QStringLiteral(
               "无法读取统计结果中的%1，不能生成报表：数据库中的表可能已损坏，请重新统计。\r\n\r\n")
               .arg(what) +
           sqlError;
}

// The analyses' pages after the last run's; without them (results made before an analysis) the last run's
// pages are still worth having, and the user is told. Tables that are there but cannot be read fail the
// report: false, told through `dialogs`.
bool AddAnalysisPages(ProgramDatabase &database, Dialogs &dialogs, const AnalysisPagesRequest &analysis,
                      PreparedReport *document) {
    AnalysisReportData data;
    bool present = false;
    QString error;
    if (!ReadAnalysisReport(database, &data, &present, &error)) {
        dialogs.showWarning(UnreadableResults(QStringLiteral("成绩分析"), error));
        return false;
    }
    QString text;
    if (present) {
        AppendAnalysisPages(document, data, analysis.reports);
        if (data.paperPresent || !analysis.reports.contains(AnalysisReport::PaperQuality))
            return true;
        text = QStringLiteral("统计结果中没有试卷质量分析，未生成%1；重新统计后即可生成。")
                   .arg(AnalysisReportCaption(AnalysisReport::PaperQuality));
    } else {
        QStringList captions;
        for (const AnalysisReport report : analysis.reports)
            captions.append(AnalysisReportCaption(report));
        text = QStringLiteral("统计结果中没有成绩分析（由较早的版本统计），未生成%1；重新统计后即可生成。")
                   .arg(captions.join(QStringLiteral("、")));
    }
    if (analysis.tellLeftOut)
        analysis.tellLeftOut(text);
    else
        dialogs.showInfo(text);
    return true;
}

} // namespace

ReportOutcome BuildLastRunReport(ProgramDatabase &database, Dialogs &dialogs, const ReportTemplate &loaded,
                                 const LayoutProgress &progress, PreparedReport *document,
                                 const AnalysisPagesRequest &analysis) {
    if (!CopyNamesTellingTheUser(database, dialogs))
        return ReportOutcome::Failed;

    ReportTemplate reportTemplate = loaded;
    std::vector<QuestionGroup> groups;
    QStringList filled;
    QString error;
    if (!LoadGroups(database, &groups, &error) ||
        !BindScoreColumns(database, reportTemplate, GroupNames(groups), &filled, &error)) {
        dialogs.showError(error);
        return ReportOutcome::Failed;
    }

    ReportData data;
    if (!ReadReportLink(database, reportTemplate, kScoreReportLink, &data, &error, filled)) {
        dialogs.showWarning(error);
        return ReportOutcome::Failed;
    }
    if (!CheckScoresFilled(data, filled, &error)) {
        dialogs.showError(error);
        return ReportOutcome::Failed;
    }
    if (data.value(kScoreReportLink).rowCount() == 0)
        return ReportOutcome::Empty;

    // A missing ZdlTmp shows both SQL boxes; the build below then names the report it cannot fill.
    for (const QString &link : {kRateReportLink, kWrongReportLink}) {
        if (!ReadReportLink(database, reportTemplate, link, &data, &error))
            dialogs.showWarning(error);
    }

    if (!PrepareReport(reportTemplate, data, progress, document, &error)) {
        dialogs.showError(error);
        return ReportOutcome::Failed;
    }
    if (!analysis.reports.isEmpty() && !AddAnalysisPages(database, dialogs, analysis, document))
        return ReportOutcome::Failed;
    PageFooter footer{FolderDisplayName(database.folder()), {}};
    if (!LoadRunTime(database, &footer.runTime, &error)) {
        dialogs.showWarning(UnreadableResults(QStringLiteral("统计时间"), error));
        return ReportOutcome::Failed;
    }
    AddPageFooters(document, footer);
    return ReportOutcome::Built;
}
