#include "app/NameCopyFlow.h"
#include "common/Files.h"

#include "Database.h"
#include "FileSizeLimit.h"
#include "ProgramFolder.h"
#include "RunProgram.h"
#include "SampleExam.h"
#include "xls/XlsReaders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

TEST(ReportCommand, WritesTheDocumentOfTheLastRunInTheNamedFormat) {
    ProgramFolder folder;
    ScoreSampleExam(folder);

    const ProgramRun pdf = RunQuillmark({QStringLiteral("report"), QStringLiteral("--folder"), folder.path(),
                                         QStringLiteral("--to"), QStringLiteral("成绩.pdf")},
                                        folder.path());
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
    EXPECT_TRUE(pdf.out.contains(folder.file(QStringLiteral("成绩.pdf")))) << pdf.out.toStdString();
    // 121 score rows on three pages, 40 questions on two landscape pages, 40 lines on one page; then the
    // class table, the band table with its chart below it and the data checks; then the paper analysis's
    // six pages (the figures with the class × item table, items, options, the plot).
    const QString info = RunTool(QStringLiteral("pdfinfo"), {folder.file(QStringLiteral("成绩.pdf"))});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+15\\n")))) << info.toStdString();
    const QString text =
        RunTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), folder.file(QStringLiteral("成绩.pdf")), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("平均分")));
    EXPECT_EQ(text.count(QStringLiteral("考试成绩表")), 3);
    EXPECT_EQ(text.count(QStringLiteral("正答率统计表")), 2);
    EXPECT_EQ(text.count(QStringLiteral("班级成绩分析")), 1);
    EXPECT_EQ(text.count(QStringLiteral("分数段统计")), 1);
    EXPECT_EQ(text.count(QStringLiteral("数据检查")), 1);
    // A title on each of the six pages, and the captions of the class × item table's two parts.
    EXPECT_EQ(text.count(QStringLiteral("试卷质量分析")), 8);
    // The lines the class table counted by, under its title: the defaults of full marks 110.
    EXPECT_TRUE(text.contains(
        QRegularExpression(QStringLiteral("及格线 66（60%）\\s*优秀线 93.5（85%）\\s*低分线 44（40%）"))))
        << text.toStdString();

    const ProgramRun png = RunQuillmark(
        {QStringLiteral("report"), QStringLiteral("--to"), QStringLiteral("页.png")}, folder.path());
    ASSERT_EQ(png.exitCode, 0) << png.err.toStdString();
    // Numbered so that they sort, and each named on stdout.
    for (int page = 1; page <= 15; ++page) {
        const QString name = folder.file(QStringLiteral("页_%1.png").arg(page, 2, 10, QLatin1Char('0')));
        EXPECT_TRUE(QFile::exists(name)) << page;
        EXPECT_TRUE(png.out.contains(name + QLatin1Char('\n'))) << page;
    }
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("页_16.png"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("页_1.png"))));
}

// The whole report as .xlsx holds what its .xls holds, sheet for sheet and cell for cell, read back by
// openpyxl and xlrd: fifteen pages, the analysis's charts left out of both.
TEST(ReportCommand, WritesTheXlsxAsItsXls) {
    ProgramFolder folder;
    ScoreSampleExam(folder);
    for (const QString &name : {QStringLiteral("r.xls"), QStringLiteral("r.xlsx")}) {
        const ProgramRun run =
            RunQuillmark({QStringLiteral("report"), QStringLiteral("--to"), name}, folder.path());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(folder.file(name))) << run.out.toStdString();
    }
    const ReadBook xls = ReadWithXlrd(folder.file(QStringLiteral("r.xls")));
    ASSERT_EQ(xls.sheets.size(), 15);
    EXPECT_TRUE(SameSheets(ReadWithOpenpyxl(folder.file(QStringLiteral("r.xlsx"))), xls));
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
    for (const QString &name : {QStringLiteral("r.pdf"), QStringLiteral("r.html"), QStringLiteral("r.xls"),
                                QStringLiteral("r.xlsx")}) {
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

    // The killed program left its temporary; the next report of that name clears it away.
    ASSERT_EQ(TemporariesIn(folder.path()).size(), 1);
    const ProgramRun next = RunQuillmark(
        {QStringLiteral("report"), QStringLiteral("--to"), QStringLiteral("r.pdf")}, folder.path());
    ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_EQ(TemporariesIn(folder.path()), QStringList());
    EXPECT_TRUE(FileBytes(folder.file(QStringLiteral("r.pdf"))).startsWith("%PDF"));
}

