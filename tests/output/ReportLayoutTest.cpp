/*
 * Builds score, rate and wrong-answer tables of chosen sizes, prepares reports from them with the
 * default template, and compares the pages with exact row counts, pixel rectangles, styles and
 * texts. Loaded gives the template, Data the linked tables, and Prepared turns both into a
 * document whose pages hold their items. The checks find items by position: index 0 is the title,
 * column titles follow where the table has them, then the cells row by row. Pages run in the order
 * score, rate, wrong answers. The remaining tests cover a failed build, the progress callback and
 * PlainText alone.
 */
#include "output/ReportLayout.h"

#include "output/ReportRun.h"
#include "output/ReportTemplate.h"

#include "ReportFixtures.h"

#include "LaidOutPages.h"

#include <gtest/gtest.h>

namespace {

// ASSERT_ macros need a function that returns void, so this helper uses EXPECT_: a failed load
// marks the test and the caller goes on.
ReportTemplate Loaded() {
    ReportTemplate reportTemplate;
    QString error;
    EXPECT_TRUE(ReportTemplate::loadDefault(&reportTemplate, &error)) << error.toStdString();
    return reportTemplate;
}

// Position ties the lists together: numeric[i] and the i-th value of a row belong to columns[i].
DataSnapshot Snapshot(const QStringList &columns, const QList<bool> &numeric,
                      const QList<QVariantList> &rows) {
    return DataSnapshot{columns, numeric, rows};
}

// Score rows "K0001" ... and question rows 1 ... n.
ReportData Data(int scoreRows, int questionRows) {
    // Question rows go into two tables, so Data(121, 40) holds 121 + 40 + 40 = 201 rows.
    QList<QVariantList> scores, questions, wrong;
    for (int i = 1; i <= scoreRows; ++i)
        scores.append(
            {QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("名%1").arg(i), 80.5, i});
    // The wrong count is q + 1, not q, so swapping number and count would show: question 1 must
    // read 1题 : 2.
    for (int q = 1; q <= questionRows; ++q) {
        questions.append({q, QStringLiteral("A"), 50.0});
        wrong.append({q, q + 1});
    }
    return {
        {kScoreReportLink, Snapshot({QStringLiteral("考号"), QStringLiteral("姓名"), QStringLiteral("成绩"),
                                     QStringLiteral("名次")},
                                    {false, false, true, true}, scores)},
        {kRateReportLink, Snapshot({QStringLiteral("题号"), QStringLiteral("答案"), QStringLiteral("正答率")},
                                   {true, false, true}, questions)},
        {kWrongReportLink,
         Snapshot({QStringLiteral("题号"), QStringLiteral("错答人数")}, {true, true}, wrong)}};
}

// The tests index the items of a page directly, so the report goes through LaidOutDocument;
// otherwise pages are laid out when they are needed.
PreparedReport Prepared(const ReportTemplate &reportTemplate, const ReportData &data) {
    PreparedReport document;
    QString error;
    EXPECT_TRUE(PrepareReport(reportTemplate, data, {}, &document, &error)) << error.toStdString();
    return LaidOutDocument(document);
}

// One data row's texts of the score report: exam number, name, score, rank, groups 1 to 10.
QStringList ScoreRow(const PreparedReport &document, int page, int row) {
    // Title cell and 14 column titles, then 14 cells per row.
    return PageTexts(document, page).mid(1 + 14 + 14 * row, 14);
}

} // namespace

// A score page fits one row fewer than a wrong-answer page because its column titles take an 18 px
// band: 66 + 52 * 18 and 48 + 53 * 18 both end at 1002 px.
TEST(ReportLayout, RowsFillPagesAndHeadersRepeat) {
    const ReportTemplate reportTemplate = Loaded();
    // A4 less the margins holds 52 score rows (portrait), 34 rate rows (landscape), 53 wrong-answer lines.
    struct Case {
        int scores;
        int questions;
        // One entry per expected page, so the length is the page count and the sum the row count:
        // 52 + 52 + 17 = 121.
        QList<int> scoreRowsPerPage;
        QList<int> rateRowsPerPage;
        QList<int> wrongRowsPerPage;
    };
    // 52 scores and 34 questions fill a page exactly and must not add an empty one; 53 and 35
    // spill one row, while 35 wrong-answer lines still fit on one page. With no questions, {0}
    // still expects a page with its titles.
    const Case cases[] = {
        {1, 1, {1}, {1}, {1}},
        {52, 34, {52}, {34}, {34}},
        {53, 35, {52, 1}, {34, 1}, {35}},
        {121, 54, {52, 52, 17}, {34, 20}, {53, 1}},
        {2, 0, {2}, {0}, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.scores << " scores, " << c.questions << " questions");
        const PreparedReport document = Prepared(reportTemplate, Data(c.scores, c.questions));
        const qsizetype pages =
            c.scoreRowsPerPage.size() + c.rateRowsPerPage.size() + c.wrongRowsPerPage.size();
        // The checks below index pages by the expected counts, so a shorter document has to stop
        // the test here.
        ASSERT_EQ(qsizetype(document.pages.size()), pages);
        int page = 0;
        // page is captured by reference and moves on from call to call, so the calls must follow
        // the document's page order.
        const auto check = [&](const QList<int> &rowsPerPage, QPageLayout::Orientation orientation,
                               const QString &title, const QString &columnTitle, int fixedItems,
                               int itemsPerRow) {
            for (int rows : rowsPerPage) {
                SCOPED_TRACE(testing::Message() << "page " << page + 1);
                EXPECT_EQ(document.pages[size_t(page)].layout.orientation(), orientation);
                // The exact count catches lost and doubled rows alike: a full score page has 15 +
                // 52 * 14 = 743 items.
                EXPECT_EQ(int(document.pages[size_t(page)].items.size()), fixedItems + rows * itemsPerRow);
                EXPECT_EQ(CountOnPage(document, page, title), 1);
                if (!columnTitle.isEmpty()) {
                    EXPECT_EQ(CountOnPage(document, page, columnTitle), 1);
                }
                ++page;
            }
        };
        // CountOnPage compares the whole text, and the title item spans two lines: the name and a
        // rule of 26 equals signs.
        const QString line = QLatin1Char('\n') + QString(26, QLatin1Char('='));
        check(c.scoreRowsPerPage, QPageLayout::Portrait, QStringLiteral("  考试成绩表") + line,
              QStringLiteral("考号"), 1 + 14, 14);
        check(c.rateRowsPerPage, QPageLayout::Landscape, QStringLiteral("  正答率统计表") + line,
              QStringLiteral("正答率"), 1 + 13, 23);
        check(c.wrongRowsPerPage, QPageLayout::Portrait, QStringLiteral("  试题错答表") + line, QString(), 1,
              1);
    }
}

