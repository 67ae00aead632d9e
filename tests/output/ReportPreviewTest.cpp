/*
 * Drives the report preview through its actions, keys and dialogs and checks what reaches the
 * screen, the files and the printer. RecordingDialogs takes the place of file dialogs and message
 * boxes: a test queues answers, triggers an action, then reads back the boxes and requests. Qt's
 * own print and page setup dialogs block, so a WhenModal handler is set before the action that
 * opens them. Written files are read back with poppler's tools, PIL or patterns, and FileSizeLimit
 * makes writes fail. Document gives a four-page report of real tables, SmallPages light pages for
 * tests where their number matters.
 */
#include "output/widgets/ReportPreview.h"

#include "common/FileFilter.h"
#include "output/PreparedReportFile.h"
#include "output/ReportLayout.h"
#include "output/ReportRun.h"
#include "output/ReportTemplate.h"
#include "output/ReportWriters.h"

#include "FileSizeLimit.h"
#include "ModalDialogs.h"
#include "RecordingDialogs.h"
#include "ReportFixtures.h"
#include "RunProgram.h"

#include "LaidOutPages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

namespace {

// 60 score rows (two pages), 3 questions.
PreparedReport Document() {
    // The 60 scores split into 52 and 8 rows; with one rate page and one wrong-answer page that
    // makes four pages, the third one landscape. The tests below rely on these positions.
    ReportTemplate reportTemplate;
    QString error;
    EXPECT_TRUE(ReportTemplate::loadDefault(&reportTemplate, &error));
    QList<QVariantList> scores, questions, wrong;
    // Padding to two digits gives K01 to K60, so a search for K5 meets K50 to K59 but not K05.
    for (int i = 1; i <= 60; ++i)
        scores.append({QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("名"), 80.0, i});
    for (int q = 1; q <= 3; ++q) {
        questions.append({q, QStringLiteral("A"), 50.0});
        wrong.append({q, q});
    }
    const ReportData data = {
        {kScoreReportLink,
         {{QStringLiteral("考号"), QStringLiteral("姓名"), QStringLiteral("成绩"), QStringLiteral("名次")},
          {false, false, true, true},
          scores}},
        {kRateReportLink,
         {{QStringLiteral("题号"), QStringLiteral("答案"), QStringLiteral("正答率")},
          {true, false, true},
          questions}},
        {kWrongReportLink, {{QStringLiteral("题号"), QStringLiteral("错答人数")}, {true, true}, wrong}}};
    PreparedReport document;
    // The report is returned without passing through LaidOutDocument, so the preview itself has to
    // get the pages laid out when it shows, writes or prints them.
    EXPECT_TRUE(PrepareReport(reportTemplate, data, {}, &document, &error));
    return document;
}

// `count` pages of one short text each ("第1页", ...), so that each adds little to a printed file.
PreparedReport SmallPages(int count) {
    // LaidOutDocument comes first because the front page needs its items before it can be cut down
    // to one. The copy keeps the real page layout and the document's styles.
    PreparedReport document = LaidOutDocument(Document());
    PreparedPage page = document.pages.front();
    page.items.resize(1);
    // The pages start as identical copies; the loop then gives page i the text i + 1, so a printed
    // page can be told by its number.
    document.pages.assign(size_t(count), page);
    for (int i = 0; i < count; ++i)
        document.pages[size_t(i)].items.front().text = QStringLiteral("第%1页").arg(i + 1);
    return document;
}

// Actions are found by object name. ASSERT_NE leaves just this helper, so a missing action marks
// the test as failed and the caller goes on.
void Trigger(ReportPreview &preview, const char *action) {
    QAction *found = preview.findChild<QAction *>(QLatin1String(action));
    ASSERT_NE(found, nullptr) << action;
    found->trigger();
}

} // namespace

