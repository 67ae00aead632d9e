/*
 * Exports prepared reports to files and checks the result by reading it back with other tools:
 * pdfinfo and pdftotext, xlrd and openpyxl, QImage and an XML reader. Most tests share a fixture
 * that fills a results database, builds a five-page report from it and writes that report into a
 * temporary folder under a chosen name, whose suffix picks the format. The remaining tests make
 * small documents by hand or check the naming and registry functions alone. Failure cases compare
 * the error text, the list of written files and what is left on disk, so a failed export must
 * leave earlier files as they were.
 */
#include "output/ReportWriters.h"

#include "app/ReportFlow.h"
#include "common/FileFilter.h"
#include "output/PageFooter.h"
#include "output/PreparedReportFile.h"
#include "output/ReportTemplate.h"
#include "store/ProgramDatabase.h"
#include "store/RunInfo.h"
#include "store/Tables.h"
#include "store/sqlite/Catalog.h"

#include "FileSizeLimit.h"
#include "NamedSuffixes.h"
#include "ProgramFolder.h"
#include "RecordingDialogs.h"
#include "ReportFixtures.h"
#include "RunProgram.h"
#include "Sanitizers.h"
#include "xls/XlsReaders.h"

#include "LaidOutPages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMarginsF>
#include <QPageSize>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>

namespace {

// 60 cards (two score pages), 40 questions (two rate pages), one wrong-answer page.
struct WrittenReport : ::testing::Test {
    // gtest makes a new fixture for each test, so a test may alter the database or the document
    // without affecting the others. The page numbers and row texts expected below come from the
    // data set here; changing a row count or a score means going through those tests again.
    WrittenReport() {
        program.createScores({QStringLiteral("选择"), QStringLiteral("填空"), QStringLiteral("a"),
                              QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("压轴")});
        // The average goes in first, with no card number and rank 0. It becomes the first row
        // under the header on page 1, where its rank is not printed: the text runs from 61.25
        // straight to the group score 30.
        program.addScore(QString(), QStringLiteral("平均分"), 61.25, {30, 31.25, 0, 0, 0, 0}, 0);
        program.addScore(QStringLiteral("20230101"), QStringLiteral("张三"), 82.5, {0, 82.5, 0, 0, 0, 0}, 1);
        // Rows i = 2 to 59 add 58 students, which with the two rows above makes 60, enough to run
        // over onto a second score page. Their card numbers run from 20231002 to 20231059.
        for (int i = 2; i < 60; ++i)
            program.addScore(QStringLiteral("2023%1").arg(1000 + i), QStringLiteral("学生%1").arg(i), 60,
                             {30, 30}, i);
        program.createItemStats();
        // The last argument is the count that the wrong-answer page prints. Question 7 gets 12
        // where q % 5 would give 2, so its line "7题 : 12" can be told from all the others, whose
        // counts stay between 0 and 4.
        for (int q = 1; q <= 40; ++q)
            program.addQuestion(q, QStringLiteral("AB"), 66.67, q == 7 ? 12 : q % 5);
        program.setGroups({QStringLiteral("选择"), QStringLiteral("填空"), QStringLiteral("a"),
                           QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("压轴")});
        build();
    }

    // The report of what the database now holds, replacing `document`.
    void build() {
        // The constructor calls this once the tables are filled; a test that changes the database
        // afterwards must call it again, since the document does not follow the database by
        // itself. The checks are EXPECT and not ASSERT, so a failure is recorded and the code goes
        // on to the next line.
        ReportTemplate reportTemplate;
        QString error;
        EXPECT_TRUE(ReportTemplate::loadDefault(&reportTemplate, &error));
        document = {};
        // The last run's reports only: a database without class tables would add a message.
        EXPECT_EQ(BuildLastRunReport(program.database, dialogs, reportTemplate, {}, &document, {{}, {}}),
                  ReportOutcome::Built);
    }

    // Writes the current document under the given name in the test's folder and returns the full
    // path, so that a call can be passed straight to a reader. A failed write is only recorded and
    // the path is returned all the same: ASSERT_TRUE cannot be used here, because it returns
    // without a value and this function has one to return.
    QString write(const QString &name) {
        QStringList written;
        QString error;
        EXPECT_TRUE(WriteReport(document, program.folder.file(name), &written, &error))
            << error.toStdString();
        return program.folder.file(name);
    }

    // Declared before the program because the program's initializer takes it: members are
    // constructed in the order they are declared and destroyed in reverse, so the dialogs exist
    // for as long as the program does.
    RecordingDialogs dialogs;
    ResultsProgram program{dialogs};
    PreparedReport document;
};

} // namespace

