#include "output/AnalysisPages.h"

#include "paper/ClassRows.h"
#include "output/BarChart.h"
#include "output/ReportEntries.h"
#include "output/ReportWriters.h"

#include "ProgramFolder.h"
#include "ReportFixtures.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Two classes and the whole run, full marks 30, bands 10 points wide; two findings.
AnalysisReportData TwoClasses() {
    AnalysisReportData data;
    data.classHeader = {QStringLiteral("班级"),     QStringLiteral("人数"),     QStringLiteral("满分"),
                        QStringLiteral("平均分"),   QStringLiteral("标准差"),   QStringLiteral("最高分"),
                        QStringLiteral("最低分"),   QStringLiteral("中位数"),   QStringLiteral("及格人数"),
                        QStringLiteral("及格率"),   QStringLiteral("优秀人数"), QStringLiteral("优秀率"),
                        QStringLiteral("低分人数"), QStringLiteral("低分率"),   QStringLiteral("均分差"),
                        QStringLiteral("选择"),     QStringLiteral("填空")};
    for (const char *name : {"Class1", "Class2", "全体"}) {
        QStringList row = {QString::fromUtf8(name), QStringLiteral("5"), QStringLiteral("30")};
        while (row.size() < data.classHeader.size())
            row.append(QStringLiteral("18.40"));
        data.classRows.append(row);
    }
    const auto bands = [&](const QString &name, qint64 top, qint64 middle, qint64 low) {
        const qint64 all = top + middle + low;
        data.bands.push_back({name, 20, 30, top, 100.0 * top / all});
        data.bands.push_back({name, 10, 20, middle, 100.0 * middle / all});
        data.bands.push_back({name, 0, 10, low, 100.0 * low / all});
    };
    bands(QStringLiteral("Class1"), 2, 3, 0);
    bands(QStringLiteral("Class2"), 1, 1, 3);
    bands(QStringLiteral("全体"), 3, 4, 3);
    data.checkRows = {{QStringLiteral("考号重复"), QStringLiteral("20230101"), QStringLiteral("张三"),
                       QStringLiteral("Class1.Txt"), QStringLiteral("3")},
                      {QStringLiteral("考号重复"), QStringLiteral("20230101"), QStringLiteral("张三"),
                       QStringLiteral("Class2.Txt"), QStringLiteral("1")}};
    return data;
}

// The title of each page, in order.
QStringList PageTitles(const PreparedReport &document) {
    QStringList titles;
    for (const PreparedPage &page : document.pages)
        titles.append(page.items.front().text.section(QLatin1Char('\n'), 0, 0));
    return titles;
}

} // namespace

// The chart counts each class's bands where the table lists them: low to high, 全体 first.
TEST(AnalysisPages, TheBandChartCountsEachClassInItsBand) {
    AnalysisReportData data = TwoClasses();
    data.bands.erase(data.bands.begin() + 3); // Class2 lists no top band
    const BarChart chart = ScoreBandChart(data.bands);
    EXPECT_EQ(chart.categories,
              QStringList({QStringLiteral("0-10"), QStringLiteral("10-20"), QStringLiteral("20-30")}));
    ASSERT_EQ(chart.series.size(), 3u);
    EXPECT_EQ(chart.series[0].name, QStringLiteral("全体"));
    EXPECT_EQ(chart.series[0].counts, std::vector<qint64>({3, 4, 3}));
    EXPECT_EQ(chart.series[1].name, QStringLiteral("Class1"));
    EXPECT_EQ(chart.series[1].counts, std::vector<qint64>({0, 3, 2}));
    EXPECT_EQ(chart.series[2].name, QStringLiteral("Class2"));
    EXPECT_EQ(chart.series[2].counts, std::vector<qint64>({3, 1, 0}));
}