TEST(ReportPreview, NavigatesAndFindsTheNextMatchAcrossPages) {
    RecordingDialogs dialogs;
    ReportPreview preview(Document(), dialogs);
    preview.show();
    ASSERT_EQ(preview.document().pages.size(), 4u);

    Trigger(preview, "NextPage");
    EXPECT_EQ(preview.currentPage(), 1);
    Trigger(preview, "LastPage");
    EXPECT_EQ(preview.currentPage(), 3);
    // On the last page there is nowhere to go, so the action must leave the page as it is.
    Trigger(preview, "NextPage");
    EXPECT_EQ(preview.currentPage(), 3);
    Trigger(preview, "FirstPage");
    EXPECT_EQ(preview.currentPage(), 0);

    // "K5" is in K50 ... K59: K50, K51, K52 on page 1, the rest on page 2.
    const auto found = [&] {
        // The highlighted index refers to the page shown, so both are read anew after a search;
        // at() throws for an index outside the page.
        const PreparedItem &item = preview.shownPage().items.at(size_t(preview.highlightedItem()));
        return item.text;
    };
    // The search ignores case. Page 1 ends with row 52, so the first three matches are there and
    // the fourth search moves on to page 2 for K53.
    ASSERT_TRUE(preview.findNext(QStringLiteral("k5")));
    EXPECT_EQ(preview.currentPage(), 0);
    EXPECT_EQ(found(), QStringLiteral("K50"));
    ASSERT_TRUE(preview.findNext(QStringLiteral("k5")));
    EXPECT_EQ(found(), QStringLiteral("K51"));
    preview.findNext(QStringLiteral("k5"));
    ASSERT_TRUE(preview.findNext(QStringLiteral("k5")));
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(found(), QStringLiteral("K53"));
    // After the last match the search starts again at the front.
    for (int i = 0; i < 6; ++i)
        preview.findNext(QStringLiteral("k5"));
    // Six searches on from K53 reach K59. The rate and wrong-answer pages hold no match, so the
    // next search goes round to K50.
    EXPECT_EQ(found(), QStringLiteral("K59"));
    ASSERT_TRUE(preview.findNext(QStringLiteral("k5")));
    EXPECT_EQ(found(), QStringLiteral("K50"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // A search without a match tells so in a box, while the successful ones, the one that wrapped
    // included, showed none.
    EXPECT_FALSE(preview.findNext(QStringLiteral("不存在")));
    EXPECT_EQ(dialogs.texts(), QStringList({QStringLiteral("没有找到 \"不存在\"。")}));
}

TEST(ReportPreview, ZoomsToPercentagesWidthAndWholePage) {
    RecordingDialogs dialogs;
    ReportPreview preview(Document(), dialogs);
    // The fitting modes depend on the window, so its size is fixed and it is shown before a zoom
    // is read.
    preview.resize(800, 600);
    preview.show();
    preview.setZoomText(QStringLiteral("150%"));
    EXPECT_DOUBLE_EQ(preview.zoom(), 1.5);
    // The paper's size in px at 100 %; multiplied by a zoom it gives the size on the screen.
    const QRectF paper = PagePxRect(preview.document().pages[0].layout);
    preview.setZoomText(QStringLiteral("整页"));
    const double whole = preview.zoom();
    preview.setZoomText(QStringLiteral("适合页宽"));
    const double width = preview.zoom();
    EXPECT_LT(whole, width);
    EXPECT_LT(paper.width() * width, 800);
    // Fitting the width has to use more than 700 of the 800 px, yet stay below 800. The whole page
    // is bound by the 600 px height instead, which gives the smaller zoom.
    EXPECT_GT(paper.width() * width, 700);
    EXPECT_LT(paper.height() * whole, 600);
}

TEST(ReportPreview, SavesOpensAndExportsThroughTheFileDialogs) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    ReportPreview preview(Document(), dialogs);
    const QString saved = folder.file(QStringLiteral("保存.qmr"));
    // The answer is queued for the next file dialog, so it has to be given before the action that
    // opens the dialog.
    dialogs.answerFile(saved);
    Trigger(preview, "Save");
    ASSERT_TRUE(QFile::exists(saved));

    // A one-page report is written without the preview, so that opening it shows in the page
    // count, which falls from four to one.
    PreparedReport other = Document();
    other.pages.resize(1);
    QString error;
    ASSERT_TRUE(SavePreparedReport(other, folder.file(QStringLiteral("一页.qmr")), &error));
    dialogs.answerFile(folder.file(QStringLiteral("一页.qmr")));
    Trigger(preview, "Open");
    EXPECT_EQ(preview.document().pages.size(), 1u);

    dialogs.answerFile(folder.file(QStringLiteral("导出.html")));
    Trigger(preview, "Export");
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("导出.html"))));
    // An empty answer stands for a cancelled dialog. It adds neither a busy change nor a box, as
    // the two lists below confirm.
    dialogs.answerFile(QString());
    Trigger(preview, "Export");
    // Busy while saving and while exporting (each lays out every page), and only then.
    EXPECT_EQ(dialogs.busyChanges(), QList<bool>({true, false, true, false}));
    // Each file written is told with its folder, which the window offers to open.
    const QString where = QDir::toNativeSeparators(QDir::cleanPath(folder.path()));
    // The boxes come in the order of the two writes, and opening a report adds none.
    EXPECT_EQ(dialogs.texts(),
              QStringList({QStringLiteral("保存完毕，已写入文件夹 %1：\n\n保存.qmr").arg(where),
                           QStringLiteral("导出完毕，已写入文件夹 %1：\n\n导出.html").arg(where)}));
    for (const RecordingDialogs::Shown &shown : dialogs.shown())
        EXPECT_EQ(shown.folder, QDir::cleanPath(folder.path()));
}

// The page files of an export are told too, the long list shortened to its first and last page.
TEST(ReportPreview, AnExportOfPageFilesTellsTheFilesWritten) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    // Thirteen pages need two digits, so the files are numbered from 01 to 13 and the box has
    // enough of them to shorten.
    ReportPreview preview(SmallPages(13), dialogs);
    dialogs.answerFile(folder.file(QStringLiteral("页.png")));
    Trigger(preview, "Export");
    EXPECT_EQ(dialogs.texts(),
              QStringList(QStringLiteral("导出完毕，已写入文件夹 %1：\n\n页_01.png\n…\n页_13.png\n"
                                         "（共 13 个文件）")
                              .arg(QDir::toNativeSeparators(QDir::cleanPath(folder.path())))));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("页_13.png"))));
}