TEST(ReportLayout, BandsStackFromTheTopOfEveryPage) {
    const ReportTemplate reportTemplate = Loaded();
    // 53 scores and one question give two score pages, one rate page and one wrong-answer page, so
    // index 3 is the last kind.
    const PreparedReport document = Prepared(reportTemplate, Data(53, 1));
    for (int page : {0, 1}) {
        const std::vector<PreparedItem> &items = document.pages[size_t(page)].items;
        EXPECT_EQ(items[0].rect, QRect(136, 3, 394, 40)) << "title, page " << page + 1;
        EXPECT_EQ(items[1].rect, QRect(1, 48, 74, 18)) << "column title, page " << page + 1;
        EXPECT_EQ(items[15].rect, QRect(1, 66, 74, 18)) << "first row, page " << page + 1;
    }
    // The last item is the 14th cell of the 52nd row, which starts 51 rows below the first: 66 +
    // 918 = 984.
    EXPECT_EQ(document.pages[0].items.back().rect, QRect(667, 66 + 51 * 18, 49, 18));
    EXPECT_EQ(ScoreRow(document, 1, 0).first(), QStringLiteral("K0053"));
    // The wrong-answer lines start right under the title.
    EXPECT_EQ(document.pages[3].items[1].rect, QRect(0, 48, 112, 18));
    EXPECT_EQ(document.pages[3].items[1].text, QStringLiteral("1题 : 2"));
}

// Every item prints in its cell's style: the title in 楷体 14 pt bold without a frame, the table in
// framed 宋体 10 pt, on continuation pages too.
TEST(ReportLayout, ItemsKeepTheStyleOfTheirCell) {
    const PreparedReport document = Prepared(Loaded(), Data(53, 35));
    const ReportStyle title{QStringLiteral("楷体_GB2312"), 14, true, false};
    const ReportStyle table{QStringLiteral("宋体"), 10, false, true};
    ASSERT_EQ(document.pages.size(), 5u);
    for (size_t page = 0; page < document.pages.size(); ++page) {
        const std::vector<PreparedItem> &items = document.pages[page].items;
        // Items hold an index into document.styles, so the styles themselves are compared.
        // Wrong-answer lines share the table style.
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(document.styles.at(size_t(items[i].style)), i == 0 ? title : table)
                << "page " << page + 1 << ", item " << i << " " << items[i].text.toStdString();
    }
}

