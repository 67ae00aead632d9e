#include "app/NameCopyFlow.h"

#include "FileSizeLimit.h"
#include "ProgramFolder.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The sample exam, scored by the program itself: 120 cards and 40 questions.
void ScoreSampleExam(const ProgramFolder &folder) {
    // The source folder from the environment, else found from this file's place in it.
    QString source = qEnvironmentVariable("QUILLMARK_SOURCE_DIR");
    if (source.isEmpty())
        source = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..");
    const QString examples = source + QStringLiteral("/examples/");
    for (const QString &name :
         {QStringLiteral("Exam.DA"), QStringLiteral("Class1.Txt"), QStringLiteral("Class2.Txt")}) {
        QFile file(examples + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        folder.write(name, file.readAll());
    }
    const ProgramRun run =
        RunQuillmark({QStringLiteral("run"), QStringLiteral("--folder"), folder.path(),
                      QStringLiteral("--key"), QStringLiteral("Exam.DA"), QStringLiteral("--all-cards")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
}

} // namespace

TEST(ReportCommand, WritesTheDocumentOfTheLastRunInTheNamedFormat) {
    ProgramFolder folder;
    ScoreSampleExam(folder);

    const ProgramRun pdf = RunQuillmark({QStringLiteral("report"), QStringLiteral("--folder"), folder.path(),
                                         QStringLiteral("--to"), QStringLiteral("成绩.pdf")},
                                        folder.path());
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
    EXPECT_TRUE(pdf.out.contains(folder.file(QStringLiteral("成绩.pdf")))) << pdf.out.toStdString();
    // 121 score rows on three pages, 40 questions on two landscape pages, 40 lines on one page; then the
    // class table, the band table, the band chart and the data checks.
    const QString info = RunTool(QStringLiteral("pdfinfo"), {folder.file(QStringLiteral("成绩.pdf"))});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+10\\n")))) << info.toStdString();
    const QString text =
        RunTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), folder.file(QStringLiteral("成绩.pdf")), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("平均分")));
    EXPECT_EQ(text.count(QStringLiteral("考试成绩表")), 3);
    EXPECT_EQ(text.count(QStringLiteral("正答率统计表")), 2);
    EXPECT_EQ(text.count(QStringLiteral("班级成绩分析")), 1);
    EXPECT_EQ(text.count(QStringLiteral("分数段统计")), 2);
    EXPECT_EQ(text.count(QStringLiteral("数据检查")), 1);

    const ProgramRun png = RunQuillmark(
        {QStringLiteral("report"), QStringLiteral("--to"), QStringLiteral("页.png")}, folder.path());
    ASSERT_EQ(png.exitCode, 0) << png.err.toStdString();
    for (int page = 1; page <= 10; ++page)
        EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("页_%1.png").arg(page)))) << page;
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("页_11.png"))));
}

TEST(ReportCommand, FailuresExitNonZeroWithTheReason) {
    ProgramFolder folder;
    const ProgramRun noRun =
        RunQuillmark({QStringLiteral("report"), QStringLiteral("--folder"), folder.path(),
                      QStringLiteral("--to"), folder.file(QStringLiteral("r.pdf"))});
    EXPECT_NE(noRun.exitCode, 0);
    EXPECT_TRUE(noRun.err.contains(kNoResultsYet)) << noRun.err.toStdString();
    EXPECT_FALSE(noRun.err.contains(QStringLiteral("no such table"))) << noRun.err.toStdString();
    EXPECT_TRUE(noRun.err.contains(QStringLiteral("没有可输出的报表"))) << noRun.err.toStdString();
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("r.pdf"))));

    const ProgramRun noTarget =
        RunQuillmark({QStringLiteral("report"), QStringLiteral("--folder"), folder.path()});
    EXPECT_EQ(noTarget.exitCode, 2);
    EXPECT_TRUE(noTarget.err.contains(QStringLiteral("--to FILE"))) << noTarget.err.toStdString();

    ScoreSampleExam(folder);
    const ProgramRun badFormat =
        RunQuillmark({QStringLiteral("report"), QStringLiteral("--folder"), folder.path(),
                      QStringLiteral("--to"), folder.file(QStringLiteral("r.docx"))});
    EXPECT_NE(badFormat.exitCode, 0);
    EXPECT_TRUE(badFormat.err.contains(QStringLiteral("docx"))) << badFormat.err.toStdString();

    // A group added since the run has no column: named, rather than printed as blanks.
    ASSERT_EQ(RunQuillmark({QStringLiteral("groups"), QStringLiteral("--folder"), folder.path(),
                            QStringLiteral("--add"), QStringLiteral("新组"), QStringLiteral("1"),
                            QStringLiteral("5")})
                  .exitCode,
              0);
    const ProgramRun newGroup =
        RunQuillmark({QStringLiteral("report"), QStringLiteral("--folder"), folder.path(),
                      QStringLiteral("--to"), folder.file(QStringLiteral("r.pdf"))});
    EXPECT_NE(newGroup.exitCode, 0);
    EXPECT_TRUE(newGroup.err.contains(QStringLiteral("成绩表 CJK 中没有“新组”列")))
        << newGroup.err.toStdString();
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("r.pdf"))));
}

