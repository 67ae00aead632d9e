/*
 * Reads the stored class analysis into an AnalysisReportData and lays it out as report pages:
 * class figures, score bands with their chart, data checks and paper quality. ReadAnalysisReport
 * fills the data, and the Append functions then add pages to the document without changing that
 * data. Class and check rows are turned into text on reading, but score bands stay numbers because
 * the table and the chart each arrange them in their own order. Both identify a band by its exact
 * pair of bounds.
 */
#include "output/AnalysisPages.h"

#include "analysis/ClassAnalysis.h"
#include "output/BarChart.h"
#include "output/FigureText.h"
#include "output/PaperPages.h"
#include "output/ReportData.h"
#include "output/TablePages.h"
#include "store/ClassTables.h"
#include "store/PaperTables.h"
#include "store/Tables.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

QString Points(double value) {
    return PlainText(value, true);
}

// To two decimals, as the figures are printed.
double Rounded(double value) {
    // 66.6667 becomes 6666.67, rounds to 6667 and gives 66.67.
    return std::round(value * 100) / 100;
}

QString BandLabel(double lower, double upper) {
    return Points(lower) + QLatin1Char('-') + Points(upper);
}

} // namespace

// The lead text comes from AnalysisLinesText and is empty when one of the stored lines could not
// be parsed.
void AppendClassStatsPages(PreparedReport *document, const QString &caption, const AnalysisReportData &data) {
    TitledTable table{caption, data.classHeader, data.classRows, QStringLiteral("没有班级成绩。")};
    table.lead = data.lines;
    AppendTablePages(document, table);
}

// The band table, bands down from the top and classes across (全体 last), each cell the count over its
// share of the class; then the chart of the counts.
void AppendScoreBandPages(PreparedReport *document, const QString &caption, const AnalysisReportData &data) {
    TitledTable table{caption, {QStringLiteral("分数段")}, {}, QStringLiteral("没有分数段统计。")};
    table.rowLines = 2;
    std::vector<std::pair<double, double>> ranges; // top band first, as stored
    // The map points into data.bands, which must stay as it is until the rows are built.
    std::map<std::pair<QString, std::pair<double, double>>, const ScoreBandRow *> cellOf;
    for (const ScoreBandRow &band : data.bands) {
        // Classes take their columns in the order they first appear; nothing is moved here,
        // whereas ScoreBandChart puts kWholeRunClass first.
        if (!table.header.contains(band.className))
            table.header.append(band.className);
        const std::pair<double, double> range(band.lower, band.upper);
        // Bounds are compared exactly, so rows of one band must carry identical doubles or the
        // band would appear twice.
        if (std::find(ranges.begin(), ranges.end(), range) == ranges.end())
            ranges.push_back(range);
        cellOf[{band.className, range}] = &band;
    }
    // Pairs sort by lower bound, then upper, so descending order puts 90-100 above 80-90.
    std::sort(ranges.begin(), ranges.end(), std::greater<>());
    for (const auto &range : ranges) {
        QStringList row = {BandLabel(range.first, range.second)};
        // Column 0 holds the band's label, so classes start at 1.
        for (qsizetype c = 1; c < table.header.size(); ++c) {
            const auto found = cellOf.find({table.header.at(c), range});
            // A class with no row for this band still gets a cell, in the same two-line form as
            // the others.
            row.append(found == cellOf.end()
                           ? QStringLiteral("0\n0.00%")
                           : QString::number(found->second->count) + QLatin1Char('\n') +
                                 ReportFigureText(FigureFormat::Percent, found->second->share));
        }
        table.rows.append(row);
    }
    // The chart needs to know where the table ended, so the table goes first. It is appended even
    // without bands, when there is no chart.
    const TableEnd end = AppendWideTablePages(document, table, 1);
    if (data.bands.empty())
        return;

    AppendBarChart(document, caption, ScoreBandChart(data.bands), end);
}

void AppendDataCheckPages(PreparedReport *document, const QString &caption, const AnalysisReportData &data) {
    AppendTablePages(document, {caption, ReportCaptions(DataCheckColumns()), data.checkRows,
                                QStringLiteral("未发现问题：没有重复的考号，答题卡与姓名库相符。")});
}

void AppendPaperQualityPages(PreparedReport *document, const QString &caption,
                             const AnalysisReportData &data) {
    // Without stored paper figures the document gets no pages from here.
    if (data.paperPresent)
        AppendPaperPages(document, caption, data.paper);
}