// A report written where a link leads to one of the exam's own files is refused in every format, the
// page files included, naming the link and what it would replace: exit 1, the file and the link as they
// were, nothing else written.
TEST(ReportCommand, ALinkToTheExamsOwnFilesIsRefusedInEveryFormat) {
    ProgramFolder folder;
    ScoreSampleExam(folder);
    folder.makeFolder(QStringLiteral("out"));
    // No roster was imported here: the exam folder's Roster.* stand for the roster's file.
    folder.write(QStringLiteral("Roster.xls"), "the roster workbook");
    const QString database = QStringLiteral("本程序的数据库文件");
    const struct {
        QString to;       // in out/
        QString link;     // in out/, the file written
        QString protects; // in the exam folder
        QString what;
    } cases[] = {
        {QStringLiteral("r.pdf"), QStringLiteral("r.pdf"), QStringLiteral("DB.mdb"), database},
        {QStringLiteral("r.html"), QStringLiteral("r.html"), QStringLiteral("DB.mdb"), database},
        {QStringLiteral("r.xls"), QStringLiteral("r.xls"), QStringLiteral("Exam.DA"),
         QStringLiteral("答案文件")},
        {QStringLiteral("r.xlsx"), QStringLiteral("r.xlsx"), QStringLiteral("Class2.Txt"),
         QStringLiteral("读卡文件")},
        {QStringLiteral("r.qmr"), QStringLiteral("r.qmr"), QStringLiteral("Roster.xls"),
         QStringLiteral("名单文件")},
        {QStringLiteral("j.pdf"), QStringLiteral("j.pdf"), QStringLiteral("DB.mdb-journal"), database},
        {QStringLiteral("p.png"), QStringLiteral("p_07.png"), QStringLiteral("DB.mdb"), database},
        {QStringLiteral("p.svg"), QStringLiteral("p_01.svg"), QStringLiteral("DB.mdb-wal"), database},
    };
    for (const auto &c : cases) {
        const QString link = folder.file(QStringLiteral("out/") + c.link);
        ASSERT_TRUE(QFile::link(folder.file(c.protects), link));
        const QByteArray before = FileBytes(folder.file(c.protects));
        const ProgramRun run = RunQuillmark({QStringLiteral("report"), QStringLiteral("--folder"),
                                             folder.path(), QStringLiteral("--to"), c.to},
                                            folder.file(QStringLiteral("out")));
        EXPECT_EQ(run.exitCode, 1) << c.link.toStdString();
        EXPECT_TRUE(
            run.err.contains(QStringLiteral("“%1”是指向 %2 的链接").arg(c.link, ResolvedPath(link))) &&
            run.err.contains(c.what))
            << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(FileBytes(folder.file(c.protects)), before) << c.link.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << c.link.toStdString();
        EXPECT_EQ(
            QDir(folder.file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList(c.link));
        QFile::remove(link);
    }
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("DB.mdb-journal"))));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("DB.mdb-wal"))));

    // Named directly, the exam's files are refused the same way.
    const ProgramRun direct = RunQuillmark(
        {QStringLiteral("report"), QStringLiteral("--to"), QStringLiteral("db.MDB")}, folder.path());
    EXPECT_EQ(direct.exitCode, 1);
    EXPECT_TRUE(direct.err.contains(QStringLiteral("“db.MDB”是本程序的数据库文件")))
        << direct.err.toStdString();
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
         8,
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
    DropClassAnalysisTables(folder);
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