TEST_F(WrittenReport, PdfPagesHaveTheirOwnOrientation) {
    // The number of pages is asserted first because the expected sizes below are a fixed list of
    // five, one for each page.
    ASSERT_EQ(document.pages.size(), 5u);
    const QString pdf = write(QStringLiteral("报表.pdf"));
    // Without a page range pdfinfo prints the size of the first page only; -f 1 -l 5 makes it
    // print a "Page n size" line for each page, which the pattern below collects.
    const QString info = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("5"), pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+5\\n")))) << info.toStdString();
    QStringList sizes;
    const QRegularExpression pageSize(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    for (auto it = pageSize.globalMatch(info); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // PDF sizes are in points with fractions: A4 is 210 x 297 mm, which is about 595.28 x
        // 841.89 pt. Rounding gives 595x842, so the comparison does not depend on how many
        // decimals are printed. The two rate pages have the sides swapped, 842x595.
        sizes.append(QStringLiteral("%1x%2")
                         .arg(qRound(match.captured(1).toDouble()))
                         .arg(qRound(match.captured(2).toDouble())));
    }
    EXPECT_EQ(sizes, QStringList({"595x842", "595x842", "842x595", "842x595", "595x842"}));
}

TEST_F(WrittenReport, PdfTextHoldsTitlesRowsAndWrongAnswerLines) {
    const QString pdf = write(QStringLiteral("报表.pdf"));
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // pdftotext ends each page with a form feed, so the split can leave an empty piece after the
    // last page. That is why the size is checked as at least 5 and not as exactly 5.
    const QStringList pages = text.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 5);
    // The -layout option pads columns with runs of spaces whose length depends on the widths.
    // simplified() turns each run, and each line break, into one space, so a table row can be
    // matched as plain words with single spaces between them.
    const auto squeezed = [](const QString &page) { return page.simplified(); };
    for (int page : {0, 1})
        EXPECT_TRUE(pages[page].contains(QStringLiteral("考试成绩表"))) << page;
    for (int page : {2, 3})
        EXPECT_TRUE(pages[page].contains(QStringLiteral("正答率统计表"))) << page;
    EXPECT_TRUE(pages[4].contains(QStringLiteral("试题错答表")));
    // The header on both score pages, a row with its blank group columns 3 to 10.
    for (int page : {0, 1})
        EXPECT_TRUE(
            squeezed(pages[page]).contains(QStringLiteral("考号 姓名 成绩 名次 选择 填空 a b c 压轴 大题7")))
            << pages[page].toStdString();
    EXPECT_TRUE(squeezed(pages[0]).contains(QStringLiteral("20230101 张三 82.5 1 0 82.5 0 0 0")))
        << pages[0].toStdString();
    EXPECT_TRUE(squeezed(pages[0]).contains(QStringLiteral("平均分 61.25 30 31.25 0 0 0")))
        << pages[0].toStdString();
    const QStringList lines = pages[4].split(QLatin1Char('\n'));
    // Compares the whole trimmed line and does not search for a part of it, so a line such as "17题
    // : 12" would not be taken for question 7.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
        return line.trimmed() == QStringLiteral("7题 : 12");
    })) << pages[4].toStdString();
    EXPECT_TRUE(pages[2].contains(QStringLiteral("答A人数")));
}

