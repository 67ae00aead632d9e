/*
 * Exercises the export of scoring results to Excel workbooks, both by calling RunExcelExport in
 * the test process and by starting the program with its export subcommand. The fixtures write a
 * key and card files into a program folder, score them into the database and add roster entries,
 * so the order is always groups, run, then names or classes. RecordingDialogs stands in for the
 * window: a test queues the answers to file dialogs and questions first, exports, and then
 * inspects the messages, file requests and progress it collected. Written workbooks are read back
 * with xlrd or FreeXL and compared with expected cells or with the stored tables. The failing and
 * cancelled cases compare file bytes before and after, because an export has to replace its
 * workbooks together or leave the old ones as they were.
 */
#include "output/ExcelExport.h"

#include "app/ClassAnalysisFlow.h"
#include "app/ExcelExportFlow.h"
#include "app/NameCopyFlow.h"
#include "app/RosterImportFlow.h"
#include "common/Files.h"
#include "settings/GroupChanges.h"
#include "store/ClassTables.h"
#include "store/RosterOrigin.h"
#include "store/RosterTable.h"
#include "store/sqlite/SqliteHandle.h"

#include "Database.h"
#include "FileSizeLimit.h"
#include "RecordingDialogs.h"
#include "ScoredRun.h"
#include "RunProgram.h"
#include "xls/XlsReaders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A completed run over three cards of the five-question key, with two groups and one named candidate.
class ExcelExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.folder.write(QStringLiteral("Exam.DA"), FiveQuestionKey());
        // The cards are deliberately not in order of exam number, so the ascending order expected
        // in the score sheet cannot come from the file. Card 000000003 leaves question 4 blank
        // with a dot.
        program.folder.write(QStringLiteral("a.Txt"),
                             "A000000003----CAH.G\r\nA000000001----CADHW\r\nB000000002----ACHDW\r\n");
        QString error;
        // Groups must exist before the run, because scoring creates their columns in CJK. A group
        // added afterwards makes the export fail, as
        // ColumnsTheLastRunDidNotFillAreRefusedAndNothingIsWritten shows.
        if (withGroups) {
            ASSERT_TRUE(AddGroup(program.database, {QStringLiteral("单选"), 1, 3}, &error));
            ASSERT_TRUE(AddGroup(program.database, {QStringLiteral("多选"), 4, 5}, &error));
        }
        ASSERT_TRUE(ScoreCards(program.database, QStringLiteral("Exam.DA"), {QStringLiteral("a.Txt")}));
        // The name enters the roster only after the cards were scored, so a name in the score
        // workbook must have been copied into CJK by the export itself. The other two cards stay
        // without a name.
        Exec(program.database, QStringLiteral("insert into XMK (考号, 姓名) values ('000000001', '李雷')"));
        program.folder.makeFolder(QStringLiteral("out"));
    }

    // An empty name gives the path of the folder "out" with a trailing slash, which one test uses
    // to list it.
    QString Out(const QString &name) const { return program.folder.file(QStringLiteral("out/") + name); }

    // Read once, in SetUp, so a derived fixture has to change it before calling the base SetUp.
    bool withGroups = true;
    // Declared before the program, which is constructed with a reference to it; members are built
    // in this order and destroyed in the reverse one, so the dialogs outlive the program.
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
};

// The same scored run without question groups, which makes the score table go straight from the
// rank to the answers.
class ExcelExportWithoutGroupsTest : public ExcelExportTest {
protected:
    void SetUp() override {
        withGroups = false;
        ExcelExportTest::SetUp();
    }
};

// Makes an expected cell that holds a string, so an exam number such as 000000001 is compared as
// text with its leading zeros and not as the number 1.
QVariant Text(const char *text) {
    return QString::fromUtf8(text);
}

// The rows of a stored table with its column names first, as a sheet shows them.
CellRows TableCells(ProgramDatabase &database, const QString &table) {
    // Sorting by rowid fixes the order of the rows, which the cell for cell comparison depends on;
    // SQLite promises no order without it.
    const QString sql = QStringLiteral("select * from %1 order by rowid").arg(table);
    CellRows rows;
    QList<QVariant> captions;
    // The captions come from the query's columns and not from a row, so an empty table still gives
    // one caption row. The size of the result is therefore 1 plus the number of records.
    for (const QString &column : QueryColumns(database, sql))
        captions.append(column);
    rows.append(captions);
    for (const QVariantList &row : QueryRows(database, sql))
        rows.append(row);
    return Normalized(rows);
}

// Two card files with an exam number on both and a roster with classes: one candidate with a card,
// one without.
class AnalysisWorkbookTest : public ExcelExportTest {
protected:
    // The base SetUp scores a.Txt alone. This one then adds the second file and the roster's
    // classes and scores both files together, so the results of the second run are the ones the
    // tests see.
    void SetUp() override {
        ExcelExportTest::SetUp();
        // Exam number 000000001 is now on a card in each file, and 000000009 is in no roster. With
        // 000000007 below, which has no card, each of the three kinds of finding in the data check
        // occurs.
        program.folder.write(QStringLiteral("b.Txt"), "A000000001----CADHW\r\nA000000009----CAH.G\r\n");
        Exec(program.database, QStringLiteral("insert into XMK (考号, 姓名) values ('000000007', '王芳')"));
        QString error;
        ASSERT_TRUE(ReplaceRosterClasses(
            program.database,
            {{2, QStringLiteral("000000001"), QStringLiteral("李雷"), QStringLiteral("一班")},
             {3, QStringLiteral("000000007"), QStringLiteral("王芳"), QStringLiteral("二班")}},
            &error))
            << error.toStdString();
        ASSERT_TRUE(ScoreCards(program.database, QStringLiteral("Exam.DA"),
                               {QStringLiteral("a.Txt"), QStringLiteral("b.Txt")}));
        RebuildAnalyses(program.database);
    }

    // The data check sheet's captions, then its rows with the class of each as `classes` gives it.
    static CellRows DataCheckSheet(const QStringList &classes) {
        const QList<QList<QVariant>> findings = {
            {Text("考号重复"), Text("000000001"), Text("李雷"), Text("a.Txt"), 2.0},
            {Text("考号重复"), Text("000000001"), Text("李雷"), Text("b.Txt"), 1.0},
            {Text("不在姓名库"), Text("000000003"), QVariant(), Text("a.Txt"), 1.0},
            {Text("不在姓名库"), Text("000000002"), QVariant(), Text("a.Txt"), 3.0},
            {Text("不在姓名库"), Text("000000009"), QVariant(), Text("b.Txt"), 2.0},
            {Text("无答题卡"), Text("000000007"), Text("王芳")},
        };
        CellRows rows = {{Text("班级"), Text("类别"), Text("考号"), Text("姓名"), Text("文件"), Text("行号"),
                          Text("字符数")}};
        // The class goes in front of each finding, so `classes` needs one entry for each of the
        // six findings, in their order. An empty entry becomes a null cell and not an empty
        // string, as in the row of a candidate without a class.
        for (qsizetype i = 0; i < findings.size(); ++i)
            rows.append(QList<QVariant>{classes.at(i).isEmpty() ? QVariant() : QVariant(classes.at(i))} +
                        findings.at(i));
        return rows;
    }
};

} // namespace