TEST(ReportCommand, AFullDiskKeepsThePreviousReportAndExitsNonZero) {
    ProgramFolder folder;
    ScoreSampleExam(folder);
    const QByteArray previous = "the report of the last run";
    for (const QString &name : {QStringLiteral("r.pdf"), QStringLiteral("r.html"), QStringLiteral("r.xls")}) {
        folder.write(name, previous);
        const ProgramRun run = RunQuillmarkWithFileSizeLimit(
            {QStringLiteral("report"), QStringLiteral("--to"), name}, folder.path(), 8192, true);
        EXPECT_EQ(run.exitCode, 1) << name.toStdString();
        EXPECT_TRUE(
            run.err.contains(QStringLiteral("无法写入文件 %1：File too large").arg(folder.file(name))))
            << run.err.toStdString();
        QFile file(folder.file(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), previous) << name.toStdString();
        EXPECT_EQ(TemporariesIn(folder.path()), QStringList()) << name.toStdString();
    }
}

TEST(ReportCommand, AReportKilledWhileItWritesLeavesThePreviousOne) {
    ProgramFolder folder;
    ScoreSampleExam(folder);
    const QByteArray previous = "the report of the last run";
    folder.write(QStringLiteral("r.pdf"), previous);
    // Without SIGXFSZ ignored, the write past the limit kills the program.
    const ProgramRun run = RunQuillmarkWithFileSizeLimit(
        {QStringLiteral("report"), QStringLiteral("--to"), QStringLiteral("r.pdf")}, folder.path(), 8192,
        false);
    EXPECT_EQ(run.exitCode, -1) << run.err.toStdString();
    QFile file(folder.file(QStringLiteral("r.pdf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), previous);
}

// --only names the class analysis's reports by their captions; a name that is none of them, or none at
// all, is a usage error that lists them, and nothing is written.
TEST(ReportCommand, OnlyRefusesNamesThatAreNoReport) {
    ProgramFolder folder;
    ScoreSampleExam(folder);
    for (const QString &only :
         {QStringLiteral("班级成绩分析,成绩单"), QStringLiteral("考试成绩表"), QStringLiteral(",")}) {
        const ProgramRun run = RunQuillmark({QStringLiteral("report"), QStringLiteral("--only"), only,
                                             QStringLiteral("--to"), QStringLiteral("r.pdf")},
                                            folder.path());
        EXPECT_EQ(run.exitCode, 2) << only.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("可选：班级成绩分析、分数段统计、数据检查")))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("--only NAME"))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("r.pdf"))));
    }
}

// --only writes the last run's three reports and the named ones of the class analysis, in the list's
// order; the page numbers count every page written.
TEST(ReportCommand, OnlyWritesTheNamedAnalysisReportsAfterTheLastRunsThree) {
    ProgramFolder folder;
    ScoreSampleExam(folder);
    struct Case {
        QString only;
        int pages;
        QStringList written, left;
    };
    const Case cases[] = {
        {QStringLiteral("数据检查"),
         7,
         {QStringLiteral("数据检查")},
         {QStringLiteral("班级成绩分析"), QStringLiteral("分数段统计")}},
        {QStringLiteral("分数段统计，班级成绩分析"),
         9,
         {QStringLiteral("班级成绩分析"), QStringLiteral("分数段统计")},
         {QStringLiteral("数据检查")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.only.toStdString());
        const ProgramRun run = RunQuillmark({QStringLiteral("report"), QStringLiteral("--only"), c.only,
                                             QStringLiteral("--to"), QStringLiteral("r.pdf")},
                                            folder.path());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString text =
            RunTool(QStringLiteral("pdftotext"), {folder.file(QStringLiteral("r.pdf")), QStringLiteral("-")});
        EXPECT_EQ(text.count(QStringLiteral("考试成绩表")), 3);
        EXPECT_TRUE(text.contains(QStringLiteral("第 %1 页 共 %1 页").arg(c.pages)));
        EXPECT_FALSE(text.contains(QStringLiteral("共 %1 页").arg(c.pages + 1)));
        for (const QString &title : c.written)
            EXPECT_TRUE(text.contains(title)) << title.toStdString();
        for (const QString &title : c.left)
            EXPECT_FALSE(text.contains(title)) << title.toStdString();
    }
}

// Results made before the class analysis (no class tables) still give the last run's three reports;
// one line on stderr says why the others are left out, and the command succeeds.
TEST(ReportCommand, ResultsFromBeforeTheAnalysisGiveTheLastRunsReportsAndSaySo) {
    ProgramFolder folder;
    ScoreSampleExam(folder);
    RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"),
                                                 QStringLiteral("import sqlite3, sys\n"
                                                                "db = sqlite3.connect(sys.argv[1])\n"
                                                                "for t in ('KSBJ', 'BJTJ', 'FSD', 'SJJC'):\n"
                                                                "    db.execute('DROP TABLE ' + t)\n"
                                                                "db.commit()\n"),
                                                 folder.file(QStringLiteral("DB.mdb"))});
    const ProgramRun run = RunQuillmark(
        {QStringLiteral("report"), QStringLiteral("--to"), QStringLiteral("r.pdf")}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString line = QStringLiteral("统计结果中没有成绩分析（由较早的版本统计），未生成班级成绩分析、分数"
                                        "段统计、数据检查、试卷质量分析；重新统计后即可生成。");
    EXPECT_EQ(run.err.count(line), 1) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(line));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {folder.file(QStringLiteral("r.pdf"))});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+6\\n")))) << info.toStdString();
}
