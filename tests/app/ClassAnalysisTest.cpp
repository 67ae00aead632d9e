#include "app/ClassAnalysisFlow.h"

#include "app/StatisticsRun.h"
#include "settings/GroupChanges.h"
#include "store/ClassTables.h"
#include "store/PaperTables.h"
#include "store/RosterTable.h"

#include "Database.h"
#include "HundredPointExam.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

namespace {

// Two classes: Class1 of five cards (odd: 100 = full marks, 85 on the excellence line, 60 twice on the
// pass line, 35), Class2 of four (even: 40 twice on the low line, 75, 90) after a blank line.
class ClassAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.folder.write(QStringLiteral("Exam.DA"), HundredPointKey());
        program.folder.write(QStringLiteral("Class1.Txt"),
                             HundredPointCard("202500001", 100) + HundredPointCard("202500002", 85) +
                                 HundredPointCard("202500003", 60) + HundredPointCard("202500004", 60) +
                                 HundredPointCard("202500005", 35));
        program.folder.write(QStringLiteral("Class2.Txt"),
                             "\r\n" + HundredPointCard("202500006", 40) + HundredPointCard("202500007", 75) +
                                 HundredPointCard("202500008", 40) + HundredPointCard("202500009", 90));
        ASSERT_TRUE(AddGroup(program.database, {QStringLiteral("前半"), 1, 10}, &error));
        request.keyFile = QStringLiteral("Exam.DA");
        request.cardFiles = {QStringLiteral("Class1.Txt"), QStringLiteral("Class2.Txt")};
    }

    bool Run() { return RunStatistics(program.database, request, RunObserver(), &summary, &error); }

    QList<QVariantList> Rows(const QString &sql) { return QueryRows(program.database, sql); }
    QList<QVariantList> ClassRows() { return Rows(QStringLiteral("select * from BJTJ order by rowid")); }
    QList<QVariantList> Tables() {
        QList<QVariantList> all;
        for (const char *table : {"KSBJ", "BJTJ", "FSD", "SJJC"})
            all += Rows(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
        return all;
    }
    QList<QVariantList> PaperTables() {
        QList<QVariantList> all;
        for (const char *table : {"SJFX", "STFX", "XXFX", "BJXT"})
            all += Rows(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
        return all;
    }

    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    RunRequest request;
    RunSummary summary;
    QString error;
};

} // namespace