TEST_F(WrittenReport, HtmlLinksEveryPageToTheOthers) {
    QFile file(write(QStringLiteral("报表.html")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    for (int page = 1; page <= 5; ++page)
        EXPECT_TRUE(html.contains(QStringLiteral("id=\"page%1\"").arg(page))) << page;
    // First and last links are expected on all five pages, so page 1 also links to itself as the
    // first and page 5 to itself as the last.
    EXPECT_EQ(html.count(QStringLiteral("<a href=\"#page1\">第一页</a>")), 5);
    EXPECT_EQ(html.count(QStringLiteral("<a href=\"#page5\">最后一页</a>")), 5);
    // Each step covers one pair of neighbours. For page = 2, the one "下一页" link to #page3 belongs
    // on page 2, and the one "上一页" link to #page2 belongs on page 3.
    for (int page = 1; page < 5; ++page) {
        EXPECT_EQ(html.count(QStringLiteral("<a href=\"#page%1\">下一页</a>").arg(page + 1)), 1) << page;
        EXPECT_EQ(html.count(QStringLiteral("<a href=\"#page%1\">上一页</a>").arg(page)), 1) << page;
    }
    // Counts the bare words, with or without a link around them. Four of each for five pages means
    // that the first page shows no "上一页" and the last no "下一页", not even as plain text.
    EXPECT_EQ(html.count(QStringLiteral("上一页")), 4);
    EXPECT_EQ(html.count(QStringLiteral("下一页")), 4);
    EXPECT_TRUE(html.contains(QStringLiteral(">7题 : 12</div>")));
}

TEST_F(WrittenReport, PicturesAndSvgAreOnePerPage) {
    for (const QString &name :
         {QStringLiteral("页.png"), QStringLiteral("页.svg"), QStringLiteral("页.bmp")}) {
        QStringList written;
        QString error;
        ASSERT_TRUE(WriteReport(document, program.folder.file(name), &written, &error))
            << error.toStdString();
        QStringList expected;
        for (int page = 1; page <= 5; ++page)
            expected.append(PageFileName(program.folder.file(name), page, 5));
        // The list that WriteReport hands back must match both the names made page by page and
        // ReportFileNames, in page order. Callers can then learn the files of an export before it
        // runs.
        EXPECT_EQ(written, expected);
        EXPECT_EQ(written, ReportFileNames(program.folder.file(name), 5));
        // section() with field 1 gives the part after the dot, so "页.png" must yield a first file
        // ending in "页_01.png". This pins the name itself, which the comparisons above only check
        // between functions.
        EXPECT_TRUE(expected.first().endsWith(QStringLiteral("页_01.") + name.section(QLatin1Char('.'), 1)));
        for (const QString &file : expected)
            EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    }
    // A landscape page is wider than tall; at 96 dpi an A4 page is 794 x 1123.
    EXPECT_EQ(QImage(PageFileName(program.folder.file(QStringLiteral("页.png")), 1, 5)).size(),
              QSize(794, 1123));
    EXPECT_EQ(QImage(PageFileName(program.folder.file(QStringLiteral("页.png")), 3, 5)).size(),
              QSize(1123, 794));
    QFile svg(PageFileName(program.folder.file(QStringLiteral("页.svg")), 5, 5));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    // Finding the title by a text search also shows that the SVG keeps its text as characters and
    // not as outlines.
    EXPECT_TRUE(QString::fromUtf8(svg.readAll()).contains(QStringLiteral("试题错答表")));
}

// The temporaries a killed export of page files left are cleared by the next export of those pages;
// those of other names stay.
TEST_F(WrittenReport, PageFilesClearTheTemporariesAKilledExportLeft) {
    // A temporary is named after its target: a dot, the page file's full name, eight characters
    // and .tmp. These two belong to pages 2 and 5 of the export below, so it has to remove them.
    const QStringList stale = {QStringLiteral(".页_02.png.k3j4h5g6.tmp"),
                               QStringLiteral(".页_05.png.abcdefgh.tmp")};
    // Near misses that must stay: page 6 is past the end of a five-page report, the second has no
    // page number, and the third has the number 2 without its leading zero, which no export
    // writes.
    const QStringList others = {QStringLiteral(".页_06.png.abcdefgh.tmp"),
                                QStringLiteral(".页.png.abcdefgh.tmp"),
                                QStringLiteral(".页_2.png.abcdefgh.tmp")};
    for (const QString &name : stale + others)
        program.folder.write(name, "left by a killed export");
    QStringList written;
    QString error;
    ASSERT_TRUE(WriteReport(document, program.folder.file(QStringLiteral("页.png")), &written, &error))
        << error.toStdString();
    ASSERT_EQ(written.size(), 5);
    // Both lists are sorted before they are compared, so the order in which the folder is listed
    // does not matter. An exact match also shows that the export left no temporary of its own
    // behind.
    QStringList left = TemporariesIn(program.folder.path());
    left.sort();
    QStringList expected = others;
    expected.sort();
    EXPECT_EQ(left, expected);
}

// The page files sort by name as the pages run: the number padded to the last page's width, two digits
// at least; the other formats write the one file named.
TEST(ReportWriters, PageFilesAreNumberedWithLeadingZerosSoThatTheySort) {
    // The width is that of the last page's number and not of the page's own: page 7 of 100 gives
    // 007, page 1234 of 19257 gives 01234, and page 1 of 1 still gives 01. In the last row the dot
    // belongs to the folder a.b, so the number goes at the end of the name and not before ".b".
    const struct {
        QString path;
        int page;
        int pages;
        QString name;
    } cases[] = {
        {QStringLiteral("/r/报表.png"), 1, 1, QStringLiteral("/r/报表_01.png")},
        {QStringLiteral("/r/报表.png"), 9, 19, QStringLiteral("/r/报表_09.png")},
        {QStringLiteral("/r/报表.jpg"), 99, 99, QStringLiteral("/r/报表_99.jpg")},
        {QStringLiteral("/r/报表.svg"), 7, 100, QStringLiteral("/r/报表_007.svg")},
        {QStringLiteral("/r/报表.bmp"), 1234, 19257, QStringLiteral("/r/报表_01234.bmp")},
        {QStringLiteral("/r/a.b/报表"), 3, 12, QStringLiteral("/r/a.b/报表_03")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PageFileName(c.path, c.page, c.pages), c.name) << c.path.toStdString() << c.page;

    // An upper-case suffix still counts as a picture type and keeps its case in the names. Sorting
    // the 120 names must change nothing; without the zeros, "页_10" would come before "页_2".
    QStringList names = ReportFileNames(QStringLiteral("/r/页.PNG"), 120);
    ASSERT_EQ(names.size(), 120);
    EXPECT_EQ(names.first(), QStringLiteral("/r/页_001.PNG"));
    EXPECT_EQ(names.last(), QStringLiteral("/r/页_120.PNG"));
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(sorted, names);
    for (const QString &single : {QStringLiteral("/r/报表.pdf"), QStringLiteral("/r/报表.html"),
                                  QStringLiteral("/r/报表.xlsx"), QStringLiteral("/r/报表.qmr")})
        EXPECT_EQ(ReportFileNames(single, 120), QStringList(single));
}

TEST_F(WrittenReport, WorkbookHasASheetPerPage) {
    const QString path = write(QStringLiteral("报表.xls"));
    // Prints one line for each sheet: its name, its number of rows and the cells of its third row
    // joined by "|". xlrd returns numbers as floats, which %g turns into short text such as 61.25,
    // while text cells pass as they are. A sheet with fewer than three rows would make the script
    // fail.
    const QString dump = RunTool(
        QStringLiteral(QUILLMARK_PYTHON),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, xlrd\n"
                        "b = xlrd.open_workbook(sys.argv[1])\n"
                        "for s in b.sheets():\n"
                        "    print(s.name, s.nrows, '|'.join('%g' % v if isinstance(v, float) else v\n"
                        "                                    for v in s.row_values(2)))\n"),
         path});
    // trimmed() takes off the newline after the last sheet, which would otherwise give a sixth,
    // empty entry.
    const QStringList sheets = dump.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(sheets.size(), 5) << dump.toStdString();
    EXPECT_TRUE(sheets[0].startsWith(QStringLiteral("第1页 "))) << sheets[0].toStdString();
    // The third row of the first sheet is the average, after the title and the header. Its card
    // number is empty, so the joined text begins with a bar, and that bar is part of the match.
    EXPECT_TRUE(sheets[0].contains(QStringLiteral("|平均分|61.25|"))) << sheets[0].toStdString();
    // 41 rows are the title and one line for each of the 40 questions, those with a count of 0
    // included. The third row is therefore question 2, whose count is 2 % 5 = 2.
    EXPECT_TRUE(sheets[4].startsWith(QStringLiteral("第5页 41 2题 : 2|"))) << sheets[4].toStdString();
}

// The .xlsx report holds what the .xls one does, read back by openpyxl and xlrd: the same sheets, the
// tables' cells (numbers as numbers, as printed), bold captions, column widths and printed footers, all
// in 宋体 12 pt.
TEST_F(WrittenReport, XlsxWorkbookHoldsTheXlsCellForCell) {
    const ReadBook xls = ReadWithXlrd(write(QStringLiteral("报表.xls")));
    const ReadBook xlsx = ReadWithOpenpyxl(write(QStringLiteral("报表.xlsx")));
    ASSERT_EQ(xls.sheets.size(), 5);
    // The comparison below would also pass if both files lacked bold cells or footers, so the .xls
    // is first required to have them.
    ASSERT_FALSE(xls.sheets[0].boldCells.isEmpty());
    ASSERT_FALSE(xls.sheets[0].footer.isEmpty());
    EXPECT_TRUE(SameSheets(xlsx, xls));
    for (const ReadSheet &sheet : xlsx.sheets)
        EXPECT_EQ(sheet.fonts, QSet<QString>({QStringLiteral("宋体 12")})) << sheet.name.toStdString();
    const QList<QVariant> average = xlsx.sheets[0].rows.at(2);
    const auto score = std::find_if(average.begin(), average.end(), [](const QVariant &cell) {
        return cell.typeId() == QMetaType::Double && cell.toDouble() == 61.25;
    });
    EXPECT_NE(score, average.end());
}

// Each sheet of the .xls and the .xlsx prints as its page does: on the page setup's paper and margins,
// in the page's own orientation, read back from the records by Python and by openpyxl. Without a page
// setup each page's own paper and margins.
TEST_F(WrittenReport, WorkbooksPrintWithThePageSetupsPaperAndMargins) {
    // A row gives the setup and the text expected for the first sheet: paper code, orientation,
    // then the left, top, right and bottom margins in millimetres. Excel's code is 9 for A4 and 8
    // for A3. In the second row the paper is left unset and only the margins are given, so the
    // sheet stays on A4.
    const struct {
        const char *what;
        PageSetup setup;
        const char *firstSheet;
    } cases[] = {
        {"none", {}, "9 portrait 10.00 15.00 10.00 15.00"},
        {"40 mm at the left", {{}, QMarginsF(40, 15, 10, 15)}, "9 portrait 40.00 15.00 10.00 15.00"},
        {"A3 paper", {QPageSize(QPageSize::A3), QMarginsF(5, 6, 7, 8)}, "8 portrait 5.00 6.00 7.00 8.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        document.pageSetup = c.setup;
        QStringList expected;
        for (const PreparedPage &page : document.pages) {
            const QPageLayout layout = PlacePage(c.setup, page.layout).layout;
            const QMarginsF mm = layout.margins(QPageLayout::Millimeter);
            // The paper code is picked by whether a paper is set at all, which works because A3 is
            // the only paper in the table. A row with another paper needs its own code here.
            expected.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                                .arg(c.setup.paper ? 8 : 9)
                                .arg(layout.orientation() == QPageLayout::Landscape
                                         ? QStringLiteral("landscape")
                                         : QStringLiteral("portrait"))
                                .arg(mm.left(), 0, 'f', 2)
                                .arg(mm.top(), 0, 'f', 2)
                                .arg(mm.right(), 0, 'f', 2)
                                .arg(mm.bottom(), 0, 'f', 2));
        }
        ASSERT_EQ(expected.size(), 5);
        // The expected texts come from PlacePage, the program's own function, so the first one is
        // also held against a literal from the table. Sheet 3 must stay landscape under each
        // setup, since a setup changes the paper and margins but not a page's orientation.
        EXPECT_EQ(expected.front(), QString::fromLatin1(c.firstSheet));
        EXPECT_TRUE(expected.at(2).contains(QStringLiteral("landscape")));
        for (const QString &name : {QStringLiteral("报表.xls"), QStringLiteral("报表.xlsx")}) {
            const ReadBook book =
                name.endsWith(QLatin1Char('x')) ? ReadWithOpenpyxl(write(name)) : ReadWithXlrd(write(name));
            QStringList read;
            for (const ReadSheet &sheet : book.sheets)
                read.append(sheet.print);
            EXPECT_EQ(read, expected) << name.toStdString();
        }
    }
}

// Every page's footer names the exam folder and the page, and the run's time when the database knows
// it: read back from the PDF below the page's last row and inside the paper, and from each sheet's
// printed footer in the .xls. A database of an earlier version (no run table) prints no time and says
// nothing; a run table that cannot be read fails the report, saying so before the database's message.
TEST_F(WrittenReport, EveryPageFooterNamesTheFolderThePageAndTheRunTime) {
    struct Case {
        const char *what;
        // Brings the shared database into the state of the case. The cases run one after the other
        // on the same database, so the one that needs no run table has to come first; once a time
        // is stored, the footers carry it.
        std::function<void(ProgramDatabase &)> prepare;
        QString time;
    };
    const Case cases[] = {
        {"a database of an earlier version", [](ProgramDatabase &) {}, QString()},
        {"a stored run time",
         [](ProgramDatabase &database) {
             // The stored time has 7 seconds, but the footer is expected to stop at the minute:
             // 14:25:07 prints as 14:25.
             QString error;
             EXPECT_TRUE(SaveRunTime(database, QDateTime(QDate(2025, 11, 3), QTime(14, 25, 7)), &error))
                 << error.toStdString();
         },
         QStringLiteral("统计时间：2025年11月3日 14:25")},
    };
    ASSERT_FALSE(TableExists(program.database.connection(), kRunInfoTable));
    const QString folderName = QDir(program.folder.path()).dirName();
    // Layout rectangles are in pixels at 96 to the inch and PDF word boxes in points at 72 to the
    // inch, so one pixel is 72 / 96 = 0.75 pt.
    constexpr double kPtPerPx = 0.75;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare(program.database);
        // Messages are cleared before the rebuild, so the empty list expected after it speaks for
        // this build alone.
        dialogs.clear();
        build();
        ASSERT_EQ(document.pages.size(), 5u);
        EXPECT_EQ(dialogs.texts(), QStringList());
        const QString pdf = write(QStringLiteral("报表.pdf"));
        const ReadBook book = ReadWithXlrd(write(QStringLiteral("报表.xls")));
        ASSERT_EQ(book.sheets.size(), 5);
        for (int page = 1; page <= 5; ++page) {
            SCOPED_TRACE(page);
            const QString number = QStringLiteral("第 %1 页 共 5 页").arg(page);
            const QPageLayout &layout = document.pages[size_t(page - 1)].layout;
            const double tableBottom = ContentPxRect(layout).bottom() * kPtPerPx;
            const QRectF paper(QPointF(0, 0), PagePxRect(layout).size() * kPtPerPx);
            // Every word below the table's room is the footer's, in reading order.
            QString footer;
            for (const PdfWord &word : PdfWords(pdf, page)) {
                // A word belongs to the footer if its top is at or below the bottom of the content
                // area, so table text never gets into the joined string, however full the page is.
                if (word.box.top() < tableBottom)
                    continue;
                footer += word.text;
                EXPECT_TRUE(paper.contains(word.box)) << word.text.toStdString();
            }
            // The words are joined without the spaces between them, so the expected text loses its
            // spaces too: "第 2 页 共 5 页" is compared as "第2页共5页". The workbook footer below is
            // compared with its spaces, with &L, &C and &R starting its left, centre and right
            // parts.
            EXPECT_EQ(footer, QString(folderName + number + c.time).remove(QLatin1Char(' ')));
            EXPECT_EQ(book.sheets[page - 1].footer,
                      QStringLiteral("&L%1&C%2&R%3").arg(folderName, number, c.time));
        }
    }

    // Replaces the run table with one that has the right name but no column for a time. The table
    // is found and reading it fails, which must not be treated like a database that has no such
    // table.
    Exec(program.database, QStringLiteral("drop table RunInfo"));
    Exec(program.database, QStringLiteral("create table RunInfo (ID integer)"));
    dialogs.clear();
    ReportTemplate reportTemplate;
    QString error;
    ASSERT_TRUE(ReportTemplate::loadDefault(&reportTemplate, &error));
    PreparedReport damaged;
    // Calls BuildLastRunReport directly, because build() expects the outcome Built. The failure
    // must show exactly one warning, which opens with what could not be read and also contains the
    // name RunInfo.
    EXPECT_EQ(BuildLastRunReport(program.database, dialogs, reportTemplate, {}, &damaged, {{}, {}}),
              ReportOutcome::Failed);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("无法读取统计结果中的统计时间")))
        << dialogs.shown()[0].text.toStdString();
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("RunInfo")))
        << dialogs.shown()[0].text.toStdString();
}

