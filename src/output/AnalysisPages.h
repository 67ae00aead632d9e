#pragma once

#include "output/PreparedReport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The class analysis's reports, printed after the three of the last run: the class table, the score
// bands with their chart, and the data checks.

enum class AnalysisReport { ClassStats, ScoreBands, DataChecks };

// Every one, in the order the window lists them and the document holds them.
QList<AnalysisReport> AllAnalysisReports();
// The caption the window's list and `report --only` name it by: 班级成绩分析, 分数段统计, 数据检查.
QString AnalysisReportCaption(AnalysisReport report);
std::optional<AnalysisReport> AnalysisReportByCaption(const QString &caption);

// One score band of a class: cards with a total in [lower, upper) (the top band includes its upper end)
// and their percentage of the class.
struct ScoreBandCount {
    QString className;
    double lower = 0;
    double upper = 0;
    qint64 count = 0;
    double share = 0;
};

// The stored tables as the pages print them.
struct AnalysisReportData {
    QStringList classHeader;           // the class table's columns
    QList<QStringList> classRows;      // its rows, classes in order, 全体 last
    std::vector<ScoreBandCount> bands; // per class (全体 last), top band first
    QList<QStringList> checkRows;      // 类别, 考号, 姓名, 文件, 行号
};

struct BarChart;
// The chart of the score bands: bands from low to high, a series for 全体 first, then one per class in
// the bands' order; a band a class does not list counts 0.
BarChart ScoreBandChart(const std::vector<ScoreBandCount> &bands);

// Appends the pages of the chosen reports, in their order.
void AppendAnalysisPages(PreparedReport *document, const AnalysisReportData &data,
                         const QList<AnalysisReport> &chosen);