// Each chosen report gives its pages, in the list's order whatever the order chosen; one left out
// gives none. The class table with its group columns is landscape; the checks without findings say so.
TEST(AnalysisPages, TheChosenReportsGiveTheirPagesInOrder) {
    const QString classes = QStringLiteral("班级成绩分析"), bands = QStringLiteral("分数段统计"),
                  checks = QStringLiteral("数据检查");
    struct Case {
        QList<AnalysisReport> chosen;
        QStringList titles;
    };
    const Case cases[] = {
        {AllAnalysisReports(), {classes, bands, checks}},
        {{AnalysisReport::DataChecks, AnalysisReport::ClassStats}, {classes, checks}},
        {{AnalysisReport::ScoreBands}, {bands}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        PreparedReport document;
        AppendAnalysisPages(&document, TwoClasses(), c.chosen);
        EXPECT_EQ(PageTitles(document), c.titles);
    }
    EXPECT_EQ(AnalysisReportByCaption(bands), AnalysisReport::ScoreBands);
    EXPECT_EQ(AnalysisReportByCaption(QStringLiteral("考试成绩表")), std::nullopt);

    PreparedReport document;
    AppendAnalysisPages(&document, TwoClasses(), AllAnalysisReports());
    EXPECT_EQ(document.pages[0].layout.orientation(), QPageLayout::Landscape);
    // Class1's middle band (3 of 5) and Class2's lowest (3 of 5); Class1's top band (2 of 5) and the whole
    // run's middle one (4 of 10).
    EXPECT_EQ(CountOnPage(document, 1, QStringLiteral("3\n60.00%")), 2);
    EXPECT_EQ(CountOnPage(document, 1, QStringLiteral("2\n40.00%")), 1);
    EXPECT_EQ(CountOnPage(document, 1, QStringLiteral("4\n40.00%")), 1);
    EXPECT_EQ(CountOnPage(document, 2, QStringLiteral("Class2.Txt")), 1);

    AnalysisReportData clean = TwoClasses();
    clean.checkRows.clear();
    PreparedReport none;
    AppendAnalysisPages(&none, clean, {AnalysisReport::DataChecks});
    ASSERT_EQ(none.pages.size(), 1u);
    EXPECT_EQ(PageTexts(none, 0).last(), QStringLiteral("未发现问题：没有重复的考号，答题卡与姓名库相符。"));
}

// The band table has the bands down, top first, and the classes across in their order, 全体 last; each cell
// holds the count over its share of the class, a band a class does not list 0.
TEST(AnalysisPages, TheBandTableHasBandsDownAndClassesAcross) {
    AnalysisReportData data = TwoClasses();
    data.bands.erase(data.bands.begin() + 3); // Class2 lists no top band
    PreparedReport document;
    AppendAnalysisPages(&document, data, {AnalysisReport::ScoreBands});
    const QStringList texts = PageTexts(document, 0);
    const qsizetype header = texts.indexOf(QStringLiteral("分数段"));
    ASSERT_GE(header, 0);
    const QStringList expected = {"分数段",   "Class1",    "Class2",    "全体",      "20-30",     "2\n40.00%",
                                  "0\n0.00%", "3\n30.00%", "10-20",     "3\n60.00%", "1\n20.00%", "4\n40.00%",
                                  "0-10",     "0\n0.00%",  "3\n60.00%", "3\n30.00%"};
    EXPECT_EQ(texts.mid(header, expected.size()), expected);
}

// The class table says, under its title, the lines it counted passes, excellences and low scores by: in
// points, each with its share of full marks, whether the settings give a share or points.
TEST(AnalysisPages, TheClassTableSaysTheLinesItUsed) {
    struct Case {
        AnalysisSettings settings;
        double fullMarks;
        const char *text;
    };
    const Case cases[] = {
        {{"60%", "85%", "40%", "10", ClassSource::File},
         110,
         "及格线 66（60%）优秀线 93.5（85%）低分线 44（40%）"},
        {{"72", "90", "30", "10", ClassSource::File},
         120,
         "及格线 72（60%）优秀线 90（75%）低分线 30（25%）"},
        {{"33.3333%", "80", "0", "5", ClassSource::Roster},
         150,
         "及格线 50（33.33%）优秀线 80（53.33%）低分线 0（0%）"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AnalysisLinesText(c.settings, c.fullMarks), QString::fromUtf8(c.text));

    AnalysisReportData data = TwoClasses();
    data.lines = AnalysisLinesText(cases[0].settings, cases[0].fullMarks);
    PreparedReport document;
    AppendAnalysisPages(&document, data, {AnalysisReport::ClassStats});
    const QStringList texts = PageTexts(document, 0);
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts[1], data.lines) << "between the title and the column titles";
    EXPECT_EQ(texts[2], QStringLiteral("班级"));
}

// The paper's figures share a page with the classes' rates when they fit there together (two classes), and
// otherwise with the items (thirty classes), the rates then coming last: no short table on a page of its
// own.
TEST(AnalysisPages, ThePapersFiguresShareAPageWithTheClassRatesOrTheItems) {
    struct Case {
        int classes;
        QList<QStringList> pages; // the titles and captions on each page
    };
    const QString rates1 = QStringLiteral("试卷质量分析（各班小题得分率 %）（1/2）"),
                  rates2 = QStringLiteral("试卷质量分析（各班小题得分率 %）（2/2）"),
                  figures = QStringLiteral("试卷质量分析（全卷）"),
                  items = QStringLiteral("试卷质量分析（小题）"),
                  options = QStringLiteral("试卷质量分析（选项）");
    const Case cases[] = {
        {2, {{figures, rates1, rates2}, {items, options}}},
        {30, {{figures, items}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.classes);
        AnalysisReportData data = TwoClasses();
        data.paperPresent = true;
        data.paper.paper.itemCount = 40;
        for (int n = 1; n <= 40; ++n) {
            data.paper.items.push_back(
                {n, QStringLiteral("A"), 2, 1.2, 0.6, 0.3, QStringLiteral("良"), 0.4, 0.8, {}});
            for (int k = 1; k <= c.classes; ++k)
                data.paper.classRates.push_back({QStringLiteral("高一(%1)班").arg(k), n, 55.5});
        }
        PreparedReport document;
        AppendAnalysisPages(&document, data, {AnalysisReport::PaperQuality});
        QList<QStringList> pages;
        for (const PreparedPage &page : document.pages) {
            QStringList titles;
            for (const PreparedItem &item : page.items) {
                if (item.text.startsWith(QStringLiteral("试卷质量分析（")))
                    titles.append(item.text.section(QLatin1Char('\n'), 0, 0));
            }
            pages.append(titles);
        }
        ASSERT_GE(pages.size(), c.pages.size());
        EXPECT_EQ(pages.mid(0, c.pages.size()), c.pages);
        if (c.classes == 30) {
            EXPECT_EQ(pages.last(), QStringList({rates2}));
        } else {
            EXPECT_EQ(document.pages.front().layout.orientation(), QPageLayout::Landscape);
        }
    }
}

// Every page in the PDF: titles, the table's texts and the chart's legend, as poppler reads them.
TEST(AnalysisPages, ThePdfHoldsEveryPage) {
    PreparedReport document;
    AppendAnalysisPages(&document, TwoClasses(), AllAnalysisReports());
    ProgramFolder folder;
    const QString pdf = folder.file(QStringLiteral("分析.pdf"));
    ASSERT_TRUE(WriteReportFile(document, pdf));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(
        info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(document.pages.size()))))
        << info.toStdString();
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const char *word :
         {"班级成绩分析", "及格人数", "分数段统计", "各分数段人数", "数据检查", "Class2.Txt"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
    for (int page = 0; page < int(document.pages.size()); ++page)
        ExpectTextsWholeInTheirCells(pdf, document, page);
}