// The full export through the window: the dialog's answer names only the score workbook, and the
// four others get fixed names in the same folder.
TEST_F(ExcelExportTest, WritesTheFiveWorkbooksOfTheLastRun) {
    dialogs.answerFile(Out(QStringLiteral("年级.xls")));
    QStringList written;
    ASSERT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), &written),
              ExportOutcome::Written);
    // The save dialog opens in the exam folder.
    EXPECT_EQ(dialogs.fileRequests().mid(1),
              QStringList({QStringLiteral(
                               "Excel 文件(*.xls)|*.xls|Excel 工作簿 (*.xlsx)|*.xlsx|CSV 文件 (*.csv)|*.csv"),
                           program.folder.file(QStringLiteral("成绩表.xls"))}));
    // The list starts with the chosen file and then has the other workbooks in a fixed order; the
    // message below names them in the same order.
    EXPECT_EQ(written,
              QStringList({Out(QStringLiteral("年级.xls")), Out(QStringLiteral("正答率表.xls")),
                           Out(QStringLiteral("错答人数表.xls")), Out(QStringLiteral("成绩分析.xls")),
                           Out(QStringLiteral("试卷分析.xls"))}));
    // One message lists the files written and offers their folder.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Information);
    EXPECT_EQ(
        dialogs.shown()[0].text,
        QStringLiteral("导出完毕，已写入文件夹 %1：\n\n年级.xls\n正答率表.xls\n错答人数表.xls\n成绩分析.xls\n"
                       "试卷分析.xls")
            .arg(QDir::toNativeSeparators(program.folder.file(QStringLiteral("out")))));
    EXPECT_EQ(dialogs.shown()[0].folder, program.folder.file(QStringLiteral("out")));

    const ReadBook scores = ReadWithXlrd(Out(QStringLiteral("年级.xls")));
    ASSERT_EQ(scores.sheets.size(), 1);
    const ReadSheet &sheet = scores.sheets.first();
    EXPECT_EQ(sheet.name, QStringLiteral("Sheet 1"));
    // &P and &N are Excel's header and footer codes for the page number and the number of pages,
    // so they must reach the file unexpanded.
    EXPECT_EQ(sheet.footer, QStringLiteral("Page &P of &N"));
    // The average row has no exam number, so it comes first; the roster's name is filled in.
    EXPECT_TRUE(
        SameCells(sheet.rows, {
                                  {Text("考号"), Text("姓名"), Text("成绩"), Text("名次"), Text("单选"),
                                   Text("多选"), Text("T1"), Text("T2"), Text("T3"), Text("T4"), Text("T5")},
                                  {QVariant(), Text("平均分"), 8.0, 0.0, 3.33, 4.67},
                                  {Text("000000001"), Text("李雷"), 14.0, 1.0, 6.0, 8.0, Text("C"), Text("A"),
                                   Text("D"), Text("AB"), Text("ABCE")},
                                  {Text("000000002"), QVariant(), 4.0, 3.0, 0.0, 4.0, Text("A"), Text("C"),
                                   Text("AB"), Text("D"), Text("ABCE")},
                                  {Text("000000003"), QVariant(), 6.0, 2.0, 4.0, 2.0, Text("C"), Text("A"),
                                   Text("H"), Text("."), Text("ABC")},
                              }));
    // Each of the 11 captions is bold: four fixed columns, two groups and five questions. The
    // check of cell {1, 1} below makes sure that the bold font does not run on into the average
    // row.
    for (int column = 0; column < 11; ++column)
        EXPECT_TRUE(sheet.boldCells.contains({0, column})) << column;
    EXPECT_FALSE(sheet.boldCells.contains({1, 1}));

    const ReadBook rates = ReadWithXlrd(Out(QStringLiteral("正答率表.xls")));
    ASSERT_EQ(rates.sheets.size(), 1);
    const CellRows &rateRows = rates.sheets.first().rows;
    // One caption row and one row for each of the five questions.
    ASSERT_EQ(rateRows.size(), 6);
    QList<QVariant> captions = {Text("试卷类型"), Text("题号"), Text("答案"), Text("正答率"),
                                Text("错答人数")};
    // Ten letters with a count and a rate each add 20 columns to the five above, so the row of
    // question 1 has 25 cells.
    for (char letter = 'A'; letter <= 'J'; ++letter)
        captions << QStringLiteral("答%1人数").arg(QLatin1Char(letter))
                 << QStringLiteral("答%1率").arg(QLatin1Char(letter));
    // Question 1 was answered C, C and A, and the key has C: 2 of 3 cards give 66.67 and one wrong
    // answer. In the letter columns A has 1 card and 33.33, C has 2 cards and 66.67, and the
    // others are zero.
    EXPECT_TRUE(SameCells(
        rateRows.mid(0, 2),
        {captions, {Text("A"), 1.0, Text("C"), 66.67, 1.0, 1.0, 33.33, 0.0, 0.0, 2.0, 66.67, 0.0, 0.0,
                    0.0,       0.0, 0.0,       0.0,   0.0, 0.0, 0.0,   0.0, 0.0, 0.0, 0.0,   0.0}}));

    // A partly right answer counts as wrong here: card 000000003 answered ABC to question 5, which
    // still earns it the 2.0 in the group 多选, yet it is the one wrong answer of that question.
    EXPECT_TRUE(SameCells(
        ReadWithXlrd(Out(QStringLiteral("错答人数表.xls"))).sheets.first().rows,
        {{Text("题号"), Text("错答人数")}, {1.0, 1.0}, {2.0, 1.0}, {3.0, 2.0}, {4.0, 2.0}, {5.0, 1.0}}));
}

TEST_F(ExcelExportWithoutGroupsTest, HasNoGroupColumns) {
    dialogs.answerFile(Out(QStringLiteral("成绩表.xls")));
    ASSERT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
              ExportOutcome::Written);
    const CellRows rows = ReadWithFreeXl(Out(QStringLiteral("成绩表.xls"))).sheets.first().rows;
    // Without groups T1 follows the rank directly. The average row has values only in the name,
    // score and rank columns; its rank is 0 because it is no candidate.
    EXPECT_TRUE(SameCells(rows.mid(0, 2), {{Text("考号"), Text("姓名"), Text("成绩"), Text("名次"),
                                            Text("T1"), Text("T2"), Text("T3"), Text("T4"), Text("T5")},
                                           {QVariant(), Text("平均分"), 8.0, 0.0}}));
}

// The first three answers are names the export needs for its own statistics workbooks. If one were
// accepted, the score workbook and a statistics workbook would claim the same file, so each is
// refused with a message and the dialog opens again until the fourth name passes.
TEST_F(ExcelExportTest, ANameOfTheStatisticsWorkbooksIsRefusedAndAskedAgain) {
    dialogs.answerFile(Out(QStringLiteral("正答率表.xls")));
    dialogs.answerFile(Out(QStringLiteral("错答人数表.xls")));
    dialogs.answerFile(Out(QStringLiteral("成绩分析.xls")));
    dialogs.answerFile(Out(QStringLiteral("成绩.xls")));
    ASSERT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
              ExportOutcome::Written);
    // Three refusals and the final message.
    ASSERT_EQ(dialogs.shown().size(), 4);
    EXPECT_TRUE(dialogs.shown().at(0).text.contains(QStringLiteral("正答率表.xls")));
    EXPECT_TRUE(dialogs.shown().at(2).text.contains(QStringLiteral("“成绩分析.xls”是随成绩表一起写出")));
    EXPECT_TRUE(dialogs.shown().at(3).text.startsWith(QStringLiteral("导出完毕")));
    // A caption row, the average row and three cards; the rate workbook below has a caption row
    // and five questions, so neither was written over the other.
    EXPECT_EQ(ReadWithXlrd(Out(QStringLiteral("成绩.xls"))).sheets.first().rows.size(), 5);
    EXPECT_EQ(ReadWithXlrd(Out(QStringLiteral("正答率表.xls"))).sheets.first().rows.size(), 6);
}