BarChart ScoreBandChart(const std::vector<ScoreBandRow> &bands) {
    std::vector<std::pair<double, double>> ranges;
    QStringList classes;
    for (const ScoreBandRow &band : bands) {
        ranges.emplace_back(band.lower, band.upper);
        if (!classes.contains(band.className))
            classes.append(band.className);
    }
    // Bands rise here, unlike in the table. The sort also has to precede unique(), which drops
    // only neighbouring duplicates, and it serves the binary search below.
    std::sort(ranges.begin(), ranges.end());
    ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
    // The whole run becomes the first series, but only if some band row names it.
    if (classes.removeOne(kWholeRunClass))
        classes.prepend(kWholeRunClass);

    BarChart chart{
        QStringLiteral("各分数段人数"), QStringLiteral("分数段"), QStringLiteral("人数"), {}, {}, true};
    for (const auto &[lower, upper] : ranges)
        chart.categories.append(BandLabel(lower, upper));
    std::map<QString, size_t> seriesOf;
    for (const QString &name : classes) {
        seriesOf[name] = chart.series.size();
        // Starting with a zero for each band keeps the counts in step with the categories when a
        // class lacks a row.
        chart.series.push_back({name, std::vector<qint64>(ranges.size(), 0)});
    }
    for (const ScoreBandRow &band : bands) {
        // Every band's range is in the list, so the search finds it exactly: with 0-60, 60-80 and
        // 80-100, the band 60-80 gives index 1. If a class has two rows for one band, the later
        // count stands, as in the table.
        const auto at =
            std::lower_bound(ranges.begin(), ranges.end(), std::make_pair(band.lower, band.upper));
        chart.series[seriesOf.at(band.className)].counts[size_t(at - ranges.begin())] = band.count;
    }
    return chart;
}

// Returns false with the error from a failed load. When no run is stored it returns true with
// `*present` false and leaves `*data` alone.
bool ReadAnalysisReport(ProgramDatabase &database, AnalysisReportData *data, bool *present, QString *error) {
    StoredClassRun run;
    if (!LoadStoredClassRun(database, &run, error))
        return false;
    *present = run.present;
    if (!run.present)
        return true;
    AnalysisSettings settings;
    if (!LoadAnalysisSettings(database, &settings, error))
        return false;
    std::vector<ClassStatsRow> stats;
    std::vector<DataCheckRow> checks;
    QStringList groupNames;
    // Everything is gathered here and moved out at the end, so a failed load leaves `*data`
    // unchanged.
    AnalysisReportData read;
    if (!LoadClassStats(database, &stats, &groupNames, error) ||
        !LoadScoreBands(database, &read.bands, error) || !LoadDataChecks(database, &checks, error) ||
        !LoadPaperTables(database, &read.paper, &read.paperPresent, error))
        return false;
    // The tables were made with the stored settings: storing them rebuilds the tables.
    read.lines = AnalysisLinesText(settings, run.fullMarks);
    // The columns depend on the group names that LoadClassStats has just filled in. Header and
    // rows use the same columns, which keeps them aligned.
    const RowColumns<ClassStatsRow> classColumns = ClassStatsColumns(groupNames);
    read.classHeader = ReportCaptions(classColumns);
    for (const ClassStatsRow &row : stats)
        read.classRows.append(ReportTexts(classColumns, row));
    const RowColumns<DataCheckRow> checkColumns = DataCheckColumns();
    for (const DataCheckRow &row : checks)
        read.checkRows.append(ReportTexts(checkColumns, row));
    *data = std::move(read);
    return true;
}

QString AnalysisLinesText(const AnalysisSettings &settings, double fullMarks) {
    const std::pair<QString, QString> lines[] = {{QStringLiteral("及格线"), settings.passLine},
                                                 {QStringLiteral("优秀线"), settings.excellentLine},
                                                 {QStringLiteral("低分线"), settings.lowLine}};
    QString text;
    for (const auto &[what, typed] : lines) {
        ScoreLine line;
        QString error;
        // One line that does not parse drops the whole text, and its error message is not passed
        // on.
        if (!ParseScoreLine(typed, what, &line, &error))
            return QString();
        // A share is in ten-thousandths of a percent, points in millionths: both to two decimals.
        const double share =
            line.percent ? double(line.value) / 10000
                         : (fullMarks > 0 ? double(line.value) / kUnitsPerPoint / fullMarks * 100 : 0);
        // With full marks of 150, a line of 60 percent has the value 600000: the share is 600000 /
        // 10000 = 60 and the points are 150 × 600000 / 1e6 = 90.
        const double points =
            line.percent ? fullMarks * double(line.value) / 1e6 : double(line.value) / kUnitsPerPoint;
        text += QStringLiteral("%1 %2（%3%）").arg(what, Points(Rounded(points)), Points(Rounded(share)));
    }
    return text;
}