// Excel's codes start with "&" and its footers hold 255 characters: a folder's own "&" is doubled, a
// control character left out, and too long a name is cut, never the page number or the time, never
// between the two "&" of a pair; the same in .xls and .xlsx.
TEST(WorkbookFooter, AmpersandsAreDoubledAndTooLongANameIsCut) {
    PreparedReport document;
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 15, 10, 15));
    document.styles.push_back({QStringLiteral("宋体"), 10, false, true});
    document.pages.push_back({a4, {{QRect(0, 0, 80, 20), QStringLiteral("考号"), 0}}});
    const QString time = QStringLiteral("统计时间：2025年11月3日 14:25");
    struct Case {
        QString folder;
        QString left; // the footer's left part as written
    };
    // What the page number and the time leave the folder's name.
    const qsizetype room = 255 - QStringLiteral("&L&C第 1 页 共 1 页&R").size() - time.size();
    // With room for 217, a name of 300 "&" doubles to 600 and is cut to 216, since the 217th would
    // be half a pair. With an "x" in front, 216 are left for the pairs and all 217 are used. A
    // name without "&" also fills all 217.
    const Case cases[] = {
        {QStringLiteral("语文&数学"), QStringLiteral("语文&&数学")},
        {QStringLiteral("语文") + QChar(0x1B) + QStringLiteral("数学"), QStringLiteral("语文数学")},
        {QString(300, QLatin1Char('&')), QString(room / 2 * 2, QLatin1Char('&'))},
        {QStringLiteral("x") + QString(300, QLatin1Char('&')),
         QStringLiteral("x") + QString((room - 1) / 2 * 2, QLatin1Char('&'))},
        {QString(300, QChar(0x73ED)), QString(room, QChar(0x73ED))},
    };
    ProgramFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.left(12).toStdString());
        // Each case starts from a fresh copy, because AddPageFooters changes the document it is
        // given and the next case must not inherit this one's footer.
        PreparedReport withFooter = document;
        AddPageFooters(&withFooter, {c.folder, QDateTime(QDate(2025, 11, 3), QTime(14, 25))});
        for (const QString &name : {QStringLiteral("报表.xls"), QStringLiteral("报表.xlsx")}) {
            SCOPED_TRACE(name.toStdString());
            QStringList written;
            QString error;
            ASSERT_TRUE(WriteReport(withFooter, folder.file(name), &written, &error)) << error.toStdString();
            const ReadBook book = name.endsWith(QLatin1String("x")) ? ReadWithOpenpyxl(folder.file(name))
                                                                    : ReadWithXlrd(folder.file(name));
            ASSERT_EQ(book.sheets.size(), 1);
            EXPECT_EQ(book.sheets[0].footer, QStringLiteral("&L%1&C第 1 页 共 1 页&R%2").arg(c.left, time));
            EXPECT_LE(book.sheets[0].footer.size(), 255);
        }
    }
}