TEST_F(ExcelExportTest, CancellingWritesNothingButTheNamesAreCopied) {
    // An empty path stands for a cancelled save dialog.
    dialogs.answerFile(QString());
    EXPECT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
              ExportOutcome::Cancelled);
    EXPECT_TRUE(QDir(program.folder.file(QStringLiteral("out"))).isEmpty());
    // The names are copied into CJK before the save dialog is shown, so cancelling the dialog does
    // not undo that change to the database.
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("select 姓名 from CJK where 考号 = '000000001'")),
              QList<QVariantList>({{"李雷"}}));
}

TEST_F(ExcelExportTest, AWorkbookThatCannotBeWrittenIsNamedAndNoneIsReplaced) {
    program.folder.write(QStringLiteral("out/成绩表.xls"), "an earlier score workbook");
    // A folder under the workbook's name cannot be replaced by a file, which makes the export fail
    // at a workbook that is neither the first nor the last.
    program.folder.makeFolder(QStringLiteral("out/错答人数表.xls"));
    dialogs.answerFile(Out(QStringLiteral("成绩表.xls")));
    EXPECT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
              ExportOutcome::Failed);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().icon, MessageIcon::Error);
    EXPECT_TRUE(dialogs.shown().first().text.contains(QStringLiteral("错答人数表.xls")));
    EXPECT_EQ(FileBytes(Out(QStringLiteral("成绩表.xls"))), QByteArray("an earlier score workbook"));
    // 正答率表.xls comes before the failing workbook in the export's order, so its absence shows that
    // no workbook gets its final name while another one fails.
    EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("正答率表.xls"))));
    // Hidden entries are included so that a leftover temporary would appear in the list as well.
    EXPECT_EQ(QDir(program.folder.file(QStringLiteral("out")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("成绩表.xls"), QStringLiteral("错答人数表.xls")}));
    // The busy state has to end on the failure path too, not just after a finished export.
    EXPECT_FALSE(dialogs.busy());
}

// Builds its own program because the fixture's SetUp already scores cards. Here only the key
// exists, so the export ends with an error before any file dialog is opened. A score table that
// exists but is empty has a different outcome, NothingToExport.
TEST(ExcelExport, WithoutAScoreTableNothingIsWritten) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    program.folder.write(QStringLiteral("Exam.DA"), FiveQuestionKey());
    EXPECT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
              ExportOutcome::Failed);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().at(0).caption, kErrorCaption);
    EXPECT_EQ(dialogs.shown().at(0).text, kNoResultsYet);
    EXPECT_TRUE(dialogs.fileRequests().isEmpty());
}

TEST(ExcelExport, SeventyThousandRecordsContinueOnASecondSheet) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    program.folder.write(QStringLiteral("Exam.DA"), FiveQuestionKey());
    QByteArray cards;
    // Each card has its own exam number, 100000000 to 100069999, and answers two questions. The
    // first answer cycles through ten characters, so card 69999 gets the one at index 9, an
    // underscore, which is checked in the last row.
    for (int i = 0; i < 70000; ++i)
        cards +=
            QByteArray("A") + QByteArray::number(100000000 + i) + "----" + "CADHW.>HG_"[i % 10] + "A\r\n";
    program.folder.write(QStringLiteral("big.Txt"), cards);
    ASSERT_TRUE(ScoreCards(program.database, QStringLiteral("Exam.DA"), {QStringLiteral("big.Txt")}));
    RebuildAnalyses(program.database);

    // A target passed in replaces the save dialog, so no answer is queued.
    const QString target = program.folder.file(QStringLiteral("all.xls"));
    ASSERT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), target, nullptr),
              ExportOutcome::Written);
    // With a target given, an ordinary export shows no message; this one appears because of the
    // number of records, which is 70000 cards plus the average row.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown().first().text.contains(QStringLiteral("70001 条记录")))
        << dialogs.shown().first().text.toStdString();

    const ReadBook book = ReadWithXlrd(target);
    ASSERT_EQ(book.sheets.size(), 2);
    EXPECT_EQ(book.sheets.at(1).name, QStringLiteral("Sheet 2"));
    // The .xls format allows 65536 rows on a sheet. The caption takes one, which leaves 65535
    // records for the first sheet.
    ASSERT_EQ(book.sheets.at(0).rows.size(), 65536);
    // 70001 - 65535 leaves 4466 records, and the repeated caption makes 4467 rows. Without the
    // repeated caption the second sheet could not be read on its own.
    ASSERT_EQ(book.sheets.at(1).rows.size(), 70001 - 65535 + 1);
    const QVariant caption = Text("考号");
    EXPECT_EQ(book.sheets.at(0).rows.first().first(), caption);
    EXPECT_EQ(book.sheets.at(1).rows.first().first(), caption);
    // Row 0 is the caption and row 1 the average, so the first candidate is in row 2.
    EXPECT_EQ(book.sheets.at(0).rows.at(2).first(), Text("100000000"));
    EXPECT_EQ(book.sheets.at(1).rows.last().first(), Text("100069999"));
    // There are no groups and so four columns precede the answers: column 4 is T1.
    EXPECT_EQ(book.sheets.at(1).rows.last().at(4), Text("_"));
}

