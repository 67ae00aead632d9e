#pragma once

#include "paper/ClassRows.h"
#include "paper/PaperRows.h"
#include "output/PreparedReport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The analyses' reports, printed after the three of the last run: the class table, the score bands with
// their chart, the data checks and the paper quality analysis.

enum class AnalysisReport { ClassStats, ScoreBands, DataChecks, PaperQuality };

// The stored tables as the pages print them.
struct AnalysisReportData {
    QString lines;                   // the lines the class table counted by, with their settings
    QStringList classHeader;         // the class table's columns
    QList<QStringList> classRows;    // its rows, classes in order, 全体 last
    std::vector<ScoreBandRow> bands; // per class (全体 last), top band first
    QList<QStringList> checkRows;    // 类别, 考号, 姓名, 文件, 行号
    bool paperPresent = false;       // the paper quality analysis's tables are there
    PaperAnalysisTables paper;
};

class ProgramDatabase;
struct AnalysisSettings;
struct BarChart;
// The pass, excellence and low lines in points, each with its share of `fullMarks`:
// "及格线 66（60%）优秀线 93.5（85%）低分线 44（40%）"; empty when the settings cannot be read.
QString AnalysisLinesText(const AnalysisSettings &settings, double fullMarks);
// The chart of the score bands: bands from low to high, a series for 全体 first (apart from the classes
// when they need several charts), then one per class in the bands' order; a band a class does not list
// counts 0.
BarChart ScoreBandChart(const std::vector<ScoreBandRow> &bands);

// Reads the stored class tables into their printed texts, and the paper quality analysis's tables when
// they are there; false with the SQL error box text. `*present` is false, and nothing read, when the
// database has no class tables (its results were made before the analysis).
bool ReadAnalysisReport(ProgramDatabase &database, AnalysisReportData *data, bool *present, QString *error);

// The pages of each report, titled `caption`; the paper quality analysis's only when `data.paperPresent`.
void AppendClassStatsPages(PreparedReport *document, const QString &caption, const AnalysisReportData &data);
// The band table, then the chart of the counts.
void AppendScoreBandPages(PreparedReport *document, const QString &caption, const AnalysisReportData &data);
void AppendDataCheckPages(PreparedReport *document, const QString &caption, const AnalysisReportData &data);
void AppendPaperQualityPages(PreparedReport *document, const QString &caption,
                             const AnalysisReportData &data);