// Every figure worked out by hand. Class1: sum 340, squares about the mean 2530, so sd = sqrt(506).
// Class2: sum 245, sd = sqrt(1918.75 / 4). All: sum 585, sd = sqrt(42575 / 9 - 65²).
TEST_F(ClassAnalysisTest, EveryFigureOfARunWithLinesInPercent) {
    ASSERT_TRUE(Run()) << error.toStdString();
    EXPECT_EQ(
        QueryColumns(program.database, QStringLiteral("select * from BJTJ")),
        QStringList({"班级", "人数", "满分", "平均分", "标准差", "最高分", "最低分", "中位数", "及格人数",
                     "及格率", "优秀人数", "优秀率", "低分人数", "低分率", "均分差", "前半"}));
    EXPECT_EQ(
        ClassRows(),
        QList<QVariantList>({
            {"Class1", 5, 100.0, 68.0, 22.49, 100.0, 35.0, 60.0, 4, 80.0, 2, 40.0, 1, 20.0, 3.0, 47.0},
            {"Class2", 4, 100.0, 61.25, 21.9, 90.0, 40.0, 57.5, 2, 50.0, 1, 25.0, 0, 0.0, -3.75, 45.0},
            {"全体", 9, 100.0, 65.0, 22.48, 100.0, 35.0, 60.0, 6, 66.67, 3, 33.33, 1, 11.11, 0.0, 46.11},
        }));
    const QList<QVariantList> bands = Rows(QStringLiteral("select * from FSD order by rowid"));
    ASSERT_EQ(bands.size(), 30);
    // Class1 from the top band, which is closed at full marks, down.
    EXPECT_EQ(bands.mid(0, 10), QList<QVariantList>({{"Class1", 90.0, 100.0, 1, 20.0},
                                                     {"Class1", 80.0, 90.0, 1, 20.0},
                                                     {"Class1", 70.0, 80.0, 0, 0.0},
                                                     {"Class1", 60.0, 70.0, 2, 40.0},
                                                     {"Class1", 50.0, 60.0, 0, 0.0},
                                                     {"Class1", 40.0, 50.0, 0, 0.0},
                                                     {"Class1", 30.0, 40.0, 1, 20.0},
                                                     {"Class1", 20.0, 30.0, 0, 0.0},
                                                     {"Class1", 10.0, 20.0, 0, 0.0},
                                                     {"Class1", 0.0, 10.0, 0, 0.0}}));
    QList<QVariantList> counts;
    for (const QVariantList &band : bands.mid(10))
        counts.append({band[0], band[3], band[4]});
    EXPECT_EQ(counts, QList<QVariantList>(
                          {{"Class2", 1, 25.0}, {"Class2", 0, 0.0},  {"Class2", 1, 25.0}, {"Class2", 0, 0.0},
                           {"Class2", 0, 0.0},  {"Class2", 2, 50.0}, {"Class2", 0, 0.0},  {"Class2", 0, 0.0},
                           {"Class2", 0, 0.0},  {"Class2", 0, 0.0},  {"全体", 2, 22.22},  {"全体", 1, 11.11},
                           {"全体", 1, 11.11},  {"全体", 2, 22.22},  {"全体", 0, 0.0},    {"全体", 2, 22.22},
                           {"全体", 1, 11.11},  {"全体", 0, 0.0},    {"全体", 0, 0.0},    {"全体", 0, 0.0}}));
    EXPECT_EQ(Rows(QStringLiteral("select * from KSBJ order by ID")),
              QList<QVariantList>({{1, "202500001", "Class1", "Class1.Txt", 1, 1},
                                   {2, "202500002", "Class1", "Class1.Txt", 2, 2},
                                   {3, "202500003", "Class1", "Class1.Txt", 3, 3},
                                   {4, "202500004", "Class1", "Class1.Txt", 4, 3},
                                   {5, "202500005", "Class1", "Class1.Txt", 5, 5},
                                   {6, "202500006", "Class2", "Class2.Txt", 2, 3},
                                   {7, "202500007", "Class2", "Class2.Txt", 3, 2},
                                   {8, "202500008", "Class2", "Class2.Txt", 4, 3},
                                   {9, "202500009", "Class2", "Class2.Txt", 5, 1}}));
    // KSBJ's ID is the card's row in CJK.
    EXPECT_EQ(
        Rows(QStringLiteral("select count(*) from KSBJ join CJK using (ID) where KSBJ.考号 = CJK.考号")),
        QList<QVariantList>({{9}}));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from SJJC")), QList<QVariantList>({{0}}));
    EXPECT_TRUE(summary.checks.isEmpty());
}

// Lines in points (and one with decimals), a band width that does not divide full marks: the rebuild
// stores the settings and changes only what they decide.
TEST_F(ClassAnalysisTest, LinesInPointsAndAnotherBandWidth) {
    ASSERT_TRUE(Run()) << error.toStdString();
    AnalysisSettings settings;
    settings.passLine = QStringLiteral("75");
    settings.excellentLine = QStringLiteral("90");
    settings.lowLine = QStringLiteral("40.5");
    settings.bandWidth = QStringLiteral("30");
    ASSERT_TRUE(RebuildClassAnalysis(program.database, settings, nullptr, &error)) << error.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select * from FXSet")),
              QList<QVariantList>({{"75", "90", "40.5", "30", "file"}}));
    EXPECT_EQ(
        Rows(QStringLiteral("select 班级, 及格人数, 及格率, 优秀人数, 优秀率, 低分人数, 低分率 from BJTJ")),
        QList<QVariantList>({{"Class1", 2, 40.0, 1, 20.0, 1, 20.0},
                             {"Class2", 2, 50.0, 1, 25.0, 2, 50.0},
                             {"全体", 4, 44.44, 2, 22.22, 3, 33.33}}));
    // Four bands: the top one [90, 100], closed at full marks.
    EXPECT_EQ(Rows(QStringLiteral("select * from FSD where 班级 = 'Class1' order by rowid")),
              QList<QVariantList>({{"Class1", 90.0, 100.0, 1, 20.0},
                                   {"Class1", 60.0, 90.0, 3, 60.0},
                                   {"Class1", 30.0, 60.0, 1, 20.0},
                                   {"Class1", 0.0, 30.0, 0, 0.0}}));
    AnalysisSettings stored;
    ASSERT_TRUE(LoadAnalysisSettings(program.database, &stored, &error));
    EXPECT_EQ(stored.lowLine, QStringLiteral("40.5"));
}