// Save, export and print to file never replace the exam's own files: a link to one is refused, naming
// it, and the save dialog asks again; the file keeps its bytes and the link stays.
TEST(ReportPreview, TheExamsOwnFilesAreRefusedAndTheDialogAsksAgain) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    // The links made below point to this file, so writing through one of them would change its
    // bytes.
    folder.write(QStringLiteral("DB.mdb"), "the results");
    ProtectedFiles files;
    files.addFile(folder.file(QStringLiteral("DB.mdb")), QStringLiteral("本程序的数据库文件"));
    ReportPreview preview(SmallPages(3), dialogs);
    preview.setProtectedFiles(files);
    // Makes a link to DB.mdb under the given name and returns its path, so the links used in the
    // table exist as soon as the table is built.
    const auto link = [&](const QString &name) {
        EXPECT_TRUE(QFile::link(folder.file(QStringLiteral("DB.mdb")), folder.file(name)));
        return folder.file(name);
    };
    // The cases reach the protected file in different ways: by a link chosen directly, by a page
    // file whose name the export derives from the chosen one, and by the same name in other letter
    // case.
    const struct {
        const char *action;
        QString refused; // answered first
        QString shown;   // the name the refusal gives
        QString taken;   // answered next
    } cases[] = {
        {"Export", link(QStringLiteral("r.pdf")), QStringLiteral("r.pdf"),
         folder.file(QStringLiteral("好.pdf"))},
        {"Export", folder.file(QStringLiteral("p.png")), QStringLiteral("p_02.png"),
         folder.file(QStringLiteral("好.svg"))},
        {"Save", link(QStringLiteral("r.qmr")), QStringLiteral("r.qmr"),
         folder.file(QStringLiteral("好.qmr"))},
        {"Save", folder.file(QStringLiteral("db.MDB")), QStringLiteral("db.MDB"),
         folder.file(QStringLiteral("又.qmr"))},
    };
    // p.png itself is no link. An export of three pages derives p_02.png from it, so the derived
    // names have to be checked before the first page is written.
    link(QStringLiteral("p_02.png"));
    for (const auto &c : cases) {
        dialogs.clear();
        // Two answers are queued because a refusal opens the dialog again, and the second answer
        // is then accepted.
        dialogs.answerFile(c.refused);
        dialogs.answerFile(c.taken);
        Trigger(preview, c.action);
        ASSERT_EQ(dialogs.shown().size(), 2) << c.action;
        // The refusal names the file that is in the way, not the one chosen: for p.png it speaks
        // of p_02.png.
        EXPECT_EQ(dialogs.shown()[0].text, files.refusal(folder.file(c.shown))) << c.action;
        EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("“%1”是").arg(c.shown)));
        // The SVG export puts page numbers into its file names, so the box holds the base name 好
        // but not 好.svg as such.
        EXPECT_TRUE(dialogs.shown()[1].text.contains(QFileInfo(c.taken).completeBaseName())) << c.action;
    }

    // A printer's output file gets the same check, but there is no dialog to ask again: printTo
    // shows the refusal as an error and gives false.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.file(QStringLiteral("r.pdf")));
    dialogs.clear();
    EXPECT_FALSE(preview.printTo(printer, 0, 2));
    EXPECT_EQ(dialogs.texts(), QStringList(files.refusal(folder.file(QStringLiteral("r.pdf")))));
    EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Error);

    // Unchanged bytes show that nothing was written through the links; the links still being links
    // shows that no new file took their place.
    EXPECT_EQ(FileBytes(folder.file(QStringLiteral("DB.mdb"))), "the results");
    for (const QString &name : {QStringLiteral("r.pdf"), QStringLiteral("p_02.png"), QStringLiteral("r.qmr")})
        EXPECT_TRUE(QFileInfo(folder.file(name)).isSymLink()) << name.toStdString();
    // The refused export left no first page behind. db.MDB is a name of its own where the file
    // system tells case apart, and there it must not have been created.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("p_01.png"))));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("db.MDB"))));
    EXPECT_EQ(TemporariesIn(folder.path()), QStringList());
}