TEST_F(WrittenReport, PreparedFileKeepsEveryPageAndRefusesOtherFiles) {
    const QString path = write(QStringLiteral("报表.qmr"));
    PreparedReport loaded;
    QString error;
    // The assertions stop the test here if loading fails or the page counts differ, since the loop
    // below indexes both documents with the same page number.
    ASSERT_TRUE(LoadPreparedReport(path, &loaded, &error)) << error.toStdString();
    ASSERT_EQ(loaded.pages.size(), document.pages.size());
    EXPECT_EQ(loaded.styles, document.styles);
    for (size_t page = 0; page < loaded.pages.size(); ++page) {
        EXPECT_EQ(loaded.pages[page].layout, document.pages[page].layout);
        EXPECT_EQ(PageTexts(loaded, int(page)), PageTexts(document, int(page)));
        EXPECT_EQ(loaded.pages[page].items.back().rect, LaidOutPage(document, int(page)).items.back().rect);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One file has the right beginning but lacks its last 10 bytes, the other begins like a PDF.
    // Both must be refused with an error that gives the full path.
    program.folder.write(QStringLiteral("cut.qmr"), file.readAll().chopped(10));
    program.folder.write(QStringLiteral("other.qmr"), "%PDF-1.4");
    for (const QString &name : {QStringLiteral("cut.qmr"), QStringLiteral("other.qmr")}) {
        EXPECT_FALSE(LoadPreparedReport(program.folder.file(name), &loaded, &error));
        EXPECT_TRUE(error.contains(program.folder.file(name)));
    }
}

TEST_F(WrittenReport, UnknownFormatsAndUnwritableFilesAreRefused) {
    QStringList written;
    QString error;
    EXPECT_FALSE(WriteReport(document, program.folder.file(QStringLiteral("报表.doc")), &written, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("doc")));
    // The folders in this path do not exist. The export must not create them; it has to fail and
    // name the path in its error.
    const QString missing = program.folder.file(QStringLiteral("no/such/folder/报表.pdf"));
    EXPECT_FALSE(WriteReport(document, missing, &written, &error));
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    EXPECT_TRUE(written.isEmpty());
}

namespace {

// Stands in for the file of an earlier export. It is far shorter than the size limits used below,
// and any change to it shows in a byte comparison.
constexpr char kOldBytes[] = "the report of the last run";

} // namespace

TEST_F(WrittenReport, AFullDiskKeepsTheOldFileAndSaysWhy) {
    for (const QString &name :
         {QStringLiteral("报表.pdf"), QStringLiteral("报表.html"), QStringLiteral("报表.xls"),
          QStringLiteral("报表.xlsx"), QStringLiteral("报表.qmr")}) {
        const QString path = program.folder.file(name);
        program.folder.write(name, kOldBytes);
        QStringList written;
        QString error;
        {
            // Limits how large a file may grow, which makes a write fail partway as a full disk
            // would, but with the system's message "File too large". The test relies on each of
            // these five formats needing more than 4096 bytes for the report. The inner block ends
            // the limit before the results are checked.
            FileSizeLimit limit(4096);
            EXPECT_FALSE(WriteReport(document, path, &written, &error)) << name.toStdString();
        }
        EXPECT_EQ(error, QStringLiteral("无法写入文件 %1：File too large").arg(path));
        EXPECT_TRUE(written.isEmpty()) << name.toStdString();
        EXPECT_EQ(FileBytes(path), kOldBytes) << name.toStdString();
        EXPECT_EQ(TemporariesIn(program.folder.path()), QStringList()) << name.toStdString();
    }
}

// The pages of an earlier report stay together: when a later page cannot be written, the pages
// already written do not replace theirs. Two nearly blank pages come before a full one, which alone
// does not fit.
TEST(PageFiles, AFullDiskKeepsEveryOldPage) {
    ProgramFolder folder;
    PreparedReport document;
    document.styles.push_back({QStringLiteral("宋体"), 10, false, true});
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    for (int page = 0; page < 3; ++page)
        document.pages.push_back({a4, {{QRect(0, 0, 80, 20), QStringLiteral("第%1页").arg(page + 1), 0}}});
    // Fills the third page with ten texts to a row: i = 25 lands at x = 5 * 70 = 350 and y = 2 *
    // 18 = 36. Multiplying by 7919 makes the printed numbers differ widely, so the page's file
    // comes out much larger than the other two.
    for (int i = 0; i < 600; ++i)
        document.pages[2].items.push_back(
            {QRect(i % 10 * 70, i / 10 * 18, 70, 18), QStringLiteral("考生%1").arg(i * 7919), 0});

    for (const QString &name : {QStringLiteral("页.png"), QStringLiteral("页.svg")}) {
        QStringList written;
        QString error;
        // A first export under another name, without a limit, measures how large the three files
        // become. The larger of the first two sizes then serves as the limit: pages 1 and 2 just
        // fit and page 3 does not, whatever sizes the format gives.
        const QString probe = folder.file(QStringLiteral("probe.") + QFileInfo(name).suffix());
        ASSERT_TRUE(WriteReport(document, probe, &written, &error)) << error.toStdString();
        const qint64 blank = std::max(QFileInfo(written[0]).size(), QFileInfo(written[1]).size());
        ASSERT_GT(QFileInfo(written[2]).size(), blank);

        const QString path = folder.file(name);
        for (int page = 1; page <= 3; ++page)
            folder.write(QFileInfo(PageFileName(path, page, 3)).fileName(), kOldBytes);
        // The trial export filled this list, and it has to be empty for the check after the failed
        // export to mean anything.
        written.clear();
        {
            // The size is converted explicitly because braces do not allow an implicit change from
            // the signed qint64 to the unsigned rlim_t.
            FileSizeLimit limit{rlim_t(blank)};
            // Qt's PNG writer does not free its row buffer when libpng fails a write.
            const LeaksIgnored qtPngFailure;
            EXPECT_FALSE(WriteReport(document, path, &written, &error)) << name.toStdString();
        }
        EXPECT_EQ(error, QStringLiteral("无法写入文件 %1：File too large").arg(PageFileName(path, 3, 3)));
        EXPECT_TRUE(written.isEmpty()) << name.toStdString();
        // Pages 1 and 2 could be written in full, so finding their old bytes shows that no file is
        // replaced until the whole set has been written. The error above names page 3, the one
        // that failed.
        for (int page = 1; page <= 3; ++page)
            EXPECT_EQ(FileBytes(PageFileName(path, page, 3)), kOldBytes) << name.toStdString() << page;
        EXPECT_EQ(TemporariesIn(folder.path()), QStringList()) << name.toStdString();
    }
}

// Shapes reach every writer: the PNG shows a filled bar, a hatched bar (in white over a dark fill, where
// black would not show) and a line where they were put;
// the HTML page carries them as an inline SVG (read back with an XML reader) beneath the cells; the .xls
// report keeps the table's texts and leaves the chart's labels out.
TEST(PageShapes, EveryWriterDrawsThemOrLeavesTheChartOut) {
    PreparedReport document;
    document.styles = {{QStringLiteral("宋体"), 10, false, true}, {QStringLiteral("宋体"), 8, false, false}};
    PreparedPage page{QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 15, 10, 15),
                                  QPageLayout::Millimeter),
                      {{QRect(0, 0, 80, 18), QStringLiteral("班级"), 0},
                       {QRect(200, 100, 60, 14), QStringLiteral("图例全体"), 1, true}}};
    // Positions count from the top left of the content area, in pixels. The numeric argument of a
    // rectangle is its grey level, from 0 for black to 255 for white; the third bar's 40 is dark
    // enough that its hatching has to be white.
    page.shapes = {PreparedShape::makeRectangle(QRectF(100, 200, 40, 100), 0),
                   PreparedShape::makeRectangle(QRectF(200, 200, 40, 100), 255, Hatch::Cross),
                   PreparedShape::makeLine(QLineF(100, 400, 500, 400), 2, true),
                   PreparedShape::makeRectangle(QRectF(300, 200, 40, 100), 40, Hatch::Diagonal)};
    document.pages.push_back(page);

    ProgramFolder folder;
    QStringList written;
    QString error;
    ASSERT_TRUE(WriteReport(document, folder.file(QStringLiteral("图.png")), &written, &error))
        << error.toStdString();
    // value(0) gives an empty name if the list is empty, so a missing file ends in the null-image
    // assertion below and not in an index out of range.
    const QImage image(written.value(0));
    ASSERT_FALSE(image.isNull());
    const QPoint origin = ContentPxRect(page.layout).topLeft().toPoint();
    EXPECT_EQ(qGray(image.pixel(origin + QPoint(120, 250))), 0);   // the black bar
    EXPECT_EQ(qGray(image.pixel(origin + QPoint(120, 320))), 255); // below it
    int dark = 0, light = 0;                                       // the hatched bar: lines and gaps
    // Samples 30 pixels across a bar that runs from x = 200 to 240, keeping 5 or more away from
    // its edges so the outline is not counted. The conditional picks which of the two counters to
    // raise.
    for (int x = 205; x < 235; ++x)
        (qGray(image.pixel(origin + QPoint(x, 250))) < 128 ? dark : light)++;
    EXPECT_GT(dark, 3);
    EXPECT_GT(light, 10);
    int lines = 0, fill = 0; // the dark hatched bar: white lines over its grey
    for (int x = 305; x < 335; ++x)
        (qGray(image.pixel(origin + QPoint(x, 250))) > 128 ? lines : fill)++;
    EXPECT_GT(lines, 3);
    EXPECT_GT(fill, 10);
    int dashes = 0; // along the dashed line: ink and gaps
    for (int x = 110; x < 490; ++x)
        dashes += qGray(image.pixel(origin + QPoint(x, 400))) < 128 ? 1 : 0;
    EXPECT_GT(dashes, 100);
    EXPECT_LT(dashes, 300);

    const QString htmlPath = folder.file(QStringLiteral("图.html"));
    ASSERT_TRUE(WriteReport(document, htmlPath, &written, &error)) << error.toStdString();
    const QString html = QString::fromUtf8(FileBytes(htmlPath));
    const qsizetype svgStart = html.indexOf(QStringLiteral("<svg"));
    const qsizetype svgEnd = html.indexOf(QStringLiteral("</svg>"));
    ASSERT_GE(svgStart, 0);
    EXPECT_LT(svgEnd, html.indexOf(QStringLiteral(">班级</div>"))) << "beneath the cells";
    // Only the part from "<svg" to the end of "</svg>" goes to the XML reader, the 6 being the
    // length of the closing tag. The rest of the page need not be well-formed XML for this to
    // work.
    QXmlStreamReader svg(html.mid(svgStart, svgEnd + 6 - svgStart));
    QStringList elements;
    while (!svg.atEnd()) {
        if (svg.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = svg.attributes();
        // Each element is reduced to a short label: its name, its fill if it has one, a mark if it
        // is dashed and, for a path, its stroke colour. The list then shows the drawing order and
        // the colours without fixing any coordinates.
        QString element = svg.name().toString();
        if (a.hasAttribute(QStringLiteral("fill")))
            element += QLatin1Char(':') + a.value(QStringLiteral("fill")).toString();
        if (a.hasAttribute(QStringLiteral("stroke-dasharray")))
            element += QStringLiteral(":dashed");
        if (element == QStringLiteral("path"))
            element += QLatin1Char(':') + a.value(QStringLiteral("stroke")).toString();
        elements.append(element);
    }
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    // Elements follow the order of the shapes. A bar gives a filled rect, then a path if it is
    // hatched, then an unfilled rect for the outline; the line gives one element. With the svg
    // itself that makes 1 + 2 + 3 + 1 + 3 = 10.
    EXPECT_EQ(elements, QStringList({QStringLiteral("svg"), QStringLiteral("rect:rgb(0,0,0)"),
                                     QStringLiteral("rect:none"), QStringLiteral("rect:rgb(255,255,255)"),
                                     QStringLiteral("path:rgb(0,0,0)"), QStringLiteral("rect:none"),
                                     QStringLiteral("line:dashed"), QStringLiteral("rect:rgb(40,40,40)"),
                                     QStringLiteral("path:rgb(255,255,255)"), QStringLiteral("rect:none")}));

    const QString xls = folder.file(QStringLiteral("图.xls"));
    ASSERT_TRUE(WriteReport(document, xls, &written, &error)) << error.toStdString();
    const ReadBook book = ReadWithXlrd(xls);
    ASSERT_EQ(book.sheets.size(), 1);
    // The whole sheet must come down to this one cell, so the label "图例全体", whose item carries the
    // extra true, may not turn up anywhere in it.
    EXPECT_TRUE(SameCells(Normalized(book.sheets[0].rows), {{QStringLiteral("班级")}}));
}