// The rebuild adds the paper analysis from the kept key; a new run takes those figures away again
// rather than leaving an earlier run's beside its own results.
// The run adds the paper analysis up while it scores; the rebuild reads the stored cards back. Both
// must give the same tables, and the run keeps the group share a rebuild stored.
TEST_F(ClassAnalysisTest, TheRunBuildsThePaperAnalysisAsTheRebuildDoes) {
    ASSERT_TRUE(Run()) << error.toStdString();
    const QList<QVariantList> fromRun = PaperTables();
    EXPECT_EQ(Rows(QStringLiteral("select 人数, 分组人数 from SJFX")), QList<QVariantList>({{9, 2}}));
    EXPECT_EQ(Rows(QStringLiteral("select distinct 班级 from BJXT order by rowid")),
              QList<QVariantList>({{"Class1"}, {"Class2"}}));

    ASSERT_TRUE(RebuildClassAnalysis(program.database, AnalysisSettings(), nullptr, &error))
        << error.toStdString();
    EXPECT_EQ(PaperTables(), fromRun);

    ASSERT_TRUE(RebuildClassAnalysis(program.database, AnalysisSettings(), nullptr, &error, 33))
        << error.toStdString();
    ASSERT_TRUE(Run()) << error.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select 分组比例, 分组人数 from SJFX")), QList<QVariantList>({{0.33, 3}}));
}

// With the class source set to roster, a card's class is its exam number's roster class; a card the
// roster lacks is in 未分班, listed after the classes (whose names sort after it), and found by the
// checks, as is a roster entry without a card.
TEST_F(ClassAnalysisTest, ClassesByRosterWithACardMissingFromIt) {
    QList<RosterRow> roster;
    for (int i = 1; i <= 8; ++i)
        roster.append({i + 1, QStringLiteral("20250000%1").arg(i), QStringLiteral("学生%1").arg(i),
                       i % 2 ? QStringLiteral("高一2班") : QStringLiteral("高一10班")});
    roster.append({10, QStringLiteral("202500099"), QStringLiteral("赵九"), QStringLiteral("高一2班")});
    int count = 0;
    ASSERT_TRUE(ReplaceRosterRows(program.database, roster, &count, &error)) << error.toStdString();
    AnalysisSettings settings;
    settings.classSource = ClassSource::Roster;
    ASSERT_TRUE(Run()) << error.toStdString();
    DataCheckSummary checks;
    ASSERT_TRUE(RebuildClassAnalysis(program.database, settings, &checks, &error)) << error.toStdString();

    EXPECT_EQ(Rows(QStringLiteral("select 班级, 人数, 平均分 from BJTJ order by rowid")),
              QList<QVariantList>(
                  {{"高一2班", 4, 67.5}, {"高一10班", 4, 56.25}, {"未分班", 1, 90.0}, {"全体", 9, 65.0}}));
    EXPECT_EQ(Rows(QStringLiteral("select ID, 班级, 班级名次 from KSBJ where ID in (1, 2, 9) order by ID")),
              QList<QVariantList>({{1, "高一2班", 1}, {2, "高一10班", 1}, {9, "未分班", 1}}));
    EXPECT_EQ(Rows(QStringLiteral("select 班级 from BJXT group by 班级 order by min(rowid)")),
              QList<QVariantList>({{"高一2班"}, {"高一10班"}, {"未分班"}}));
    EXPECT_EQ(Rows(QStringLiteral("select * from SJJC order by rowid")),
              QList<QVariantList>({{"不在姓名库", "202500009", QVariant(), "Class2.Txt", 5, QVariant()},
                                   {"无答题卡", "202500099", "赵九", QVariant(), QVariant(), QVariant()}}));
    EXPECT_EQ(checks.notInRoster, 1);
    EXPECT_EQ(checks.withoutCard, 1);
    EXPECT_EQ(checks.firstLines, QStringList({"考号 202500009 不在姓名库：Class2.Txt 第 5 行",
                                              "姓名库中的考号 202500099（赵九）没有答题卡"}));
}