// Printing to a file goes through a temporary: a printer that fails keeps the earlier file whole and
// names the file, not the temporary; one that completes replaces it and tells where it went.
TEST(ReportPreview, PrintingToAFileReplacesItOnlyWhenEveryPageIsIn) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    // With 300 pages the print grows past the 1024 bytes allowed below, so the failure comes while
    // it is being written.
    ReportPreview preview(SmallPages(300), dialogs);
    const QString file = folder.file(QStringLiteral("打印.pdf"));
    folder.write(QStringLiteral("打印.pdf"), "the print of yesterday");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // The limit lasts as long as this object, so the block ends before the file and the folder
        // are looked at.
        FileSizeLimit limit(1024);
        EXPECT_FALSE(preview.printTo(printer, 0, 299));
        // The print goes to a temporary, so the printer's file name has to be the caller's again
        // afterwards, even when the print failed.
        EXPECT_EQ(printer.outputFileName(), file);
    }
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("打印没有完成：打印机 %1 出错，报表没有全部打印出来。"
                                                      "请检查打印机，关闭预览后再重新打印。")
                                           .arg(file));
    EXPECT_EQ(FileBytes(file), "the print of yesterday");
    EXPECT_EQ(TemporariesIn(folder.path()), QStringList());

    dialogs.clear();
    // A new printer is used because the first one has failed. Page numbers count from 0 and
    // include both ends, so 1 to 3 prints three pages.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    EXPECT_TRUE(preview.printTo(printer, 1, 3));
    EXPECT_EQ(dialogs.texts(),
              QStringList(QStringLiteral("打印完毕，已写入文件夹 %1：\n\n打印.pdf")
                              .arg(QDir::toNativeSeparators(QDir::cleanPath(folder.path())))));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    EXPECT_EQ(TemporariesIn(folder.path()), QStringList());
}

TEST(ReportPreview, AFullDiskShowsWhyAndKeepsTheOldFile) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    ReportPreview preview(Document(), dialogs);
    const QByteArray previous = "the report of the last run";
    for (const auto &[action, name] :
         {std::pair{"Save", QStringLiteral("保存.qmr")}, std::pair{"Export", QStringLiteral("导出.pdf")}}) {
        // An earlier file is put in place first, so that the failed write has something to lose.
        folder.write(name, previous);
        dialogs.clear();
        dialogs.answerFile(folder.file(name));
        {
            // Writes past 4096 bytes fail with the system's text File too large, which takes the
            // part of a full disk. The limit ends with the block, before the next round writes its
            // earlier file.
            FileSizeLimit limit(4096);
            Trigger(preview, action);
        }
        // Exactly one box is expected: the message of success must not follow the error.
        ASSERT_EQ(dialogs.shown().size(), 1) << action;
        EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Error) << action;
        EXPECT_EQ(dialogs.shown()[0].text,
                  QStringLiteral("无法写入文件 %1：File too large").arg(folder.file(name)));
        QFile file(folder.file(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), previous) << action;
    }
    EXPECT_EQ(TemporariesIn(folder.path()), QStringList());
}

// A printer that fails on the way is named in one error box; one that works takes every page asked for.
TEST(ReportPreview, APrinterThatFailsOnTheWayIsNamed) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    ReportPreview preview(SmallPages(300), dialogs);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);

    const QString failing = folder.file(QStringLiteral("满.pdf"));
    printer.setOutputFileName(failing);
    {
        // The printer takes the first pages into its buffer and fails when it writes them out.
        FileSizeLimit limit(1024);
        // The range covers the whole report, 0 to 299, so the output outgrows the limit before the
        // last page.
        EXPECT_FALSE(preview.printPages(printer, 0, 299));
    }
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("打印没有完成：打印机 %1 出错，报表没有全部打印出来。"
                                                      "请检查打印机，关闭预览后再重新打印。")
                                           .arg(failing));
    // The failed print must leave the report in the preview complete, since the next print takes
    // its pages from it.
    EXPECT_EQ(preview.document().pages.size(), 300u);

    // A printer that failed once gives empty files (see printPages): the next print has a new one.
    dialogs.clear();
    QPrinter next(QPrinter::HighResolution);
    next.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = folder.file(QStringLiteral("打印.pdf"));
    next.setOutputFileName(printed);
    // printPages shows a box when it fails but is silent when it succeeds; the box that tells
    // where the file went belongs to printTo.
    EXPECT_TRUE(preview.printPages(next, 1, 3));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    const QString info = RunTool(QStringLiteral("pdfinfo"), {printed});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    // Spaces are removed because text read back from a PDF can have them between the characters of
    // 第2页.
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {printed, QStringLiteral("-")}).remove(QLatin1Char(' '));
    // Counted from 0, pages 1 to 3 carry the texts 2 to 4. The text of the first page must be
    // missing, which shows that the range was kept.
    for (const QString &page : {QStringLiteral("第2页"), QStringLiteral("第3页"), QStringLiteral("第4页")})
        EXPECT_TRUE(text.contains(page)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("第1页"))) << text.toStdString();
}