// After `analyze`, 试卷质量分析 prints the stored tables, read back from the PDF by poppler against the
// database read by Python's sqlite3: the paper's figures, each warning on its item's row, every option
// count with the key's letter marked, every class rate on the heat map's landscape pages, and every item's
// label on the portrait page of the plot. The paper's figures and the two classes' rates share one page.
TEST(ReportCommand, ThePaperAnalysisPrintsTheStoredTables) {
    ProgramFolder folder;
    ScoreAndAnalyzeSampleExam(folder);
    const ProgramRun run =
        RunQuillmark({QStringLiteral("report"), QStringLiteral("--only"), QStringLiteral("试卷质量分析"),
                      QStringLiteral("--to"), QStringLiteral("p.pdf")},
                     folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("未生成"))) << run.err.toStdString();

    const QString stored = RunTool(
        QStringLiteral(QUILLMARK_PYTHON),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import sqlite3, sys\n"
             "db = sqlite3.connect(sys.argv[1])\n"
             "m, sd, a, sem = db.execute('SELECT 平均分, 标准差, 信度, 测量标准误 FROM SJFX').fetchone()\n"
             "print('paper|%.2f|%.2f|%.4f|%.4f' % (m, sd, a, sem))\n"
             "keys = dict(db.execute('SELECT 题号, 答案 FROM STFX'))\n"
             "for n, w in db.execute(\"SELECT 题号, 警告 FROM STFX WHERE 警告 <> ''\"):\n"
             "    print('warn|%d|%s' % (n, w))\n"
             "for n, p, d in db.execute('SELECT 题号, 难度, 区分度 FROM STFX WHERE 难度 IS NOT NULL AND "
             "区分度 IS NOT NULL'):\n"
             "    print('point|%d' % n)\n"
             "for n, l, c, u, lo in db.execute('SELECT 题号, 选项, 人数, 高分组人数, 低分组人数 FROM "
             "XXFX'):\n"
             "    print('option|%d|%s|%d|%d|%d' % (n, l + ('（答案）' if keys[n] == l else ''), c, u, lo))\n"
             "for c, r in db.execute('SELECT 班级, 得分率 FROM BJXT'):\n"
             "    print('rate|%s|%.2f' % (c, r))\n"),
         folder.file(QStringLiteral("DB.mdb"))});
    const QString pdf = folder.file(QStringLiteral("p.pdf"));
    const QStringList pages =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    const QString sizes =
        RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                            QString::number(pages.size()), pdf});
    const auto joined = [&](const QString &part, std::optional<bool> landscape) {
        QString text;
        for (qsizetype p = 0; p < pages.size(); ++p) {
            if (!pages[p].contains(QStringLiteral("试卷质量分析（") + part))
                continue;
            text += pages[p];
            const QRegularExpression size(QStringLiteral("Page +%1 size: +([0-9.]+) x ([0-9.]+)").arg(p + 1));
            const QRegularExpressionMatch m = size.match(sizes);
            EXPECT_TRUE(m.hasMatch()) << p;
            if (landscape) {
                EXPECT_EQ(m.captured(1).toDouble() > m.captured(2).toDouble(), *landscape)
                    << part.toStdString();
            }
        }
        EXPECT_FALSE(text.isEmpty()) << part.toStdString();
        return text;
    };
    const std::optional<bool> portrait = false, landscape = true;
    const QString figures = joined(QStringLiteral("全卷"), landscape);
    EXPECT_TRUE(figures.contains(QStringLiteral("试卷质量分析（各班小题得分率 %）（2/2）")))
        << figures.toStdString();
    const QStringList itemLines = joined(QStringLiteral("小题"), std::nullopt).split(QLatin1Char('\n'));
    const QStringList optionLines = joined(QStringLiteral("选项"), std::nullopt).split(QLatin1Char('\n'));
    // The plot's labels in reading order, not placed in columns (where near ones run together).
    joined(QStringLiteral("难度与区分度"), portrait);
    const QStringList plain =
        RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(QLatin1Char('\f'));
    QStringList plotWords;
    for (qsizetype p = 0; p < pages.size(); ++p)
        if (pages[p].contains(QStringLiteral("试卷质量分析（难度与区分度）")))
            plotWords += plain.value(p).split(QRegularExpression(QStringLiteral("\\s+")));
    const QString rates = joined(QStringLiteral("各班小题得分率"), landscape);
    const auto rowWith = [](const QStringList &lines, const QStringList &cells) {
        const QRegularExpression row(QStringLiteral("^\\s*") +
                                     cells.join(QStringLiteral("\\s+"))
                                         .replace(QStringLiteral("("), QStringLiteral("\\("))
                                         .replace(QStringLiteral(")"), QStringLiteral("\\)")) +
                                     QStringLiteral("(\\s|$)"));
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString &line) { return row.match(line).hasMatch(); });
    };

    int warnings = 0, points = 0, options = 0, classRates = 0;
    for (const QString &line : stored.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('|'));
        SCOPED_TRACE(line.toStdString());
        if (f[0] == QStringLiteral("paper")) {
            for (const QString &figure : f.mid(1))
                EXPECT_TRUE(figure != QStringLiteral("nan") && figures.contains(figure));
        } else if (f[0] == QStringLiteral("warn")) {
            ++warnings;
            // The number starts the row and the warning ends it (its text may wrap in a narrow cell).
            const QString start = f[2].section(QStringLiteral("；"), 0, 0);
            EXPECT_TRUE(std::any_of(itemLines.begin(), itemLines.end(), [&](const QString &l) {
                return l.trimmed().startsWith(f[1] + QLatin1Char(' ')) && l.contains(start);
            }));
        } else if (f[0] == QStringLiteral("point")) {
            ++points;
            EXPECT_TRUE(plotWords.contains(f[1]));
        } else if (f[0] == QStringLiteral("option")) {
            ++options;
            EXPECT_TRUE(rowWith(optionLines, f.mid(1)));
        } else if (f[0] == QStringLiteral("rate")) {
            ++classRates;
            EXPECT_TRUE(rates.contains(f[1]) && rates.contains(f[2]));
        }
    }
    // The sample exam has items with warnings, single-choice items and two classes.
    EXPECT_GT(warnings, 0);
    EXPECT_EQ(points, 40);
    EXPECT_GT(options, 40);
    EXPECT_EQ(classRates, 2 * 40);
}