TEST_F(ExcelExportTest, TheExportSubcommandWritesWhatTheButtonWrites) {
    // The target is relative and is resolved against the working directory passed as the second
    // argument, here the program folder.
    const ProgramRun run = RunQuillmark(
        {QStringLiteral("export"), QStringLiteral("--folder"), program.folder.path(), QStringLiteral("--key"),
         QStringLiteral("Exam.DA"), QStringLiteral("--to"), QStringLiteral("out/cli.xls")},
        program.folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The subcommand prints one line on standard output for each workbook written.
    EXPECT_EQ(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 5);
    EXPECT_EQ(ReadWithXlrd(Out(QStringLiteral("cli.xls"))).sheets.first().rows.size(), 5);

    // The command line cannot ask for another name, so a name reserved for a statistics workbook
    // ends the program with an error that quotes it.
    const ProgramRun clash = RunQuillmark(
        {QStringLiteral("export"), QStringLiteral("--folder"), program.folder.path(), QStringLiteral("--key"),
         QStringLiteral("Exam.DA"), QStringLiteral("--to"), Out(QStringLiteral("错答人数表.xls"))});
    EXPECT_NE(clash.exitCode, 0);
    EXPECT_TRUE(clash.err.contains(QStringLiteral("错答人数表.xls")));
}

// An export must not overwrite the database, the key or a card file, however the path to it is
// spelled. The command line refuses each spelling, while the window shows a message and asks
// again.
TEST_F(ExcelExportTest, TheProgramsOwnFilesAreNeverTargets) {
    program.folder.makeFolder(QStringLiteral("sub"));
    // A link with a harmless name that leads to the database; the case "../out/link.xls" is
    // refused only if links are followed.
    QFile::link(program.folder.file(QStringLiteral("DB.mdb")), Out(QStringLiteral("link.xls")));
    struct Case {
        QString target;   // as typed, from the folder "sub"
        QString protects; // the file of the program folder it would destroy
        QString reason;
    };
    // The spellings differ from the real names by dot segments, by letter case or by a link. Case
    // is ignored even where the file system would treat the two names as different files.
    // DB.mdb-journal is the name SQLite uses for the rollback journal of DB.mdb, and a foreign
    // file there could be taken for one, so it counts as part of the database.
    const QList<Case> cases = {
        {QStringLiteral("../DB.mdb"), QStringLiteral("DB.mdb"), QStringLiteral("数据库文件")},
        {QStringLiteral("./../db.MDB"), QStringLiteral("DB.mdb"), QStringLiteral("数据库文件")},
        {program.folder.file(QStringLiteral("DB.mdb-journal")), QStringLiteral("DB.mdb"),
         QStringLiteral("数据库文件")},
        {QStringLiteral("../out/link.xls"), QStringLiteral("DB.mdb"), QStringLiteral("数据库文件")},
        {QStringLiteral("../Exam.DA"), QStringLiteral("Exam.DA"), QStringLiteral("答案文件")},
        {QStringLiteral("../exam.da"), QStringLiteral("Exam.DA"), QStringLiteral("答案文件")},
        {QStringLiteral("../a.Txt"), QStringLiteral("a.Txt"), QStringLiteral("读卡文件")},
        {QStringLiteral("../A.TXT"), QStringLiteral("a.Txt"), QStringLiteral("读卡文件")},
    };
    for (const Case &c : cases) {
        // Read again for each case, so a change is blamed on the target that caused it.
        const QByteArray before = FileBytes(program.folder.file(c.protects));
        const ProgramRun run = RunQuillmark({QStringLiteral("export"), QStringLiteral("--folder"),
                                             program.folder.path(), QStringLiteral("--key"),
                                             QStringLiteral("Exam.DA"), QStringLiteral("--to"), c.target},
                                            program.folder.file(QStringLiteral("sub")));
        EXPECT_NE(run.exitCode, 0) << c.target.toStdString();
        EXPECT_TRUE(run.err.contains(c.reason) && run.err.contains(QStringLiteral("请另选一个文件名")))
            << c.target.toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(FileBytes(program.folder.file(c.protects)), before) << c.target.toStdString();
        // For most of these targets the statistics workbooks would land in the program folder, so
        // this file would be a trace of an export that had begun.
        EXPECT_FALSE(QFileInfo::exists(program.folder.file(QStringLiteral("正答率表.xls"))));
    }
    EXPECT_FALSE(QFileInfo::exists(program.folder.file(QStringLiteral("DB.mdb-journal"))));

    // In the window the save dialog asks again.
    dialogs.answerFile(program.folder.file(QStringLiteral("DB.mdb")));
    dialogs.answerFile(Out(QStringLiteral("成绩.xls")));
    ASSERT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
              ExportOutcome::Written);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.shown().first().text.contains(QStringLiteral("“DB.mdb”是本程序的数据库文件")));
    EXPECT_TRUE(dialogs.shown().last().text.startsWith(QStringLiteral("导出完毕")));
    // Each file dialog leaves three strings in the list, so six mean that it was opened twice.
    EXPECT_EQ(dialogs.fileRequests().size(), 6);
}

// The statistics workbooks written beside the score workbook are checked as it is: a link among them
// that leads to the database or a key file is refused before anything is written, on the command line
// and in the window, where the save dialog asks again.
TEST_F(ExcelExportTest, AWorkbookBesideTheTargetThatLinksToTheExamsFilesIsRefused) {
    // Both files are kept whole: the refusal on the command line comes before even the names are
    // copied into the database, so its bytes must not change at all.
    const QByteArray database = FileBytes(program.folder.file(QStringLiteral("DB.mdb")));
    const QByteArray key = FileBytes(program.folder.file(QStringLiteral("Exam.DA")));
    ASSERT_TRUE(
        QFile::link(program.folder.file(QStringLiteral("DB.mdb")), Out(QStringLiteral("正答率表.xls"))));
    ASSERT_TRUE(
        QFile::link(program.folder.file(QStringLiteral("Exam.DA")), Out(QStringLiteral("试卷分析.xlsx"))));
    // The statistics workbooks take the extension of the chosen file. An .xls target therefore
    // meets the link 正答率表.xls and an .xlsx target the link 试卷分析.xlsx, and each case runs into just
    // one of the two links.
    const struct {
        QString to;
        QString link;
    } cases[] = {
        {QStringLiteral("成绩表.xls"), QStringLiteral("正答率表.xls")},
        {QStringLiteral("成绩.xlsx"), QStringLiteral("试卷分析.xlsx")},
    };
    for (const auto &c : cases) {
        const ProgramRun run = RunQuillmark({QStringLiteral("export"), QStringLiteral("--folder"),
                                             program.folder.path(), QStringLiteral("--key"),
                                             QStringLiteral("Exam.DA"), QStringLiteral("--to"), Out(c.to)});
        EXPECT_EQ(run.exitCode, 1) << c.to.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("“%1”是指向 ").arg(c.link))) << run.err.toStdString();
        // Standard output lists the written workbooks, so it has to stay empty when the export is
        // refused.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_EQ(FileBytes(program.folder.file(QStringLiteral("DB.mdb"))), database);
    EXPECT_EQ(FileBytes(program.folder.file(QStringLiteral("Exam.DA"))), key);
    // The empty name lists the folder "out" itself: only the two links are there, with no workbook
    // and no temporary.
    EXPECT_EQ(QDir(Out(QString())).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({QStringLiteral("正答率表.xls"), QStringLiteral("试卷分析.xlsx")}));

    dialogs.answerFile(Out(QStringLiteral("成绩表.xls")));
    // The second answer lies in the program folder, where no link has the name of a statistics
    // workbook.
    dialogs.answerFile(program.folder.file(QStringLiteral("成绩表.xls")));
    ASSERT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
              ExportOutcome::Written);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.shown().first().text.startsWith(QStringLiteral("“正答率表.xls”是指向 ")));
    EXPECT_TRUE(dialogs.shown().last().text.startsWith(QStringLiteral("导出完毕")));
    // The whole file cannot be compared here, because the export in the window copies names into
    // the database. The SQLite header text at its start shows that it is still a database and not
    // a workbook.
    EXPECT_EQ(FileBytes(program.folder.file(QStringLiteral("DB.mdb"))).left(15),
              QByteArray("SQLite format 3"));
    // The refused link must still be a link, not a workbook that took its place.
    EXPECT_TRUE(QFileInfo(Out(QStringLiteral("正答率表.xls"))).isSymLink());
}

