/*
 * Keeps one ordered table of reports and answers questions about them by walking it: which
 * analyses exist, what an analysis is called, which analysis a caption means and which pages to
 * append. Table order therefore decides the order of the list and of the pages alike. Rows without
 * an analysis are passed over by the lookups.
 */
#include "output/ReportEntries.h"

const std::vector<ReportEntry> &ReportEntries() {
    static const std::vector<ReportEntry> entries = {
        {QStringLiteral("考试成绩表"), std::nullopt},
        {QStringLiteral("正答率分析"), std::nullopt},
        {QStringLiteral("试题错答表"), std::nullopt},
        {QStringLiteral("班级成绩分析"), AnalysisReport::ClassStats, &AppendClassStatsPages},
        {QStringLiteral("分数段统计"), AnalysisReport::ScoreBands, &AppendScoreBandPages},
        {QStringLiteral("数据检查"), AnalysisReport::DataChecks, &AppendDataCheckPages},
        {QStringLiteral("试卷质量分析"), AnalysisReport::PaperQuality, &AppendPaperQualityPages},
    };
    return entries;
}

QList<AnalysisReport> AllAnalysisReports() {
    QList<AnalysisReport> reports;
    for (const ReportEntry &entry : ReportEntries()) {
        if (entry.analysis)
            reports.append(*entry.analysis);
    }
    return reports;
}

QString AnalysisReportCaption(AnalysisReport report) {
    for (const ReportEntry &entry : ReportEntries()) {
        if (entry.analysis == report)
            return entry.caption;
    }
    return QString();
}

std::optional<AnalysisReport> AnalysisReportByCaption(const QString &caption) {
    for (const ReportEntry &entry : ReportEntries()) {
        if (entry.analysis && entry.caption == caption)
            return entry.analysis;
    }
    return std::nullopt;
}

// The table drives the loop, so the order of `chosen` and repeats in it change nothing. A row with
// an analysis must also have `append`, which is called without a test for null.
void AppendAnalysisPages(PreparedReport *document, const AnalysisReportData &data,
                         const QList<AnalysisReport> &chosen) {
    for (const ReportEntry &entry : ReportEntries()) {
        if (entry.analysis && chosen.contains(*entry.analysis))
            entry.append(document, entry.caption, data);
    }
}
