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

// Every one, in the order the window lists them and the document holds them.
QList<AnalysisReport> AllAnalysisReports();
// The caption the window's list and `report --only` name it by: 班级成绩分析, 分数段统计, 数据检查,
// 试卷质量分析.
QString AnalysisReportCaption(AnalysisReport report);
std::optional<AnalysisReport> AnalysisReportByCaption(const QString &caption);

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

// Appends the pages of the chosen reports, in their order; the paper quality analysis's only when
// `data.paperPresent`.
void AppendAnalysisPages(PreparedReport *document, const AnalysisReportData &data,
                         const QList<AnalysisReport> &chosen);