// The file the roster was imported from is recorded at the import and never replaced by an export,
// named or through a link, nor is a Roster.* beside it; a failed import keeps the record.
TEST_F(ExcelExportTest, TheRosterTheNamesCameFromIsNeverReplaced) {
    program.folder.makeFolder(QStringLiteral("名单"));
    const QByteArray roster = "考号,姓名\r\n000000001,李雷\r\n";
    program.folder.write(QStringLiteral("名单/班级名单.csv"), roster);
    program.folder.write(QStringLiteral("名单/Roster.xlsx"), "another roster");
    const QString source = program.folder.file(QStringLiteral("名单/班级名单.csv"));
    // Queues two confirmations for each import and passes the path as the roster source. It is
    // used for an import that succeeds and for one whose file does not exist.
    const auto import = [&](const QString &path) {
        dialogs.answerConfirm(true);
        dialogs.answerConfirm(true);
        RosterSource from;
        from.path = path;
        return RunRosterImport(program.database, dialogs, from, nullptr);
    };
    ASSERT_EQ(import(source), RosterImportOutcome::Imported) << dialogs.texts().join('\n').toStdString();
    // The file is missing, so this import fails after a successful one; the record read next must
    // still name the first file.
    ASSERT_EQ(import(program.folder.file(QStringLiteral("名单/没有.csv"))), RosterImportOutcome::Failed);
    QString recorded;
    QString error;
    ASSERT_TRUE(LoadRosterOrigin(program.database, &recorded, &error)) << error.toStdString();
    // The record holds the resolved path, so a link or another spelling can be recognised by
    // resolving the target and comparing the two.
    EXPECT_EQ(recorded, ResolvedPath(source));

    ASSERT_TRUE(QFile::link(source, Out(QStringLiteral("名单.csv"))));
    // The four targets are the recorded roster, a link to it, the Roster.xlsx beside it in
    // different letter case, and a Roster.xls in the program folder. The last one does not exist
    // and is refused all the same, so the name alone is enough.
    for (const QString &to :
         {source, Out(QStringLiteral("名单.csv")), program.folder.file(QStringLiteral("名单/roster.XLSX")),
          program.folder.file(QStringLiteral("Roster.xls"))}) {
        const ProgramRun run =
            RunQuillmark({QStringLiteral("export"), QStringLiteral("--folder"), program.folder.path(),
                          QStringLiteral("--key"), QStringLiteral("Exam.DA"), QStringLiteral("--to"), to});
        EXPECT_EQ(run.exitCode, 1) << to.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("导入姓名库时读取的名单文件"))) << run.err.toStdString();
    }
    EXPECT_EQ(FileBytes(source), roster);
    EXPECT_EQ(FileBytes(program.folder.file(QStringLiteral("名单/Roster.xlsx"))), "another roster");
    EXPECT_FALSE(QFileInfo::exists(program.folder.file(QStringLiteral("Roster.xls"))));
    // Other names in the roster's folder are the teacher's to use.
    const ProgramRun beside =
        RunQuillmark({QStringLiteral("export"), QStringLiteral("--folder"), program.folder.path(),
                      QStringLiteral("--key"), QStringLiteral("Exam.DA"), QStringLiteral("--to"),
                      program.folder.file(QStringLiteral("名单/成绩.csv"))});
    // The protection covers particular names and not the whole folder, so an export beside the
    // roster has to succeed.
    EXPECT_EQ(beside.exitCode, 0) << beside.err.toStdString();
}

// The export checks the score table against the current groups. Were it to go on with a missing
// column or an empty total, the workbook would show figures that no run produced.
TEST_F(ExcelExportTest, ColumnsTheLastRunDidNotFillAreRefusedAndNothingIsWritten) {
    program.folder.write(QStringLiteral("out/成绩表.xls"), "an earlier score workbook");
    // Each call starts the program anew, so it sees the changes the test has made to the database
    // in between.
    const auto exportTo = [&] {
        return RunQuillmark({QStringLiteral("export"), QStringLiteral("--folder"), program.folder.path(),
                             QStringLiteral("--key"), QStringLiteral("Exam.DA"), QStringLiteral("--to"),
                             Out(QStringLiteral("成绩表.xls"))});
    };
    QString error;
    // The group is added after the run, so DTSet lists it while CJK has no column for it.
    ASSERT_TRUE(AddGroup(program.database, {QStringLiteral("新组"), 1, 5}, &error));
    const ProgramRun added = exportTo();
    EXPECT_NE(added.exitCode, 0);
    EXPECT_TRUE(added.err.contains(QStringLiteral("成绩表 CJK 中没有“新组”列"))) << added.err.toStdString();

    // In the window: one warning box, no file dialog.
    EXPECT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
              ExportOutcome::Failed);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().caption, QStringLiteral("警告信息"));
    // The check comes before the save dialog, so the user is not asked for a name in vain.
    EXPECT_TRUE(dialogs.fileRequests().isEmpty());

    // A damaged table: a total a run never leaves empty.
    Exec(program.database, QStringLiteral("DELETE FROM DTSet WHERE 大题名称 = '新组'"));
    // The new group has been deleted first, since its missing column would otherwise be reported
    // again. Now one row lacks its total for 单选, and the message gives that count and the column.
    Exec(program.database, QStringLiteral("UPDATE CJK SET 单选 = NULL WHERE 考号 = '000000002'"));
    const ProgramRun damaged = exportTo();
    EXPECT_NE(damaged.exitCode, 0);
    EXPECT_TRUE(damaged.err.contains(QStringLiteral("成绩表 CJK 中有 1 行的“单选”为空")))
        << damaged.err.toStdString();

    EXPECT_EQ(QDir(program.folder.file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("成绩表.xls")}));
    EXPECT_EQ(FileBytes(Out(QStringLiteral("成绩表.xls"))), QByteArray("an earlier score workbook"));
}

TEST_F(ExcelExportTest, AFullDiskKeepsTheEarlierWorkbooks) {
    // Enough cards that the score workbook is larger than the database.
    QByteArray cards;
    // The 4000 cards replace the three of the fixture; only the size of the resulting score
    // workbook matters.
    for (int i = 0; i < 4000; ++i)
        cards += QByteArray("A") + QByteArray::number(100000000 + i) + "----CADHW\r\n";
    program.folder.write(QStringLiteral("a.Txt"), cards);
    ASSERT_TRUE(ScoreCards(program.database, QStringLiteral("Exam.DA"), {QStringLiteral("a.Txt")}));
    dialogs.answerFile(Out(QStringLiteral("成绩表.xls")));
    ASSERT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
              ExportOutcome::Written);
    Exec(program.database, QStringLiteral("UPDATE XMK SET 姓名 = '韩梅梅'"));
    // The bytes of all five workbooks are kept, because a failure in one must leave the others
    // unchanged too.
    QList<QByteArray> before;
    for (const QString &name : {kScoreWorkbookName, kRateWorkbookName, kWrongWorkbookName,
                                kAnalysisWorkbookName, kPaperWorkbookName})
        before.append(FileBytes(Out(name)));

    // Room for the database to change, not for the score workbook.
    const qint64 databaseSize = QFileInfo(program.folder.file(QStringLiteral("DB.mdb"))).size();
    // Guards the setup: the score workbook has to exceed the limit used below, or the run would
    // not fail and the test would prove nothing.
    ASSERT_GT(before.first().size(), databaseSize + 16 * 1024);
    // The limit applies to the size of a single file. At 16 KiB above the current size of the
    // database, it lets the database grow a little but stops the score workbook part way.
    const ProgramRun full = RunQuillmarkWithFileSizeLimit(
        {QStringLiteral("export"), QStringLiteral("--folder"), program.folder.path(), QStringLiteral("--key"),
         QStringLiteral("Exam.DA"), QStringLiteral("--to"), Out(kScoreWorkbookName)},
        QString(), databaseSize + 16 * 1024, true);
    EXPECT_NE(full.exitCode, 0);
    EXPECT_TRUE(full.err.contains(QStringLiteral("无法写入文件"))) << full.err.toStdString();
    QList<QByteArray> after;
    for (const QString &name : {kScoreWorkbookName, kRateWorkbookName, kWrongWorkbookName,
                                kAnalysisWorkbookName, kPaperWorkbookName})
        after.append(FileBytes(Out(name)));
    EXPECT_EQ(after, before);
    // The workbook that was cut off must be removed as well, not just kept away from its final
    // name.
    EXPECT_TRUE(TemporariesIn(program.folder.file(QStringLiteral("out"))).isEmpty());
}