// An exam number on two cards in two files is reported with both places; the run still completes.
// When more than a tenth of the cards repeat a number, the setting is the likely cause and the message
// says so instead of listing them.
TEST_F(ClassAnalysisTest, DuplicateExamNumbersAcrossTwoFiles) {
    program.folder.write(QStringLiteral("Class2.Txt"),
                         "\r\n" + HundredPointCard("202500006", 40) + HundredPointCard("202500003", 75) +
                             HundredPointCard("202500008", 40) + HundredPointCard("202500003", 90));
    QByteArray others;
    for (int i = 10; i < 31; ++i)
        others += HundredPointCard(QByteArray::number(202500000 + i).constData(), 50);
    program.folder.write(QStringLiteral("Class3.Txt"), others);
    const QList<QVariantList> rows = {{"考号重复", "202500003", QVariant(), "Class1.Txt", 3, QVariant()},
                                      {"考号重复", "202500003", QVariant(), "Class2.Txt", 3, QVariant()},
                                      {"考号重复", "202500003", QVariant(), "Class2.Txt", 5, QVariant()}};
    const struct {
        QStringList files;
        QString text;
    } cases[] = {
        // 3 of 30 cards: a tenth.
        {{"Class1.Txt", "Class2.Txt", "Class3.Txt"},
         "数据检查：1 个考号重复。\n"
         "考号 202500003 重复：Class1.Txt 第 3 行，Class2.Txt 第 3 行，Class2.Txt 第 5 行"},
        // 3 of 9.
        {{"Class1.Txt", "Class2.Txt"},
         "数据检查：1 个考号重复。\n3 张答题卡（共 9 张）的考号与别的答题卡重复，多半是考号位数或左取/右取"
         "设置得不对：请检查这两项后重新统计。"},
    };
    for (const auto &c : cases) {
        request.cardFiles = c.files;
        ASSERT_TRUE(Run()) << error.toStdString();
        EXPECT_EQ(Rows(QStringLiteral("select * from SJJC order by rowid")), rows);
        EXPECT_EQ(summary.checks.duplicateNumbers, 1);
        EXPECT_EQ(DataCheckText(summary.checks), c.text);
    }
}

// A line too short to hold the exam number and an answer (the reader lost the rest) is no card: it is
// left out of every figure and reported with its file and line, and a rebuild of the analysis keeps
// the finding. A run of nothing but such lines has no cards.
TEST_F(ClassAnalysisTest, ACutOffLineIsNoCardButAFinding) {
    program.folder.write(QStringLiteral("Class2.Txt"),
                         "\r\n" + HundredPointCard("202500006", 40) + "A20230\r\n" +
                             HundredPointCard("202500007", 75) + HundredPointCard("202500008", 40) +
                             HundredPointCard("202500009", 90) + "A202500010----");
    const QList<QVariantList> findings = {{"答题卡不完整", "20230", QVariant(), "Class2.Txt", 3, 6},
                                          {"答题卡不完整", "202500010", QVariant(), "Class2.Txt", 7, 14}};
    const QString text = QStringLiteral("数据检查：2 行不是完整的答题卡。\n"
                                        "Class2.Txt 第 3 行只有 6 个字符，不是完整的答题卡\n"
                                        "Class2.Txt 第 7 行只有 14 个字符，不是完整的答题卡");
    ASSERT_TRUE(Run()) << error.toStdString();
    EXPECT_EQ(summary.cards, 9);
    EXPECT_EQ(Rows(QStringLiteral("select count(*), max(名次) from CJK where 考号 is not null")),
              QList<QVariantList>({{9, 9}}));
    EXPECT_EQ(Rows(QStringLiteral("select 人数, 平均分 from BJTJ where 班级 = '全体'")),
              QList<QVariantList>({{9, 65.0}}));
    EXPECT_EQ(Rows(QStringLiteral("select * from SJJC order by rowid")), findings);
    EXPECT_EQ(summary.checks.shortLines, 2);
    EXPECT_EQ(DataCheckText(summary.checks), text);

    DataCheckSummary checks;
    AnalysisSettings settings;
    settings.passLine = QStringLiteral("50%");
    ASSERT_TRUE(RebuildClassAnalysis(program.database, settings, &checks, &error)) << error.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select * from SJJC order by rowid")), findings);
    EXPECT_EQ(DataCheckText(checks), text);

    const QList<QVariantList> scores = Rows(QStringLiteral("select * from CJK order by ID"));
    program.folder.write(QStringLiteral("Class1.Txt"), "A20230\r\nA2025\r\n");
    program.folder.write(QStringLiteral("Class2.Txt"), "B123\r\n");
    EXPECT_FALSE(Run());
    EXPECT_EQ(error, QStringLiteral(
                         "选择的读卡文件中没有答题卡：3 行都不是完整的答题卡（如 %1 第 1 行只有 6 个字符）")
                         .arg(program.folder.file(QStringLiteral("Class1.Txt"))));
    EXPECT_EQ(Rows(QStringLiteral("select * from CJK order by ID")), scores);
    EXPECT_EQ(Rows(QStringLiteral("select * from SJJC order by rowid")), findings);
}