// What the preview hands to the file dialogs: its file types, and a name in the exam folder.
TEST(ReportPreview, TheFileDialogsOfferTheirFileTypes) {
    RecordingDialogs dialogs;
    ReportPreview preview(Document(), dialogs);
    // The dialogs below are cancelled, so nothing is written here and the folder need not exist.
    preview.setFolder(QStringLiteral("/考试/期中"));
    for (const char *action : {"Save", "Open", "Export"}) {
        dialogs.answerFile(QString());
        Trigger(preview, action);
    }
    // A dialog leaves three strings: its title, its file types and the suggested path. Save has 0
    // to 2, Open 3 to 5 and Export 6 to 8.
    const QStringList requests = dialogs.fileRequests();
    ASSERT_EQ(requests.size(), 9);
    EXPECT_EQ(requests[0], QStringLiteral("保存报表"));
    EXPECT_EQ(QtFileFilter(requests[1]), QStringLiteral("报表文件 (*.qmr)"));
    EXPECT_EQ(requests[2], QStringLiteral("/考试/期中/报表.qmr"));
    EXPECT_EQ(requests[3], QStringLiteral("打开报表"));
    EXPECT_EQ(QtFileFilter(requests[4]), QStringLiteral("报表文件 (*.qmr)"));
    EXPECT_EQ(requests[6], QStringLiteral("导出报表"));
    // The types are compared in order. PDF comes first, which agrees with the suffix of the name
    // suggested below.
    EXPECT_EQ(
        QtFileFilter(requests[7]).split(QStringLiteral(";;")),
        QStringList({QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("PNG 图片（每页一个文件） (*.png)"),
                     QStringLiteral("JPEG 图片（每页一个文件） (*.jpg *.jpeg)"),
                     QStringLiteral("BMP 图片（每页一个文件） (*.bmp)"),
                     QStringLiteral("SVG 图形（每页一个文件） (*.svg)"),
                     QStringLiteral("HTML 网页 (*.html *.htm)"), QStringLiteral("Excel 工作簿 (*.xls)"),
                     QStringLiteral("Excel 工作簿 (*.xlsx)")}));
    EXPECT_EQ(requests[8], QStringLiteral("/考试/期中/报表.pdf"));
    // Every type the export offers is one its writers know.
    for (const QStringList &suffixes : FilterSuffixes(requests[7])) {
        // A real file is written with the first suffix of each type, so a type added to the list
        // without a writer for it fails here.
        ASSERT_FALSE(suffixes.isEmpty());
        ProgramFolder folder;
        QStringList written;
        QString error;
        EXPECT_TRUE(WriteReport(SmallPages(1), folder.file(QStringLiteral("报表.") + suffixes.first()),
                                &written, &error))
            << error.toStdString();
    }
}