// Analysis tables that are there but cannot be read fail the report: the reason in words comes first, the
// database's message after it, and no file is written.
TEST(ReportCommand, UnreadableAnalysisTablesFailTheReportWithThePlainReasonFirst) {
    ProgramFolder folder;
    ScoreSampleExam(folder);
    const QByteArray scored = FileBytes(folder.file(QStringLiteral("DB.mdb")));
    struct Case {
        const char *damage;
        const char *told;
    };
    const Case cases[] = {
        {"ALTER TABLE BJTJ DROP COLUMN 平均分", "无法读取统计结果中的成绩分析，不能生成报表："},
        {"ALTER TABLE SJJC RENAME COLUMN 考号 TO 编号", "无法读取统计结果中的成绩分析，不能生成报表："},
        {"ALTER TABLE STFX DROP COLUMN 难度", "无法读取统计结果中的成绩分析，不能生成报表："},
        {"ALTER TABLE RunInfo RENAME COLUMN RunTime TO 时间", "无法读取统计结果中的统计时间，不能生成报表："},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.damage);
        folder.write(QStringLiteral("DB.mdb"), scored);
        {
            ProgramDatabase database(folder.path());
            QString error;
            ASSERT_TRUE(database.connect(&error)) << error.toStdString();
            Exec(database, QString::fromUtf8(c.damage));
        }
        const ProgramRun run =
            RunQuillmark({QStringLiteral("report"), QStringLiteral("--folder"), folder.path(),
                          QStringLiteral("--to"), folder.file(QStringLiteral("r.pdf"))});
        EXPECT_EQ(run.exitCode, 1);
        const qsizetype reason = run.err.indexOf(QString::fromUtf8(c.told));
        EXPECT_GE(reason, 0) << run.err.toStdString();
        EXPECT_LT(reason, run.err.indexOf(QStringLiteral("执行下列SQL语句"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("没有可输出的报表"))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("r.pdf"))));
    }
}