// A run that fails, in the scoring or in the analysis itself, keeps the previous tables and results.
TEST_F(ClassAnalysisTest, AFailedRunKeepsTheOldTables) {
    ASSERT_TRUE(Run()) << error.toStdString();
    const QList<QVariantList> before = Tables();
    const QList<QVariantList> scores = Rows(QStringLiteral("select * from CJK order by ID"));
    const QList<QVariantList> paper = PaperTables();
    ASSERT_EQ(before.size(), 9 + 3 + 30);
    ASSERT_FALSE(paper.isEmpty());

    program.folder.write(QStringLiteral("Class1.Txt"), HundredPointCard("202500001", 50));
    program.folder.write(QStringLiteral("Class2.Txt"), "A1234567890123456789----ABCD\r\n");
    request.width = 19;
    EXPECT_FALSE(Run());
    EXPECT_TRUE(error.contains(QStringLiteral("超过 18 个字符"))) << error.toStdString();
    EXPECT_EQ(Tables(), before);

    // Stored settings that split full marks into too many bands fail the analysis, and with it the run.
    request.width = 9;
    program.folder.write(QStringLiteral("Class2.Txt"), HundredPointCard("202500009", 90));
    Exec(program.database,
         QStringLiteral("create table FXSet (及格线 TEXT, 优秀线 TEXT, 低分线 TEXT, 分数段 TEXT, "
                        "班级来源 TEXT)"));
    Exec(program.database, QStringLiteral("insert into FXSet values ('60%', '85%', '40%', '0.05', 'file')"));
    EXPECT_FALSE(Run());
    EXPECT_EQ(
        error,
        QStringLiteral("分数段宽度 0.05 分把满分 100 分成 2000 段，最多可以分 1000 段。请加大分数段宽度。"));
    EXPECT_EQ(Tables(), before);
    EXPECT_EQ(PaperTables(), paper);
    EXPECT_EQ(Rows(QStringLiteral("select * from CJK order by ID")), scores);
}

// Rebuilding needs a run's tables; refused settings change nothing.
TEST_F(ClassAnalysisTest, RebuildRefusals) {
    AnalysisSettings settings;
    EXPECT_FALSE(RebuildClassAnalysis(program.database, settings, nullptr, &error));
    EXPECT_EQ(error, kClassAnalysisNeedsRun);

    ASSERT_TRUE(Run()) << error.toStdString();
    const QList<QVariantList> before = Tables();
    settings.excellentLine = QStringLiteral("85 %%");
    EXPECT_FALSE(RebuildClassAnalysis(program.database, settings, nullptr, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("优秀线“85 %%”不是百分数"))) << error.toStdString();
    EXPECT_EQ(Tables(), before);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from sqlite_master where name = 'FXSet'")),
              QList<QVariantList>({{0}}));
}

// A file's class is its name without the extension: files that differ only there share a class, in the
// order its first card was met; a name that differs in letter case is a class of its own.
TEST_F(ClassAnalysisTest, FilesOfOneNameShareTheirClass) {
    program.folder.write(QStringLiteral("class1.Txt"), HundredPointCard("202500010", 50));
    program.folder.write(QStringLiteral("Class1.dat"),
                         HundredPointCard("202500011", 100) + HundredPointCard("202500012", 0));
    program.folder.write(QStringLiteral("Empty.Txt"), "\r\n");
    request.cardFiles = {QStringLiteral("Class2.Txt"), QStringLiteral("Empty.Txt"),
                         QStringLiteral("Class1.dat"), QStringLiteral("class1.Txt"),
                         QStringLiteral("Class1.Txt")};
    ASSERT_TRUE(Run()) << error.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select 文件, 班级, count(*) from KSBJ group by 文件 order by min(ID)")),
              QList<QVariantList>({{"Class2.Txt", "Class2", 4},
                                   {"Class1.dat", "Class1", 2},
                                   {"class1.Txt", "class1", 1},
                                   {"Class1.Txt", "Class1", 5}}));
    EXPECT_EQ(Rows(QStringLiteral("select 班级, 人数, 最高分, 最低分 from BJTJ order by rowid")),
              QList<QVariantList>({{"Class1", 7, 100.0, 0.0},
                                   {"class1", 1, 50.0, 50.0},
                                   {"Class2", 4, 90.0, 40.0},
                                   {"全体", 12, 100.0, 0.0}}));
    EXPECT_EQ(Rows(QStringLiteral("select 班级, count(*) from BJXT group by 班级 order by min(rowid)")),
              QList<QVariantList>({{"Class1", 20}, {"class1", 20}, {"Class2", 20}}));
}