// Covers two problems with names: a roster that fits no card is only reported and the export goes
// on, while names that cannot be stored end it.
TEST_F(ExcelExportTest, ARosterThatMatchesNoCardIsReportedAndNamesThatCannotBeCopiedStopTheExport) {
    Exec(program.database, QStringLiteral("DELETE FROM XMK"));
    // These exam numbers have eight digits and the cards have nine, so 0 of 3 cards find a name
    // even though the digits look alike.
    Exec(program.database,
         QStringLiteral("INSERT INTO XMK (考号, 姓名) VALUES ('00000001', '李雷'), ('00000002', '韩梅梅')"));
    dialogs.answerFile(Out(QStringLiteral("成绩表.xls")));
    ASSERT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
              ExportOutcome::Written);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.shown().first().text.contains(QStringLiteral("3 张答题卡中有 0 张找到了姓名")))
        << dialogs.texts().first().toStdString();
    EXPECT_TRUE(dialogs.shown().last().text.startsWith(QStringLiteral("导出完毕")));

    // Another program holds the database while a name must be written: no workbook without names.
    dialogs.clear();
    // One roster entry now matches a card whose name is still empty, so the export has something
    // to write and needs the write lock.
    Exec(program.database, QStringLiteral("UPDATE XMK SET 考号 = '000000001' WHERE 姓名 = '李雷'"));
    ProgramDatabase other(program.folder.path());
    QString error;
    ASSERT_TRUE(other.connect(&error));
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first change. The
    // program can still read through its own connection but cannot write.
    Exec(other, QStringLiteral("BEGIN IMMEDIATE"));
    // Keeps the wait for the lock at a tenth of a second, so the test does not sit through a
    // longer timeout.
    program.database.sql().setBusyTimeout(100);
    program.folder.write(QStringLiteral("out/成绩表.xls"), "an earlier score workbook");
    // No file answer is queued: the export must fail while copying the names, which comes before
    // the save dialog.
    EXPECT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
              ExportOutcome::Failed);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown().first().text.contains(QStringLiteral("正被另一个程序使用")));
    EXPECT_EQ(FileBytes(Out(QStringLiteral("成绩表.xls"))), QByteArray("an earlier score workbook"));
    // Ends the transaction and releases the lock before the connections are closed.
    Exec(other, QStringLiteral("COMMIT"));
}

// Statistics workbooks of an earlier export beside the chosen name: one question names them; "取消"
// keeps every old file and opens the save dialog again, "确定" replaces them.
TEST_F(ExcelExportTest, AsksOnceBeforeReplacingTheStatisticsWorkbooksBesideTheChosenName) {
    // The first name is the one that will be chosen, the others are statistics workbooks of an
    // earlier export. 试卷分析.xls is left out on purpose, so the question must not mention it.
    const QStringList names = {QStringLiteral("年级.xls"), kRateWorkbookName, kWrongWorkbookName,
                               kAnalysisWorkbookName};
    // Each file holds its own name, so a mix-up between two of them would be noticed as well as a
    // replacement.
    for (const QString &name : names)
        program.folder.write(QStringLiteral("out/") + name, "earlier " + name.toUtf8());
    const auto unchanged = [&] {
        for (const QString &name : names) {
            if (FileBytes(Out(name)) != "earlier " + name.toUtf8())
                return false;
        }
        return true;
    };
    // This first arg call fills %1 with the folder. %2 is then the lowest placeholder left, so a
    // later arg call fills in the list of files.
    const QString question = QStringLiteral("文件夹 %1 中已有 %2，导出时会一并替换。\n要替换吗？")
                                 .arg(QDir::toNativeSeparators(program.folder.file(QStringLiteral("out"))));

    // The chosen file exists too, but the question lists only the workbooks the user did not name.
    // Saying no leads back to the save dialog, and the empty second answer then cancels the
    // export.
    dialogs.answerFile(Out(QStringLiteral("年级.xls")));
    dialogs.answerConfirm(false);
    dialogs.answerFile(QString());
    EXPECT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
              ExportOutcome::Cancelled);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Question);
    EXPECT_EQ(dialogs.shown()[0].text,
              question.arg(QStringLiteral("正答率表.xls、错答人数表.xls、成绩分析.xls")));
    EXPECT_EQ(dialogs.fileRequests().size(), 6); // the save dialog opened again
    EXPECT_TRUE(unchanged());
    // No progress may appear before the question has been answered with yes, since nothing is
    // written until then.
    EXPECT_TRUE(dialogs.progress().isEmpty());

    // Only one of them there: the question names it alone.
    QFile::remove(Out(kRateWorkbookName));
    dialogs.clear();
    dialogs.answerFile(Out(QStringLiteral("年级.xls")));
    dialogs.answerConfirm(true);
    ASSERT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
              ExportOutcome::Written);
    ASSERT_EQ(dialogs.shown().size(), 2);
    // The rate workbook was removed, so it drops out of the question, although the export writes
    // it again.
    EXPECT_EQ(dialogs.shown()[0].text, question.arg(QStringLiteral("错答人数表.xls、成绩分析.xls")));
    EXPECT_TRUE(dialogs.shown()[1].text.startsWith(QStringLiteral("导出完毕")));
    // The analysis workbook has three sheets and the others one. The old contents were plain text,
    // so being readable as a workbook already shows that each file was replaced.
    for (const QString &name : names)
        EXPECT_EQ(ReadWithXlrd(Out(name)).sheets.size(), name == kAnalysisWorkbookName ? 3 : 1)
            << name.toStdString();
}