namespace {

// Returns the line of the help text that begins with the given words, up to its line break. If the
// words are not found, the words alone come back, so the comparison fails and shows which line is
// missing.
QString HelpLine(const QString &help, const QString &start) {
    return start + help.section(start, 1).section(QLatin1Char('\n'), 0, 0);
}

} // namespace

// The texts a teacher has always read, now made from the registry of report file types, stay as they were.
TEST(ReportFileTypes, TheTextsMadeFromTheRegistryReadAsBefore) {
    // The expected texts are written out in full and not put together from the registry, so a
    // change to the registry that alters the wording shows up here. A new file type means updating
    // these literals on purpose. The usage of slips differs from that of report in not listing
    // .xlsx.
    EXPECT_EQ(
        ReportFileFilter(),
        QStringLiteral("PDF 文件|*.pdf|PNG 图片（每页一个文件）|*.png|JPEG 图片（每页一个文件）|*.jpg;*.jpeg|"
                       "BMP 图片（每页一个文件）|*.bmp|SVG 图形（每页一个文件）|*.svg|HTML 网页|*.html;*.htm|"
                       "Excel 工作簿|*.xls|Excel 工作簿|*.xlsx"));
    EXPECT_EQ(ReportTypeRefusal(QStringLiteral("doc")),
              QStringLiteral(
                  "不支持的文件类型 \"doc\"：请用 .pdf、.html、.png、.jpg、.bmp、.svg、.xls、.xlsx 或 .qmr"));
    const ProgramRun help = RunQuillmark({QStringLiteral("--help")});
    EXPECT_EQ(HelpLine(help.out, QStringLiteral("quillmark report")),
              QStringLiteral(
                  "quillmark report [--folder DIR]  write the reports of the last run to a .pdf .html .png "
                  ".svg or .xls file"));
    EXPECT_EQ(
        HelpLine(help.out, QStringLiteral("quillmark slips")),
        QStringLiteral("quillmark slips [--folder DIR]  write a result slip for every card of the last run "
                       "to a .pdf .html .png .svg or .xls file"));
    EXPECT_EQ(RunQuillmark({QStringLiteral("report"), QStringLiteral("--help")}).out,
              QStringLiteral("用法: quillmark report [--folder DIR] [--only NAME[,NAME...]] "
                             "--to FILE.pdf|.html|.png|.jpg|.bmp|.svg|.xls|.xlsx|.qmr\n"));
    EXPECT_EQ(RunQuillmark({QStringLiteral("slips"), QStringLiteral("--help")}).out,
              QStringLiteral("用法: quillmark slips [--folder DIR] [--class NAME] "
                             "--to FILE.pdf|.html|.png|.jpg|.bmp|.svg|.xls|.qmr\n"));
}

