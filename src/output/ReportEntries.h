#pragma once

#include "output/AnalysisPages.h"

#include <QString>

#include <optional>
#include <vector>

// One report the document may hold. Adding an entry to ReportEntries() is all a new report of the analyses
// needs: the window's report list, `report --only` and the document's order take it from there.
struct ReportEntry {
    QString caption;
    // Set for the analyses' reports, which the user chooses; the last run's three are always built, from
    // the report template (output/ReportTemplate.json), and have no `append`.
    std::optional<AnalysisReport> analysis;
    void (*append)(PreparedReport *document, const QString &caption,
                   const AnalysisReportData &data) = nullptr;
};

// Every report, in the order the window lists them and the document holds them.
const std::vector<ReportEntry> &ReportEntries();

// The analyses' reports, in that order.
QList<AnalysisReport> AllAnalysisReports();
// The caption the window's list and `report --only` name it by.
QString AnalysisReportCaption(AnalysisReport report);
std::optional<AnalysisReport> AnalysisReportByCaption(const QString &caption);

// Appends the pages of the chosen reports, in their order; the paper quality analysis's only when
// `data.paperPresent`.
void AppendAnalysisPages(PreparedReport *document, const AnalysisReportData &data,
                         const QList<AnalysisReport> &chosen);