// The write reports every row read and written; cancelling at any step, while reading or writing any of
// the four workbooks, keeps the earlier workbooks and leaves no temporary.
TEST_F(ExcelExportTest, CancellingTheWriteKeepsTheEarlierWorkbooksAndLeavesNoTemporary) {
    // This first export runs to its end to learn the number of steps and to create the workbooks
    // that the cancelled exports must leave alone.
    dialogs.answerFile(Out(kScoreWorkbookName));
    ASSERT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
              ExportOutcome::Written);
    ASSERT_EQ(dialogs.progress().size(), 1);
    // Taken as a copy, because dialogs.clear() in the loop below discards the recorded progress
    // while its steps are still needed.
    const RecordingDialogs::Progress progress = dialogs.progress().first();
    EXPECT_EQ(progress.text, QStringLiteral("正在写入工作簿…"));
    EXPECT_TRUE(progress.cancellable);
    // 4 score rows and 5 questions, each read and written; the encoding also counts the caption rows.
    // The analysis workbook: 2 class rows and 4 bands (two per class) on three sheets; the paper
    // workbook: the rows of its four tables on four sheets.
    const QVariant paperRows =
        QueryRows(program.database,
                  QStringLiteral("select (select count(*) from SJFX) + (select count(*) from STFX) + "
                                 "(select count(*) from XXFX) + (select count(*) from BJXT)"))
            .value(0)
            .value(0);
    // The four paper tables must hold more than the five questions, so that empty tables cannot
    // satisfy the sum below.
    ASSERT_GT(paperRows.toInt(), 5);
    // The score sheet gives 4 rows and a caption, the rate and wrong answer sheets 5 rows and a
    // caption each. The analysis workbook adds 2 class rows, 4 bands, no data check row and 3
    // captions, and the paper workbook its rows and 4 captions. Together that is 30 plus the paper
    // rows.
    ASSERT_EQ(progress.steps.size(), 4 + 1 + 5 + 1 + 5 + 1 + (2 + 4 + 0) + 3 + paperRows.toInt() + 4);
    // The position has to grow with each step while the total stays fixed, and the last step
    // reaches the total, so the progress bar neither runs backwards nor stops short.
    for (qsizetype i = 1; i < progress.steps.size(); ++i) {
        EXPECT_GT(progress.steps[i].first, progress.steps[i - 1].first) << i;
        EXPECT_EQ(progress.steps[i].second, progress.steps[0].second) << i;
    }
    EXPECT_EQ(progress.steps.last().first, progress.steps.last().second);

    // A finished export would now write another name into the score workbook.
    Exec(program.database, QStringLiteral("UPDATE XMK SET 姓名 = '韩梅梅'"));
    QList<QByteArray> before;
    for (const QString &name : {kScoreWorkbookName, kRateWorkbookName, kWrongWorkbookName,
                                kAnalysisWorkbookName, kPaperWorkbookName})
        before.append(FileBytes(Out(name)));
    const int steps = int(progress.steps.size());
    // The points run from 0 to the last but one step and so fall into different sheets and
    // workbooks. Cancelling that late still has to leave the old files, so none can have been
    // replaced before all are complete.
    for (int cancelAt : {0, 2, 4, 5, 10, 18, 22, 28, steps - 1}) {
        dialogs.clear();
        dialogs.cancelProgressAfter(cancelAt);
        dialogs.answerFile(Out(kScoreWorkbookName));
        // The workbooks of the first export are in the folder, so the question about replacing
        // them comes before the progress and needs a yes to get as far as the cancel.
        dialogs.answerConfirm(true);
        EXPECT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
                  ExportOutcome::Cancelled)
            << cancelAt;
        // The question about the statistics workbooks, and nothing after the cancel.
        EXPECT_EQ(dialogs.shown().size(), 1) << cancelAt;
        QList<QByteArray> after;
        for (const QString &name : {kScoreWorkbookName, kRateWorkbookName, kWrongWorkbookName,
                                    kAnalysisWorkbookName, kPaperWorkbookName})
            after.append(FileBytes(Out(name)));
        EXPECT_EQ(after, before) << cancelAt;
        // The five workbooks of the first export and nothing else, hidden entries included.
        EXPECT_EQ(QDir(program.folder.file(QStringLiteral("out")))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .size(),
                  5)
            << cancelAt;
        EXPECT_TRUE(TemporariesIn(program.folder.file(QStringLiteral("out"))).isEmpty()) << cancelAt;
        EXPECT_FALSE(dialogs.busy());
    }
}

// An empty score table has an outcome of its own, distinct from the error for a missing one. The
// message appears only when the export would have opened the save dialog; with a target passed in,
// the caller gets just the outcome.
TEST_F(ExcelExportTest, AnEmptyScoreTableIsToldInTheWindowOnly) {
    Exec(program.database, QStringLiteral("DELETE FROM CJK"));
    EXPECT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), nullptr),
              ExportOutcome::NothingToExport);
    EXPECT_EQ(dialogs.texts(), QStringList({QStringLiteral("成绩表中没有数据，请先统计。")}));
    EXPECT_TRUE(dialogs.fileRequests().isEmpty());

    dialogs.clear();
    EXPECT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), Out(kScoreWorkbookName),
                             nullptr),
              ExportOutcome::NothingToExport);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Each sheet of "成绩分析.xls" holds its table cell for cell (read back by xlrd and FreeXL): numbers as
// numbers, exam numbers as text, the class first; a data check has the class of its card, or of its
// roster entry when classes come from the roster.
TEST_F(AnalysisWorkbookTest, TheAnalysisWorkbookHoldsTheClassTablesCellForCell) {
    const QString target = Out(kScoreWorkbookName);
    // With a target passed in, a successful export shows no message, so any text recorded here
    // would be a problem found on the way.
    ASSERT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), target, nullptr),
              ExportOutcome::Written);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(' ').toStdString();
    // Class "a" has the scores 14, 4 and 6: the mean is 8.0 and the standard deviation is the root
    // of 56/3, or 4.32. All five cards of both files sum to 44 and average 8.8, which gives the
    // -0.8 in the column 均分差. The data check is compared with rows written out by hand and not
    // with its table.
    const QList<CellRows> tables = {TableCells(program.database, QStringLiteral("BJTJ")),
                                    TableCells(program.database, QStringLiteral("FSD")),
                                    DataCheckSheet({"a", "b", "a", "a", "b", ""})};
    // The run's own figures, so that an empty or wrong table cannot pass.
    ASSERT_TRUE(SameCells(
        tables[0].mid(0, 2),
        {{Text("班级"), Text("人数"), Text("满分"), Text("平均分"), Text("标准差"), Text("最高分"),
          Text("最低分"), Text("中位数"), Text("及格人数"), Text("及格率"), Text("优秀人数"), Text("优秀率"),
          Text("低分人数"), Text("低分率"), Text("均分差"), Text("单选"), Text("多选")},
         {Text("a"), 3.0, 14.0, 8.0, 4.32, 14.0, 4.0, 6.0, 1.0, 33.33, 1.0, 33.33, 1.0, 33.33, -0.8, 3.33,
          4.67}}));
    ASSERT_EQ(tables[1].first(),
              QList<QVariant>({Text("班级"), Text("下限"), Text("上限"), Text("人数"), Text("比例")}));
    // Two score bands for each of three groups of rows, plus the captions.
    ASSERT_EQ(tables[1].size(), 1 + 2 * 3);

    const QStringList sheetNames = {QStringLiteral("班级分析"), QStringLiteral("分数段"),
                                    QStringLiteral("数据检查")};
    // The same file goes through two independent readers, so a cell that only one of them
    // understands does not pass.
    for (const ReadBook &book :
         {ReadWithXlrd(Out(kAnalysisWorkbookName)), ReadWithFreeXl(Out(kAnalysisWorkbookName))}) {
        ASSERT_EQ(book.sheets.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(book.sheets[i].name, sheetNames[i]);
            EXPECT_TRUE(SameCells(book.sheets[i].rows, tables[i])) << sheetNames[i].toStdString();
        }
    }

    // By the roster: the cards not in it are in 未分班, the candidate without a card in its class.
    AnalysisSettings settings;
    // Until now the classes were "a" and "b", after the card files. From here they come from the
    // roster.
    settings.classSource = ClassSource::Roster;
    QString error;
    // Rebuilding the class analysis is enough after the change of setting; the cards are not
    // scored again. The export that follows runs in another process and reads the rebuilt tables
    // from the database.
    ASSERT_TRUE(RebuildClassAnalysis(program.database, settings, nullptr, &error)) << error.toStdString();
    const ProgramRun run =
        RunQuillmark({QStringLiteral("export"), QStringLiteral("--folder"), program.folder.path(),
                      QStringLiteral("--key"), QStringLiteral("Exam.DA"), QStringLiteral("--to"), target});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const ReadBook byRoster = ReadWithXlrd(Out(kAnalysisWorkbookName));
    ASSERT_EQ(byRoster.sheets.size(), 3);
    EXPECT_TRUE(SameCells(byRoster.sheets[0].rows, TableCells(program.database, QStringLiteral("BJTJ"))));
    EXPECT_EQ(byRoster.sheets[0].rows.at(1).first(), Text("一班"));
    // Both cards of 000000001 move to 一班, whichever file they are in, and the three cards missing
    // from the roster go to 未分班. The candidate without a card, who had no class before, now has
    // 二班.
    EXPECT_TRUE(SameCells(byRoster.sheets[2].rows,
                          DataCheckSheet({"一班", "一班", "未分班", "未分班", "未分班", "二班"})));
}

