#include "output/ReportTemplate.h"

#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <QMarginsF>
#include <QRect>

namespace {

ReportTemplate Loaded() {
    ReportTemplate reportTemplate;
    QString error;
    EXPECT_TRUE(ReportTemplate::LoadDefault(&reportTemplate, &error)) << error.toStdString();
    return reportTemplate;
}

} // namespace

TEST(ReportTemplate, PagesHaveTheirPaperMarginsAndBands) {
    const ReportTemplate reportTemplate = Loaded();
    ASSERT_EQ(reportTemplate.pages().size(), 3u);
    struct Expected {
        const char *name;
        QPageLayout::Orientation orientation;
        QMarginsF margins;
        int bandWidth;
        QStringList bands;
        QList<int> heights;
    };
    const Expected pages[] = {
        {"Page1",
         QPageLayout::Portrait,
         {10, 15, 10, 15},
         718,
         {"PageHeader1", "Header1", "MasterData1"},
         {48, 18, 18}},
        {"Page2",
         QPageLayout::Landscape,
         {10, 15, 10, 15},
         1047,
         {"PageHeader2", "Header2", "MasterData2"},
         {43, 18, 18}},
        {"Page3", QPageLayout::Portrait, {15, 15, 15, 15}, 680, {"PageHeader3", "MasterData3"}, {48, 18}},
    };
    for (size_t i = 0; i < 3; ++i) {
        const ReportPage &page = reportTemplate.pages()[i];
        SCOPED_TRACE(pages[i].name);
        EXPECT_EQ(page.name, QLatin1String(pages[i].name));
        EXPECT_EQ(page.layout.pageSize().id(), QPageSize::A4);
        EXPECT_EQ(page.layout.orientation(), pages[i].orientation);
        EXPECT_EQ(page.layout.margins(QPageLayout::Millimeter), pages[i].margins);
        EXPECT_EQ(page.bandWidth, pages[i].bandWidth);
        QStringList bands;
        QList<int> heights;
        for (const ReportBand &band : page.bands) {
            bands.append(band.name);
            heights.append(band.height);
        }
        EXPECT_EQ(bands, pages[i].bands);
        EXPECT_EQ(heights, pages[i].heights);
    }
}

TEST(ReportTemplate, CellsSitWhereTheLayoutPutsThem) {
    const ReportTemplate reportTemplate = Loaded();
    const QString line = QString(26, QLatin1Char('='));
    struct Expected {
        const char *name;
        QRect geometry; // x, y offset in the band, width, height
        QString text;
        bool zeroAsBlank;
        bool framed;
    };
    const Expected cells[] = {
        {"Memo1", {136, 3, 394, 40}, QStringLiteral("  考试成绩表\n") + line, false, false},
        {"Memo11", {1, 0, 74, 18}, QStringLiteral("考号"), false, true},
        {"Memo2", {1, 0, 74, 18}, QStringLiteral("[RMDBDataSet1.\"考号\"]"), false, true},
        {"Memo5", {185, 0, 40, 18}, QStringLiteral("[RMDBDataSet1.\"名次\"]"), true, true},
        {"MemoDT1", {225, 0, 50, 18}, QStringLiteral("大题1"), false, true},
        {"MemoFdt5", {422, 0, 49, 18}, QString(), false, true},
        {"MemoFdt6", {471, 0, 49, 18}, QString(), true, true},
        {"MemoDT10", {667, 0, 49, 18}, QStringLiteral("大题10"), false, true},
        {"MemoFdt10", {667, 0, 49, 18}, QString(), true, true},
        {"Memo6", {325, 1, 368, 41}, QStringLiteral("  正答率统计表\n") + line, false, false},
        {"Memo27", {107, 0, 68, 18}, QStringLiteral("正答率"), false, true},
        {"Memo28", {175, 0, 86, 18}, QStringLiteral("答A人数"), false, true},
        {"Memo15", {175, 0, 43, 18}, QStringLiteral("[RMDBDataSet2.\"答A人数\"]"), false, true},
        {"Memo20", {218, 0, 43, 18}, QStringLiteral("[RMDBDataSet2.\"答A率\"]"), false, true},
        {"Memo10", {863, 0, 43, 18}, QStringLiteral("[RMDBDataSet2.\"答I人数\"]"), false, true},
        {"Memo48", {992, 0, 43, 18}, QStringLiteral("[RMDBDataSet2.\"答J率\"]"), false, true},
        {"Memo38", {151, 4, 368, 40}, QStringLiteral("  试题错答表\n") + line, false, false},
        {"Memo40",
         {0, 0, 112, 18},
         QStringLiteral("[RMDBDataSet3.\"题号\"]题 : [RMDBDataSet3.\"错答人数\"]"),
         false,
         true},
    };
    for (const Expected &expected : cells) {
        SCOPED_TRACE(expected.name);
        const ReportCell *cell = reportTemplate.FindObject(QLatin1String(expected.name));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(QRect(cell->x, cell->y, cell->width, cell->height), expected.geometry);
        EXPECT_EQ(cell->text, expected.text);
        EXPECT_EQ(cell->zeroAsBlank, expected.zeroAsBlank);
        const ReportStyle &style = reportTemplate.styles().at(size_t(cell->style));
        EXPECT_EQ(style.framed, expected.framed);
        EXPECT_EQ(style.fontFamily, expected.framed ? QStringLiteral("宋体") : QStringLiteral("楷体_GB2312"));
        EXPECT_EQ(style.pointSize, expected.framed ? 10 : 14);
        EXPECT_EQ(style.bold, !expected.framed);
    }
    EXPECT_EQ(reportTemplate.FindObject(QStringLiteral("MemoDT11")), nullptr);
}

TEST(ReportTemplate, CellNamesAreUniqueSoFindObjectIsUnambiguous) {
    const ReportTemplate reportTemplate = Loaded();
    QStringList names;
    for (const ReportPage &page : reportTemplate.pages())
        for (const ReportBand &band : page.bands)
            for (const ReportCell &cell : band.cells)
                names.append(cell.name);
    EXPECT_EQ(names.size(), 1 + 14 + 14 + 1 + 13 + 23 + 1 + 1);
    EXPECT_EQ(names.removeDuplicates(), 0);
}

TEST(ReportTemplate, ABrokenTemplateIsRefusedWithItsName) {
    ProgramFolder folder;
    const struct {
        const char *what;
        QByteArray content;
        const char *says;
    } cases[] = {
        {"not JSON", "{ pages: ", "有误"},
        {"unknown style", R"({"styles":{},"pages":[{"name":"P","paper":"A4","margins":[1,1,1,1],
            "bands":[{"name":"B","kind":"data","cells":[{"name":"C","style":"x"}]}]}]})",
         "样式"},
        {"unknown paper", R"({"pages":[{"name":"P","paper":"A3","margins":[1,1,1,1]}]})", "纸张"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.what);
        folder.write(QStringLiteral("t.json"), testCase.content);
        ReportTemplate reportTemplate;
        QString error;
        EXPECT_FALSE(ReportTemplate::Load(folder.file(QStringLiteral("t.json")), &reportTemplate, &error));
        EXPECT_TRUE(error.contains(folder.file(QStringLiteral("t.json")))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(testCase.says))) << error.toStdString();
    }
}