TEST(ReportPreview, KeysTurnPagesZoomFindSaveAndClose) {
    RecordingDialogs dialogs;
    ReportPreview preview(Document(), dialogs);
    preview.show();
    // Keyboard shortcuts work in the active window, so the test waits for that before it presses a
    // key.
    QApplication::setActiveWindow(&preview);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    const auto press = [&](QKeyCombination key) {
        QTest::keyClick(&preview, key.key(), key.keyboardModifiers());
    };

    press(Qt::Key_PageDown);
    EXPECT_EQ(preview.currentPage(), 1);
    press(Qt::Key_End);
    EXPECT_EQ(preview.currentPage(), 3);
    press(Qt::Key_PageUp);
    EXPECT_EQ(preview.currentPage(), 2);

    preview.setZoomText(QStringLiteral("100%"));
    // The zoom moves in steps of a quarter: up from 1 to 1.25, then down twice through 1 to 0.75.
    press(Qt::CTRL | Qt::Key_Equal);
    EXPECT_DOUBLE_EQ(preview.zoom(), 1.25);
    press(Qt::CTRL | Qt::Key_Minus);
    press(Qt::CTRL | Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(preview.zoom(), 0.75);

    // Ctrl+F goes to the find field, where Home and End edit the text and turn no page.
    press(Qt::CTRL | Qt::Key_F);
    auto *find = preview.findChild<QLineEdit *>(QStringLiteral("FindEdit"));
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->hasFocus());
    QTest::keyClicks(find, QStringLiteral("K5"));
    // Home must move the cursor to the front of the text while the preview stays on its third
    // page, index 2.
    QTest::keyClick(find, Qt::Key_Home);
    EXPECT_EQ(find->cursorPosition(), 0);
    EXPECT_EQ(preview.currentPage(), 2);
    // The third and fourth pages hold no K5, so the search goes round and finds K50 on the first
    // page.
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(preview.currentPage(), 0);
    press(Qt::Key_Home);
    // Once the field has lost the focus the keys turn pages again. The preview already shows the
    // first page, so End has to move away before Home can show that it works.
    find->clearFocus();
    preview.setFocus();
    press(Qt::Key_End);
    press(Qt::Key_Home);
    EXPECT_EQ(preview.currentPage(), 0);

    dialogs.answerFile(QString());
    press(Qt::CTRL | Qt::Key_S);
    // value(0) gives an empty text when no dialog was asked for, so a dead shortcut fails the
    // comparison instead of the access.
    EXPECT_EQ(dialogs.fileRequests().value(0), QStringLiteral("保存报表"));

    bool printDialog = false;
    // The print dialog blocks inside the key press, so its handler has to be set first. It rejects
    // whatever dialog comes up, because the key press returns only after the dialog has closed.
    WhenModal([&](QWidget *modal) {
        printDialog = qobject_cast<QPrintDialog *>(modal) != nullptr;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        return true;
    });
    press(Qt::CTRL | Qt::Key_P);
    EXPECT_TRUE(printDialog);

    // Escape comes last because it closes the preview.
    press(Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// Paper and margins chosen in the page setup are what the printer gets, each page in its own
// orientation; the setup offers no orientation.
TEST(ReportPreview, ThePageSetupsPaperAndMarginsReachThePrinter) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    ReportPreview preview(Document(), dialogs);
    // Each print has a printer of its own, so the paper and margins of the second one come from
    // the preview and not from a setting left over in the printer.
    const auto printed = [&](const QString &name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.file(name));
        EXPECT_TRUE(preview.printPages(printer, 0, 3));
        return folder.file(name);
    };
    // The top of the first text on page 1, in points.
    const auto firstTextTop = [](const QString &pdf) {
        // With -bbox pdftotext lists the words with their boxes; yMin of the first word is its
        // distance from the top of the paper.
        const QString boxes = RunTool(QStringLiteral("pdftotext"),
                                      {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                       QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
        const QRegularExpressionMatch word =
            QRegularExpression(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"")).match(boxes);
        EXPECT_TRUE(word.hasMatch()) << boxes.toStdString();
        return word.captured(1).toDouble();
    };
    const auto pageSizes = [](const QString &pdf) {
        // With -f and -l pdfinfo prints one size line per page. The pattern cuts off decimals, so
        // the sizes compare as whole points.
        const QString info =
            RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                QStringLiteral("-l"), QStringLiteral("4"), pdf});
        QStringList sizes;
        for (const QRegularExpressionMatch &match :
             QRegularExpression(QStringLiteral("Page +\\d+ size: +(\\d+)[.0-9]* x (\\d+)")).globalMatch(info))
            sizes.append(match.captured(1) + QLatin1Char('x') + match.captured(2));
        return sizes;
    };
    const QString before = printed(QStringLiteral("A4.pdf"));
    // A4 is 595 x 842 points: the score pages upright, the rate page across.
    const QStringList a4 = pageSizes(before);
    EXPECT_EQ(a4, QStringList({QStringLiteral("595x842"), QStringLiteral("595x842"),
                               QStringLiteral("842x595"), QStringLiteral("595x842")}));

    // Starts as true, so the check after the action fails if the page setup dialog did not come
    // up.
    bool orientationOffered = true;
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QPageSetupDialog *>(modal);
        if (!dialog)
            return false;
        // The fields are found by the object names in Qt's own dialog. If one is missing the test
        // fails, but the null check lets the handler go on to close the dialog.
        auto *units = dialog->findChild<QComboBox *>(QStringLiteral("unitCombo"));
        auto *paper = dialog->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
        auto *top = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("topMargin"));
        auto *portrait = dialog->findChild<QAbstractButton *>(QStringLiteral("portrait"));
        EXPECT_TRUE(units && paper && top && portrait);
        if (units && paper && top && portrait) {
            // isVisibleTo tells whether the button is hidden within the dialog, whether or not the
            // dialog itself is on the screen yet.
            orientationOffered = portrait->isVisibleTo(dialog);
            // The unit is set before the margin, because the 50 entered below is read in the unit
            // then chosen.
            units->setCurrentIndex(units->findData(QVariant::fromValue(QPageLayout::Millimeter)));
            const int a3 = paper->findText(QStringLiteral("A3"), Qt::MatchStartsWith);
            EXPECT_GE(a3, 0);
            paper->setCurrentIndex(a3);
            top->setValue(50);
        }
        // This stands outside the null check: the dialog has to close in either case, or Trigger
        // would not return.
        dialog->accept();
        return true;
    });
    Trigger(preview, "PageSetup");
    EXPECT_FALSE(orientationOffered);

    const QString after = printed(QStringLiteral("A3.pdf"));
    const QStringList a3 = pageSizes(after);
    // A3 is 842 x 1191 points; each page keeps its orientation.
    EXPECT_EQ(a3, QStringList({QStringLiteral("842x1191"), QStringLiteral("842x1191"),
                               QStringLiteral("1191x842"), QStringLiteral("842x1191")}));
    // 50 mm is 141.7 points; the text starts no nearer the top than that.
    EXPECT_LT(firstTextTop(before), 141.7);
    // The first print had its text above this line, so the new place of the text comes from the
    // margin and not from the template.
    EXPECT_GE(firstTextTop(after), 141.7);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// With a 40 mm left margin from the page setup, the preview, the print to a PDF file, the exports and the