// Blanking a zero depends on the cell, not the value: rank 0 and a 0.0 in group 6 come out empty,
// while a 0.0 total or group 1 prints 0.
TEST(ReportLayout, ValuesPrintInPlainFormAndZeroIsBlankOnlyWhereMarked) {
    ReportTemplate reportTemplate = Loaded();
    // The binding changes the template, so it has to come before the report is prepared. Seven of
    // the ten group columns get a name.
    BindGroupColumns(reportTemplate,
                     {QStringLiteral("g1"), QStringLiteral("g2"), QStringLiteral("g3"), QStringLiteral("g4"),
                      QStringLiteral("g5"), QStringLiteral("g6"), QStringLiteral("不在表中")});
    // G2 differs in case from the bound g2 and must still deliver its values.
    const QStringList columns = {QStringLiteral("考号"), QStringLiteral("姓名"), QStringLiteral("成绩"),
                                 QStringLiteral("名次"), QStringLiteral("g1"),   QStringLiteral("G2"),
                                 QStringLiteral("g3"),   QStringLiteral("g4"),   QStringLiteral("g5"),
                                 QStringLiteral("g6")};
    const QList<bool> numeric = {false, false, true, true, true, true, true, true, true, true};
    const QVariant nullText(QMetaType(QMetaType::QString));
    const QVariant nullNumber(QMetaType(QMetaType::Double));
    ReportData data = Data(0, 1);
    data[kScoreReportLink] = Snapshot(
        columns, numeric,
        {{nullText, QStringLiteral("平均分"), 82.5, 0, 12.25, 7.0, 1e6, 0.1 + 0.2, 3.0, 4.5},
         {QStringLiteral("K01"), nullText, 0.0, 3, 0.0, nullNumber, 2.0, 66.67, 5.0, 0.0},
         {QStringLiteral("K02"), QStringLiteral("李四"), nullNumber, 1, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}});
    const PreparedReport document = Prepared(reportTemplate, data);
    const QString empty;
    // Unbound columns 8 to 10 print nothing; column 7 names a field the query lacks and prints nothing.
    EXPECT_EQ(
        ScoreRow(document, 0, 0),
        QStringList({empty, QStringLiteral("平均分"), QStringLiteral("82.5"), empty, QStringLiteral("12.25"),
                     QStringLiteral("7"), QStringLiteral("1000000"), QStringLiteral("0.3"),
                     QStringLiteral("3"), QStringLiteral("4.5"), empty, empty, empty, empty}));
    EXPECT_EQ(ScoreRow(document, 0, 1),
              QStringList({QStringLiteral("K01"), empty, QStringLiteral("0"), QStringLiteral("3"),
                           QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2"),
                           QStringLiteral("66.67"), QStringLiteral("5"), empty, empty, empty, empty, empty}));
    EXPECT_EQ(ScoreRow(document, 0, 2).mid(0, 5),
              QStringList({QStringLiteral("K02"), QStringLiteral("李四"), QStringLiteral("0"),
                           QStringLiteral("1"), QStringLiteral("1")}));
    // Column 7 is titled by its binding even though its field is absent; columns 8 to 10 keep the
    // template's own titles.
    EXPECT_EQ(PageTexts(document, 0).mid(1, 14),
              QStringList({QStringLiteral("考号"), QStringLiteral("姓名"), QStringLiteral("成绩"),
                           QStringLiteral("名次"), QStringLiteral("g1"), QStringLiteral("g2"),
                           QStringLiteral("g3"), QStringLiteral("g4"), QStringLiteral("g5"),
                           QStringLiteral("g6"), QStringLiteral("不在表中"), QStringLiteral("大题8"),
                           QStringLiteral("大题9"), QStringLiteral("大题10")}));
}

TEST(ReportLayout, AMissingDataLinkFailsTheBuildWithItsName) {
    const ReportTemplate reportTemplate = Loaded();
    ReportData data = Data(3, 3);
    data.remove(kRateReportLink);
    PreparedReport document;
    QString error;
    // The score table is complete, yet no page may be left in the document: a failed build gives
    // no partial report.
    EXPECT_FALSE(PrepareReport(reportTemplate, data, {}, &document, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("RMDBDataSet2"))) << error.toStdString();
    EXPECT_TRUE(document.pages.empty());
}

TEST(ReportLayout, ProgressCountsRowsUpToTheTotal) {
    const ReportTemplate reportTemplate = Loaded();
    QList<QPair<qint64, qint64>> calls;
    PreparedReport document;
    QString error;
    ASSERT_TRUE(PrepareReport(
        reportTemplate, Data(121, 40),
        [&](qint64 done, qint64 total) {
            calls.append({done, total});
        },
        &document, &error));
    ASSERT_FALSE(calls.isEmpty());
    // A repeated count is allowed, a falling one is not.
    for (qsizetype i = 1; i < calls.size(); ++i)
        EXPECT_LE(calls[i - 1].first, calls[i].first);
    EXPECT_EQ(calls.back(), qMakePair(qint64(201), qint64(201)));
}

// Twelve significant digits must survive, as 123456789.125 needs, while the noise of a double at
// the 17th, as in 30.830000000000002, must go. Large and small numbers are written without an
// exponent, and text keeps its leading zeros.
TEST(ReportData, PlainTextOfValues) {
    const struct {
        QVariant value;
        bool numeric;
        const char *text;
    } cases[] = {
        {82.5, true, "82.5"},
        {80.0, true, "80"},
        {66.67, true, "66.67"},
        {30.830000000000002, true, "30.83"},
        {0.1 + 0.2, true, "0.3"},
        {123456789.125, true, "123456789.125"},
        {-0.0, true, "0"},
        {0.000125, true, "0.000125"},
        {-1.25, true, "-1.25"},
        {1e7, true, "10000000"},
        {qlonglong(12), true, "12"},
        {QVariant(QMetaType(QMetaType::Double)), true, "0"},
        {QVariant(QMetaType(QMetaType::QString)), false, ""},
        {QStringLiteral("0012"), false, "0012"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlainText(c.value, c.numeric), QString::fromUtf8(c.text))
            << c.value.toString().toStdString();
}