// Every type the registry lists is written, in any letter case, as the files ReportFileNames names; the
// export dialog offers each of its suffixes (but the type with a dialog of its own), and the usage and
// the refusal of other names name it.
TEST_F(WrittenReport, EveryRegisteredTypeIsWrittenAndNamedInEveryPlace) {
    const QList<QStringList> offered = FilterSuffixes(ReportFileFilter());
    QStringList offeredSuffixes;
    for (const QStringList &suffixes : offered)
        offeredSuffixes += suffixes;
    const QStringList usage = NamedSuffixes(ReportFileUsage());
    const QStringList refused = NamedSuffixes(ReportTypeRefusal(QStringLiteral("doc")));
    QStringList named;
    // Taken by reference because the address of the entry is compared further down:
    // ReportFileTypeOf must return a pointer into the same registry, which a copy would never
    // equal.
    for (const ReportFileType &type : ReportFileTypes()) {
        named.append(type.suffixes.first());
        // An empty caption marks the type that the export dialog does not offer. For the others
        // the dialog must hold exactly the type's own group of suffixes, such as jpg and jpeg
        // together.
        EXPECT_EQ(!type.caption.isEmpty(), offered.contains(type.suffixes))
            << type.suffixes.first().toStdString();
        for (const QString &suffix : type.suffixes) {
            SCOPED_TRACE(suffix.toStdString());
            EXPECT_EQ(offeredSuffixes.contains(suffix), !type.caption.isEmpty());
            ProgramFolder folder;
            // The suffix is put in upper case, as in "报表.PDF", to show that case does not matter.
            // A new folder for each suffix keeps files of an earlier round from being taken for
            // this one's.
            const QString path = folder.file(QStringLiteral("报表.") + suffix.toUpper());
            EXPECT_EQ(ReportFileTypeOf(path), &type);
            EXPECT_EQ(WritesFilePerPage(path), type.filePerPage);
            QStringList written;
            QString error;
            ASSERT_TRUE(WriteReport(document, path, &written, &error)) << error.toStdString();
            EXPECT_EQ(written, ReportFileNames(path, int(document.pages.size())));
            // The fixture's report has five pages, so more than one file is written exactly when
            // the type makes a file for each page.
            EXPECT_EQ(written.size() > 1, type.filePerPage);
            for (const QString &file : std::as_const(written))
                EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
        }
    }
    // Usage and refusal name each type once, by its first suffix and in the registry's order; jpeg
    // and htm are therefore accepted but not listed.
    EXPECT_EQ(usage, named);
    EXPECT_EQ(refused, named);
    // The short summary names only five types, and each of them must be one that the export dialog
    // offers.
    EXPECT_EQ(NamedSuffixes(ReportFileSummary()).size(), 5);
    for (const QString &suffix : NamedSuffixes(ReportFileSummary()))
        EXPECT_TRUE(offered.contains(ReportFileTypeOf(QStringLiteral("r.") + suffix)->suffixes))
            << suffix.toStdString();
}

// A name of any other type is refused with the registry's refusal, and nothing is written.
TEST_F(WrittenReport, OtherTypesAreRefusedWithTheRegistrysText) {
    // The names cover an unknown suffix, none at all, a known one followed by another, and one
    // that merely begins like qmr. Only the part after the last dot counts, so "报表.pdf.bak" is
    // refused as bak, and "QMRX" appears in the refusal in lower case.
    for (const QString &name : {QStringLiteral("报表.doc"), QStringLiteral("报表"),
                                QStringLiteral("报表.pdf.bak"), QStringLiteral("报表.QMRX")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = program.folder.file(name);
        EXPECT_EQ(ReportFileTypeOf(path), nullptr);
        QStringList written;
        QString error;
        EXPECT_FALSE(WriteReport(document, path, &written, &error));
        EXPECT_EQ(error, ReportTypeRefusal(QFileInfo(name).suffix().toLower()));
        EXPECT_TRUE(written.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}