// saved report lay every page out alike: the score table's first cell starts at the same place (read back by
// poppler from the PDFs, by PIL from the picture, from the SVG's frames and the HTML's styles), right of the
// margin, and nothing lies past the right margin on any page.
TEST(ReportPreview, ThePreviewThePrintAndTheExportsLayOutWithThePageSetup) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    ReportPreview preview(Document(), dialogs);
    const int pages = int(preview.document().pages.size());
    // Sets the left margin and leaves the paper and the other margins alone. 40 mm is 113.4 pt, or
    // 151.2 px at 96 dpi, and the files below are measured against these numbers.
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QPageSetupDialog *>(modal);
        if (!dialog)
            return false;
        auto *units = dialog->findChild<QComboBox *>(QStringLiteral("unitCombo"));
        auto *left = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("leftMargin"));
        EXPECT_TRUE(units && left);
        if (units && left) {
            units->setCurrentIndex(units->findData(QVariant::fromValue(QPageLayout::Millimeter)));
            left->setValue(40);
        }
        dialog->accept();
        return true;
    });
    Trigger(preview, "PageSetup");
    constexpr double kPtPerMm = 72 / 25.4;
    constexpr double kPxPerMmHere = 96 / 25.4;
    // The paper and its right margin of each page, in points.
    QList<QRectF> room;
    // The paint rectangle is the paper less its margins, so its right and bottom edges limit the
    // text. One is kept per page because the rate page is landscape and has other limits.
    for (int i = 0; i < pages; ++i) {
        const QPageLayout layout = preview.printedLayout(i);
        EXPECT_DOUBLE_EQ(layout.margins(QPageLayout::Millimeter).left(), 40);
        room.append(layout.paintRect(QPageLayout::Point));
    }

    // Printed through the print dialog to its PDF file, as a teacher without a printer would.
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QPrintDialog *>(modal);
        if (!dialog)
            return false;
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        EXPECT_TRUE(printers && file);
        // Choosing the entry with PDF in its name turns the print into a file, so the test needs
        // no real printer.
        if (printers && file) {
            printers->setCurrentIndex(printers->findText(QStringLiteral("PDF"), Qt::MatchContains));
            file->setText(folder.file(QStringLiteral("printed.pdf")));
        }
        dialog->accept();
        return true;
    });
    Trigger(preview, "Print");
    // The printed file is what the others are compared with, so the test stops here without it.
    ASSERT_TRUE(QFile::exists(folder.file(QStringLiteral("printed.pdf"))));
    for (const char *name :
         {"exported.pdf", "exported.png", "exported.svg", "exported.html", "exported.qmr"}) {
        // PNG and SVG give one file per page, so the first page is read as exported_01 further
        // down.
        dialogs.answerFile(folder.file(QString::fromLatin1(name)));
        Trigger(preview, "Export");
    }
    // The saved report keeps its page setup: opened in another preview, it exports as this one does.
    {
        // This preview starts with a fresh report that has not been through the page setup, so a
        // 40 mm margin in its export has to come from the opened file.
        ReportPreview other(Document(), dialogs);
        dialogs.answerFile(folder.file(QStringLiteral("exported.qmr")));
        Trigger(other, "Open");
        dialogs.answerFile(folder.file(QStringLiteral("reopened.pdf")));
        Trigger(other, "Export");
    }
    // The preview's first page at 100 %, drawn into a PDF of its size.
    preview.showPage(0);
    // At 100 % a pixel is 1/96 inch, or 0.75 pt: a view 800 px wide gives a page 600 pt wide. With
    // the writer at 96 dpi as well, the widget is drawn at its true size.
    preview.setZoomText(QStringLiteral("100%"));
    // The widget inside the scroll area is taken, not the area, so the drawing holds the whole
    // page and not just the part in view.
    QWidget *view = preview.findChild<QScrollArea *>(QStringLiteral("PageArea"))->widget();
    {
        QPdfWriter writer(folder.file(QStringLiteral("previewed.pdf")));
        writer.setResolution(96);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(view->size()) * 0.75, QPageSize::Point),
                                         QPageLayout::Portrait, QMarginsF()));
        // Painter and writer both end with this block, which completes the PDF before poppler
        // reads it.
        QPainter painter(&writer);
        view->render(&painter);
    }

    // Where poppler finds the first cell's text (考号), and that no word on the pages read passes the right
    // margin.
    const auto firstCellLeft = [&](const QString &pdf, int pagesRead) {
        // Stays -1 if the text is not found; the comparisons with the margin below then fail.
        double left = -1;
        for (int page = 1; page <= pagesRead; ++page) {
            const QList<PdfWord> words = PdfWords(pdf, page);
            EXPECT_FALSE(words.isEmpty()) << page;
            for (const PdfWord &word : words) {
                // Only the first 考号 on page 1 sets the position; there it is the title of the
                // score table's first column.
                if (page == 1 && left < 0 && word.text == QStringLiteral("考号"))
                    left = word.box.left();
                // Pages count from 1 for poppler and from 0 in room. The 0.01 pt allows for
                // rounding.
                EXPECT_LE(word.box.right(), room.at(page - 1).right() + 0.01)
                    << pdf.toStdString() << " page " << page << ": " << word.text.toStdString();
                // The lower limit is looser than the right one: a word may reach 24 px, that is 24
                // * 0.75 = 18 pt, below the bottom margin.
                EXPECT_LE(word.box.bottom(), room.at(page - 1).bottom() + 24 * 0.75 + 0.01)
                    << pdf.toStdString() << " page " << page << ": " << word.text.toStdString();
            }
        }
        return left;
    };
    // This is the reference for the other files, so it is first checked against the margin itself,
    // 40 * 72 / 25.4 = 113.4 pt.
    const double printed = firstCellLeft(folder.file(QStringLiteral("printed.pdf")), pages);
    EXPECT_GT(printed, 40 * kPtPerMm);
    EXPECT_NEAR(firstCellLeft(folder.file(QStringLiteral("exported.pdf")), pages), printed, 0.1);
    EXPECT_NEAR(firstCellLeft(folder.file(QStringLiteral("reopened.pdf")), pages), printed, 0.1);
    // Just the first page was drawn from the preview, so one page is read. Its tolerance is wider,
    // 0.5 pt or two thirds of a pixel, since it comes from a drawing on the screen's pixel grid.
    EXPECT_NEAR(firstCellLeft(folder.file(QStringLiteral("previewed.pdf")), 1), printed, 0.5);

    // The picture's dark pixels, the table's frames and the footer, lie inside the margins.
    const QStringList box =
        RunTool(QStringLiteral(QUILLMARK_PYTHON),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys\nfrom PIL import Image\n"
                                "image = Image.open(sys.argv[1]).convert('L')\n"
                                "print(*image.point(lambda v: 255 if v < 128 else 0).getbbox())\n"),
                 folder.file(QStringLiteral("exported_01.png"))})
            .trimmed()
            .split(QLatin1Char(' '));
    // The script marks pixels darker than 128 and prints the box around them as left, top, right
    // and bottom. Output of another shape, as from a failed script, stops the test before it is
    // indexed.
    ASSERT_EQ(box.size(), 4);
    EXPECT_GE(box.at(0).toDouble(), 40 * kPxPerMmHere - 0.5);
    // With the check before it, this holds the left frame to 150.7 to 155.2 px, so the table
    // starts at the margin and not merely somewhere right of it.
    EXPECT_LE(box.at(0).toDouble(), 40 * kPxPerMmHere + 4);
    // room is in points; divided by 0.75 it gives pixels at 96 dpi.
    EXPECT_LE(box.at(2).toDouble(), room.at(0).right() / 0.75 + 1);

    // The SVG's frames, each through its group's matrix, from the same left edge as the picture's.
    const QStringList frames =
        RunTool(QStringLiteral(QUILLMARK_PYTHON),
                {QStringLiteral("-c"),
                 QStringLiteral("import re, sys, xml.etree.ElementTree as ET\n"
                                "lefts, rights = [], []\n"
                                "def walk(node, scale, dx):\n"
                                "    found = re.match(r'matrix\\(([^)]*)\\)', node.get('transform', ''))\n"
                                "    if found:\n"
                                "        m = [float(v) for v in found.group(1).split(',')]\n"
                                "        scale, dx = m[0], m[4]\n"
                                "    for child in node:\n"
                                "        if child.tag.endswith('}rect'):\n"
                                "            x, w = float(child.get('x')), float(child.get('width'))\n"
                                "            lefts.append(scale * x + dx)\n"
                                "            rights.append(scale * (x + w) + dx)\n"
                                "        walk(child, scale, dx)\n"
                                "walk(ET.parse(sys.argv[1]).getroot(), 1, 0)\n"
                                "print(min(lefts), max(rights))\n"),
                 folder.file(QStringLiteral("exported_01.svg"))})
            .trimmed()
            .split(QLatin1Char(' '));
    // The script prints the smallest left and the largest right edge of the rectangles. From a
    // matrix it takes the first number as scale and the fifth as shift, so x becomes scale * x +
    // dx; an inner matrix replaces an outer one and is not combined with it.
    ASSERT_EQ(frames.size(), 2);
    // Both positions are in pixels at 96 dpi, so the SVG and the picture compare directly.
    EXPECT_NEAR(frames.at(0).toDouble(), box.at(0).toDouble(), 1);
    EXPECT_GE(frames.at(0).toDouble(), 40 * kPxPerMmHere - 0.5);
    EXPECT_LE(frames.at(1).toDouble(), room.at(0).right() / 0.75);

    // The HTML's first framed cell stands at the margin too, its last cell inside the right margin.
    const QString html = QString::fromUtf8(FileBytes(folder.file(QStringLiteral("exported.html"))));
    // Takes the text ahead of the second page's marker, so that cells of later pages, the wider
    // landscape one among them, do not count.
    const QString firstPage = html.section(QStringLiteral("id=\"page2\""), 0, 0);
    double firstLeft = -1, rightmost = 0;
    static const QRegularExpression cell(
        QStringLiteral(R"re(class="cell framed" style="left:([\d.]+)px;top:[\d.]+px;width:([\d.]+)px)re"));
    // The title has no frame, so the first match is the first column title. The loop keeps its
    // left edge and the largest left plus width seen on the page.
    for (const QRegularExpressionMatch &m : cell.globalMatch(firstPage)) {
        if (firstLeft < 0)
            firstLeft = m.captured(1).toDouble();
        rightmost = std::max(rightmost, m.captured(1).toDouble() + m.captured(2).toDouble());
    }
    // If no cell matched, firstLeft is still -1 and this fails. The check below could not tell,
    // because a rightmost of 0 lies within its limit.
    EXPECT_NEAR(firstLeft, 40 * kPxPerMmHere, 2);
    EXPECT_LE(rightmost, room.at(0).right() / 0.75);
}