// Results of a version without the class analysis: the three workbooks as before, and the final message
// (on the command line, stderr) says why "成绩分析.xls" is missing; an earlier one is neither asked about
// nor replaced.
TEST_F(ExcelExportTest, ResultsWithoutTheClassTablesLeaveTheAnalysisWorkbookOutAndSaySo) {
    // Removes the class analysis tables while the score table stays, so the score, rate and wrong
    // answer workbooks can still be written.
    for (const char *table : {"KSBJ", "BJTJ", "FSD", "SJJC"})
        Exec(program.database, QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    program.folder.write(QStringLiteral("out/成绩分析.xls"), "an earlier analysis workbook");
    const QString leftOut =
        QStringLiteral("没有写出 成绩分析.xls：数据库中还没有班级分析的结果（上次统计之前的"
                       "版本没有它们），请重新统计后再导出。");

    dialogs.answerFile(Out(kScoreWorkbookName));
    QStringList written;
    ASSERT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), QString(), &written),
              ExportOutcome::Written);
    // The paper workbook is missing from the list as well, although its own tables have not been
    // dropped, and the message names only the analysis workbook.
    EXPECT_EQ(written,
              QStringList({Out(kScoreWorkbookName), Out(kRateWorkbookName), Out(kWrongWorkbookName)}));
    // The final message is the only one: there was no question about the old analysis workbook,
    // because the export is not going to replace it.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Information);
    EXPECT_EQ(dialogs.shown()[0].text,
              QStringLiteral("导出完毕，已写入文件夹 %1：\n\n成绩表.xls\n正答率表.xls\n错答人数表.xls\n\n")
                      .arg(QDir::toNativeSeparators(program.folder.file(QStringLiteral("out")))) +
                  leftOut);
    EXPECT_EQ(FileBytes(Out(kAnalysisWorkbookName)), QByteArray("an earlier analysis workbook"));
    EXPECT_EQ(ReadWithXlrd(Out(kRateWorkbookName)).sheets.first().rows.size(), 6);

    const ProgramRun run = RunQuillmark(
        {QStringLiteral("export"), QStringLiteral("--folder"), program.folder.path(), QStringLiteral("--key"),
         QStringLiteral("Exam.DA"), QStringLiteral("--to"), Out(QStringLiteral("cli.xls"))});
    // A workbook that is left out is not a failure: the exit code stays 0, standard output lists
    // the three files and the reason goes to the error stream.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 3);
    EXPECT_TRUE(run.err.contains(leftOut)) << run.err.toStdString();
    EXPECT_EQ(FileBytes(Out(kAnalysisWorkbookName)), QByteArray("an earlier analysis workbook"));
}

// The analysis workbook is written last: when it cannot be, none of the four earlier workbooks is
// replaced and no temporary is left.
TEST_F(ExcelExportTest, AnAnalysisWorkbookThatCannotBeWrittenKeepsEveryEarlierWorkbook) {
    const QStringList names = {kScoreWorkbookName, kRateWorkbookName, kWrongWorkbookName};
    for (const QString &name : names)
        program.folder.write(QStringLiteral("out/") + name, "earlier " + name.toUtf8());
    // A folder in place of the workbook makes its write fail after the score, rate and wrong
    // answer workbooks have been prepared.
    program.folder.makeFolder(QStringLiteral("out/成绩分析.xls"));
    EXPECT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), Out(kScoreWorkbookName),
                             nullptr),
              ExportOutcome::Failed);
    // The error is shown even though the target was passed in; only the messages of an ordinary
    // successful export stay away in that case.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().icon, MessageIcon::Error);
    EXPECT_TRUE(dialogs.shown().first().text.contains(QStringLiteral("成绩分析.xls")))
        << dialogs.shown().first().text.toStdString();
    for (const QString &name : names)
        EXPECT_EQ(FileBytes(Out(name)), "earlier " + name.toUtf8()) << name.toStdString();
    EXPECT_TRUE(QFileInfo(Out(kAnalysisWorkbookName)).isDir());
    EXPECT_TRUE(TemporariesIn(program.folder.file(QStringLiteral("out"))).isEmpty());
}

// "试卷分析.xls" holds the paper analysis's four tables, one sheet each, cell for cell as stored (read
// back by xlrd and FreeXL); an empty figure leaves its cell empty.
TEST_F(AnalysisWorkbookTest, ThePaperWorkbookHoldsThePaperTablesCellForCell) {
    QStringList written;
    ASSERT_EQ(RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), Out(kScoreWorkbookName),
                             &written),
              ExportOutcome::Written);
    EXPECT_TRUE(written.contains(Out(kPaperWorkbookName))) << written.join(' ').toStdString();
    // Pairs each sheet name with the table behind it, in the order of the sheets in the workbook,
    // since the loop below compares them by index.
    const std::vector<std::pair<QString, QString>> sheets = {
        {QStringLiteral("试卷"), QStringLiteral("SJFX")},
        {QStringLiteral("小题"), QStringLiteral("STFX")},
        {QStringLiteral("选项"), QStringLiteral("XXFX")},
        {QStringLiteral("班级小题"), QStringLiteral("BJXT")}};
    // Every item of the five-question key, for each of the two classes, so that an empty table cannot pass.
    const CellRows items = TableCells(program.database, QStringLiteral("STFX"));
    ASSERT_EQ(items.size(), 1 + 5);
    // Two classes with five questions each and the caption row make 11, so this table has no extra
    // rows for all classes together.
    ASSERT_EQ(TableCells(program.database, QStringLiteral("BJXT")).size(), 1 + 2 * 5);
    for (const ReadBook &book :
         {ReadWithXlrd(Out(kPaperWorkbookName)), ReadWithFreeXl(Out(kPaperWorkbookName))}) {
        ASSERT_EQ(book.sheets.size(), qsizetype(sheets.size()));
        for (size_t i = 0; i < sheets.size(); ++i) {
            EXPECT_EQ(book.sheets[qsizetype(i)].name, sheets[i].first);
            EXPECT_TRUE(
                SameCells(book.sheets[qsizetype(i)].rows, TableCells(program.database, sheets[i].second)))
                << sheets[i].first.toStdString();
        }
    }

    // Without the paper tables the workbook is left out, an earlier one kept, and the command line says why.
    program.folder.write(QStringLiteral("out/试卷分析.xls"), "an earlier paper workbook");
    // The tables are dropped after the first export, so the run below finds the other results
    // complete and has to leave out just this workbook.
    for (const char *table : {"SJFX", "STFX", "XXFX", "BJXT"})
        Exec(program.database, QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    const ProgramRun run = RunQuillmark(
        {QStringLiteral("export"), QStringLiteral("--folder"), program.folder.path(), QStringLiteral("--key"),
         QStringLiteral("Exam.DA"), QStringLiteral("--to"), Out(kScoreWorkbookName)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("没有写出 试卷分析.xls：数据库中还没有试卷质量分析的结果，请重新统计后再导出。")))
        << run.err.toStdString();
    // The old file stays as it is because the export does not write this workbook at all.
    EXPECT_EQ(FileBytes(Out(kPaperWorkbookName)), QByteArray("an earlier paper workbook"));
}