// Group names holding quotes head their columns, over each card's group scores as CJK holds them (read by
// Python's sqlite3), in the PDF (read by poppler), the .xls (xlrd) and the .xlsx (openpyxl).
TEST(ReportCommand, GroupNamesWithQuotesPrintTheirScoresInEveryFormat) {
    ProgramFolder folder;
    const QString single = QStringLiteral("选\"择"), multiple = QStringLiteral("\"]多选");
    ASSERT_NO_FATAL_FAILURE(RunQuillmarkStepsOn(
        folder, {{"groups", "--add", single, "1", "30"}, {"groups", "--add", multiple, "31", "40"}}));
    ScoreSampleExam(folder);
    // Exam number → the two group scores, for every card.
    QMap<QString, QStringList> stored;
    const QString dumped = RunTool(
        QStringLiteral(QUILLMARK_PYTHON),
        {QStringLiteral("-c"),
         QStringLiteral("import sqlite3, sys\n"
                        "db = sqlite3.connect(sys.argv[1])\n"
                        "for row in db.execute('SELECT 考号, \"选\"\"择\", \"\"\"]多选\" FROM CJK WHERE 考号 "
                        "<> \\'\\''):\n"
                        "    print(' '.join('%g' % v if isinstance(v, float) else v for v in row))\n"),
         folder.file(QStringLiteral("DB.mdb"))});
    for (const QString &line : dumped.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char(' '));
        stored.insert(fields.at(0), fields.mid(1));
    }
    ASSERT_EQ(stored.size(), 120);

    for (const QString &name : {QStringLiteral("r.pdf"), QStringLiteral("r.xls"), QStringLiteral("r.xlsx")}) {
        const ProgramRun run =
            RunQuillmark({QStringLiteral("report"), QStringLiteral("--to"), name}, folder.path());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    // The score pages' rows, as cells: exam number, name, total, rank, then the groups.
    QList<QStringList> pdfRows;
    const QString text = RunTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), QStringLiteral("-l"), QStringLiteral("3"),
                                  folder.file(QStringLiteral("r.pdf")), QStringLiteral("-")});
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The cards have no names: the name column prints nothing.
        if (!words.isEmpty() && stored.contains(words.first()))
            words.insert(1, QString());
        pdfRows.append(words);
    }
    const auto sheetRows = [](const ReadBook &book) {
        QList<QStringList> rows;
        for (int sheet = 0; sheet < 3 && sheet < book.sheets.size(); ++sheet) {
            for (const QList<QVariant> &row : book.sheets.at(sheet).rows) {
                QStringList cells;
                // Exam numbers and scores are number cells: read back with every digit they print with.
                for (const QVariant &cell : row)
                    cells.append(cell.typeId() == QMetaType::Double
                                     ? QString::number(cell.toDouble(), 'g', 15)
                                     : cell.toString());
                rows.append(cells);
            }
        }
        return rows;
    };
    const struct {
        const char *format;
        QList<QStringList> rows;
    } formats[] = {
        {"pdf", pdfRows},
        {"xls", sheetRows(ReadWithXlrd(folder.file(QStringLiteral("r.xls"))))},
        {"xlsx", sheetRows(ReadWithOpenpyxl(folder.file(QStringLiteral("r.xlsx"))))},
    };
    for (const auto &f : formats) {
        SCOPED_TRACE(f.format);
        // The group columns are where the titles name them.
        qsizetype singleAt = -1, multipleAt = -1;
        int titles = 0, cards = 0;
        for (const QStringList &row : f.rows) {
            if (row.contains(QStringLiteral("考号"))) {
                ++titles;
                singleAt = row.indexOf(single);
                multipleAt = row.indexOf(multiple);
                EXPECT_EQ(multipleAt, singleAt + 1) << row.join(QLatin1Char('|')).toStdString();
            } else if (!row.isEmpty() && stored.contains(row.first())) {
                ++cards;
                EXPECT_EQ(QStringList({row.value(singleAt), row.value(multipleAt)}),
                          stored.value(row.first()))
                    << row.first().toStdString();
            }
        }
        EXPECT_EQ(titles, 3);
        EXPECT_EQ(cards, 120);
    }
}

// Control characters in the roster's names (escape, bell) reach no page: the report's and the
// slips' HTML, SVG and PDF text (read by poppler) hold the names without them.
TEST(ReportCommand, ControlCharactersInNamesReachNoPage) {
    ProgramFolder folder;
    ScoreSampleExam(folder);
    RunTool(QStringLiteral(QUILLMARK_PYTHON),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import sqlite3, sys\n"
                 "db = sqlite3.connect(sys.argv[1])\n"
                 "db.execute('INSERT INTO XMK (考号, 姓名) SELECT 考号, ? FROM CJK WHERE 考号 <> \\'\\'',\n"
                 "           ('张\\x01三\\x1b\\x07',))\n"
                 "db.commit()\n"),
             folder.file(QStringLiteral("DB.mdb"))});
    const struct {
        // `read`: the file whose text is checked; of a file per page, the first page's (its number is
        // padded to the page count's digits).
        const char *command, *target, *read;
    } outputs[] = {
        {"report", "r.html", "r.html"}, {"report", "r.svg", "r_*.svg"}, {"report", "r.pdf", "r.pdf"},
        {"slips", "s.html", "s.html"},  {"slips", "s.svg", "s_*.svg"},  {"slips", "s.pdf", "s.pdf"},
    };
    for (const auto &o : outputs) {
        SCOPED_TRACE(o.target);
        const ProgramRun run =
            RunQuillmark({QString::fromUtf8(o.command), QStringLiteral("--to"), QString::fromUtf8(o.target)},
                         folder.path());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList pages =
            QDir(folder.path()).entryList({QString::fromUtf8(o.read)}, QDir::Files, QDir::Name);
        ASSERT_FALSE(pages.isEmpty());
        const QString file = folder.file(pages.first());
        const QString text = file.endsWith(QStringLiteral(".pdf"))
                                 ? RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")})
                                 : QString::fromUtf8(FileBytes(file));
        EXPECT_TRUE(text.contains(QStringLiteral("张三")));
        QStringList controls;
        for (const QChar c : text) {
            if (c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t' && c != u'\f')
                controls.append(QString::number(c.unicode(), 16));
        }
        EXPECT_EQ(controls, QStringList());
    }
}
