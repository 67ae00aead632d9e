#include "output/widgets/ReportPreview.h"

#include "output/PreparedReportFile.h"
#include "output/ReportLayout.h"
#include "output/ReportTemplate.h"

#include "FileSizeLimit.h"
#include "RecordingDialogs.h"
#include "ReportFixtures.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

namespace {

// 60 score rows (two pages), 3 questions.
PreparedReport Document() {
    ReportTemplate reportTemplate;
    QString error;
    EXPECT_TRUE(ReportTemplate::LoadDefault(&reportTemplate, &error));
    QList<QVariantList> scores, questions, wrong;
    for (int i = 1; i <= 60; ++i)
        scores.append({QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("名"), 80.0, i});
    for (int q = 1; q <= 3; ++q) {
        questions.append({q, QStringLiteral("A"), 50.0});
        wrong.append({q, q});
    }
    const ReportData data = {
        {QStringLiteral("RMDBDataSet1"),
         {{QStringLiteral("考号"), QStringLiteral("姓名"), QStringLiteral("成绩"), QStringLiteral("名次")},
          {false, false, true, true},
          scores}},
        {QStringLiteral("RMDBDataSet2"),
         {{QStringLiteral("题号"), QStringLiteral("答案"), QStringLiteral("正答率")},
          {true, false, true},
          questions}},
        {QStringLiteral("RMDBDataSet3"),
         {{QStringLiteral("题号"), QStringLiteral("错答人数")}, {true, true}, wrong}}};
    PreparedReport document;
    EXPECT_TRUE(PrepareReport(reportTemplate, data, {}, &document, &error));
    return document;
}

// `count` pages of one short text each ("第1页", ...), so that each adds little to a printed file.
PreparedReport SmallPages(int count) {
    PreparedReport document = Document();
    PreparedPage page = document.pages.front();
    page.items.resize(1);
    document.pages.assign(size_t(count), page);
    for (int i = 0; i < count; ++i)
        document.pages[size_t(i)].items.front().text = QStringLiteral("第%1页").arg(i + 1);
    return document;
}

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
    Trigger(preview, "NextPage");
    EXPECT_EQ(preview.currentPage(), 3);
    Trigger(preview, "FirstPage");
    EXPECT_EQ(preview.currentPage(), 0);

    // "K5" is in K50 ... K59: K50, K51, K52 on page 1, the rest on page 2.
    const auto found = [&] {
        const PreparedItem &item = preview.document()
                                       .pages.at(size_t(preview.currentPage()))
                                       .items.at(size_t(preview.highlightedItem()));
        return item.text;
    };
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
    EXPECT_EQ(found(), QStringLiteral("K59"));
    ASSERT_TRUE(preview.findNext(QStringLiteral("k5")));
    EXPECT_EQ(found(), QStringLiteral("K50"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    EXPECT_FALSE(preview.findNext(QStringLiteral("不存在")));
    EXPECT_EQ(dialogs.texts(), QStringList({QStringLiteral("没有找到 \"不存在\"。")}));
}

TEST(ReportPreview, ZoomsToPercentagesWidthAndWholePage) {
    RecordingDialogs dialogs;
    ReportPreview preview(Document(), dialogs);
    preview.resize(800, 600);
    preview.show();
    preview.setZoomText(QStringLiteral("150%"));
    EXPECT_DOUBLE_EQ(preview.zoom(), 1.5);
    const QRectF paper = PagePxRect(preview.document().pages[0].layout);
    preview.setZoomText(QStringLiteral("整页"));
    const double whole = preview.zoom();
    preview.setZoomText(QStringLiteral("适合页宽"));
    const double width = preview.zoom();
    EXPECT_LT(whole, width);
    EXPECT_LT(paper.width() * width, 800);
    EXPECT_GT(paper.width() * width, 700);
    EXPECT_LT(paper.height() * whole, 600);
}

TEST(ReportPreview, SavesOpensAndExportsThroughTheFileDialogs) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    ReportPreview preview(Document(), dialogs);
    const QString saved = folder.file(QStringLiteral("保存.qmr"));
    dialogs.answerFile(saved);
    Trigger(preview, "Save");
    ASSERT_TRUE(QFile::exists(saved));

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
    dialogs.answerFile(QString());
    Trigger(preview, "Export");
    // Busy while writing, and only then.
    EXPECT_EQ(dialogs.busyChanges(), QList<bool>({true, false}));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

TEST(ReportPreview, AFullDiskShowsWhyAndKeepsTheOldFile) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    ReportPreview preview(Document(), dialogs);
    const QByteArray previous = "the report of the last run";
    for (const auto &[action, name] :
         {std::pair{"Save", QStringLiteral("保存.qmr")}, std::pair{"Export", QStringLiteral("导出.pdf")}}) {
        folder.write(name, previous);
        dialogs.clear();
        dialogs.answerFile(folder.file(name));
        {
            FileSizeLimit limit(4096);
            Trigger(preview, action);
        }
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
        EXPECT_FALSE(preview.printPages(printer, 0, 299));
    }
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("打印没有完成：打印机 %1 出错，报表没有全部打印出来。"
                                                      "请检查打印机，关闭预览后再重新打印。")
                                           .arg(failing));
    EXPECT_EQ(preview.document().pages.size(), 300u);

    // A printer that failed once gives empty files (see printPages): the next print has a new one.
    dialogs.clear();
    QPrinter next(QPrinter::HighResolution);
    next.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = folder.file(QStringLiteral("打印.pdf"));
    next.setOutputFileName(printed);
    EXPECT_TRUE(preview.printPages(next, 1, 3));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    const QString info = RunTool(QStringLiteral("pdfinfo"), {printed});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {printed, QStringLiteral("-")}).remove(QLatin1Char(' '));
    for (const QString &page : {QStringLiteral("第2页"), QStringLiteral("第3页"), QStringLiteral("第4页")})
        EXPECT_TRUE(text.contains(page)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("第1页"))) << text.toStdString();
}
