/*
 * Writes small hand-made class and paper analyses to a started program's database, loads them
 * again and compares each field with what was written. A round trip cannot tell a stored NULL from
 * an empty text or a zero once the loader has turned both into the same value, so plain SQL also
 * checks the raw columns. Each test starts its own program and has to write before it loads.
 * Sample builders supply the data, so the expected values in the SQL checks depend on the numbers
 * in those builders.
 */
#include "store/ClassTables.h"
#include "store/PaperTables.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

namespace {

// Values are given by position, so they must follow the order in which the row's members are
// declared. The offset moves just the mean and the median, which is enough to tell rows apart:
// 1.25 gives 62.75 and 63.25. The rates fit a count of 3, with 2 of 3 as 66.67 and 1 of 3 as
// 33.33.
ClassStatsRow StatsRow(const QString &className, double offset, std::vector<double> groupMeans) {
    return {className, 3,     100, 61.5 + offset, 12.25, 90,    40,   62 + offset,
            2,         66.67, 1,   33.33,         1,     33.33, -1.5, groupMeans};
}

// Two classes and 全体 with a score band each, and a finding of every kind: a short line (with and without
// its bytes), a duplicate, a card the roster lacks, a roster entry without a card (no file, line or name).
ClassTables SampleClassTables(const QStringList &groupNames) {
    ClassTables tables;
    tables.groupNames = groupNames;
    tables.classNames = {QStringLiteral("1班"), QStringLiteral("2班")};
    // One mean for each group, so names and means stay the same length: two groups give 2.5 and
    // 3.5, and no groups give an empty vector. The means differ by group, so columns read back in
    // the wrong order show up.
    std::vector<double> means(size_t(groupNames.size()));
    for (size_t g = 0; g < means.size(); ++g)
        means[g] = 2.5 + double(g);
    tables.stats = {StatsRow(QStringLiteral("1班"), 0, means), StatsRow(QStringLiteral("2班"), 1.25, means),
                    StatsRow(kWholeRunClass, 0.5, means)};
    // The second band has a count and share of zero and must still come back as a row.
    tables.bands = {{QStringLiteral("1班"), 90, 100, 1, 33.33}, {kWholeRunClass, 0, 10, 0, 0}};
    // The last two numbers are the line and the length. A length of 0 means two things here: for a
    // short line it is a real value and is stored as 0, while for the other kinds it is stored as
    // NULL.
    tables.checks = {
        {DataCheckKind::ShortLine, QStringLiteral("0001"), QString(), QStringLiteral("a.Txt"), 3, 12},
        {DataCheckKind::ShortLine, QString(), QString(), QStringLiteral("a.Txt"), 4, 0},
        {DataCheckKind::DuplicateExamNumber, QStringLiteral("0002"), QStringLiteral("张三"),
         QStringLiteral("b.Txt"), 7, 0},
        {DataCheckKind::NotInRoster, QStringLiteral("0003"), QString(), QStringLiteral("b.Txt"), 8, 0},
        {DataCheckKind::NoCard, QStringLiteral("0004"), QStringLiteral("李四"), QString(), 0, 0},
    };
    return tables;
}

// Puts the numeric fields into one vector so that a single comparison covers them and a failure
// prints them together. The class name and the group means are left out and compared separately. A
// new numeric field has to be added here, or the round trip will not check it.
std::vector<double> Figures(const ClassStatsRow &row) {
    return {double(row.count), row.fullMarks,
            row.mean,          row.standardDeviation,
            row.highest,       row.lowest,
            row.median,        double(row.passCount),
            row.passRate,      double(row.excellentCount),
            row.excellentRate, double(row.lowCount),
            row.lowRate,       row.meanDifference};
}

// The comparison of doubles is exact, with no tolerance, so a figure such as 66.67 must come back
// without rounding. The class name is added to the message to show which row differs.
void ExpectSameStats(const ClassStatsRow &got, const ClassStatsRow &want) {
    EXPECT_EQ(got.className, want.className);
    EXPECT_EQ(Figures(got), Figures(want)) << want.className.toStdString();
    EXPECT_EQ(got.groupMeans, want.groupMeans) << want.className.toStdString();
}

// The parameter is the list of group names, which become columns of the class table.
class ClassTablesRoundTrip : public testing::TestWithParam<QStringList> {};

} // namespace

// Group columns are named by the teacher and may hold quotes and brackets: the class table's group means
// are read back under the names they were written with, on either path to the database.
TEST_P(ClassTablesRoundTrip, EveryColumnReadsBackAsWritten) {
    // Declared before the program that is built from it, so it is destroyed after it.
    RecordingDialogs dialogs;
    StartedProgram program(dialogs);
    QString error;
    const ClassTables written = SampleClassTables(GetParam());
    ASSERT_TRUE(WriteClassTables(program.database, written, &error)) << error.toStdString();

    // The summary of the stored run has to yield the full marks of 100 that the sample rows carry,
    // and the group names in their written order.
    StoredClassRun run;
    ASSERT_TRUE(LoadStoredClassRun(program.database, &run, &error)) << error.toStdString();
    EXPECT_TRUE(run.present);
    EXPECT_EQ(run.fullMarks, 100);
    EXPECT_EQ(run.groupNames, GetParam());

    std::vector<ClassStatsRow> stats;
    QStringList groupNames;
    ASSERT_TRUE(LoadClassStats(program.database, &stats, &groupNames, &error)) << error.toStdString();
    EXPECT_EQ(groupNames, GetParam());
    // An assertion rather than an expectation, since the loop below indexes both vectors with the
    // same i.
    ASSERT_EQ(stats.size(), written.stats.size());
    for (size_t i = 0; i < stats.size(); ++i)
        ExpectSameStats(stats[i], written.stats[i]);

    std::vector<ScoreBandRow> bands;
    ASSERT_TRUE(LoadScoreBands(program.database, &bands, &error)) << error.toStdString();
    ASSERT_EQ(bands.size(), written.bands.size());
    for (size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].className, written.bands[i].className);
        EXPECT_EQ(std::make_tuple(bands[i].lower, bands[i].upper, bands[i].count, bands[i].share),
                  std::make_tuple(written.bands[i].lower, written.bands[i].upper, written.bands[i].count,
                                  written.bands[i].share));
    }

    std::vector<DataCheckRow> checks;
    ASSERT_TRUE(LoadDataChecks(program.database, &checks, &error)) << error.toStdString();
    ASSERT_EQ(checks.size(), written.checks.size());
    for (size_t i = 0; i < checks.size(); ++i) {
        // A null QString equals an empty one, so this passes whether a missing name was stored as
        // NULL or as an empty text; EmptyValuesAreStoredAsBefore tells the two apart.
        const DataCheckRow &got = checks[i], &want = written.checks[i];
        EXPECT_EQ(std::make_tuple(got.kind, got.examNumber, got.name, got.file, got.line, got.length),
                  std::make_tuple(want.kind, want.examNumber, want.name, want.file, want.line, want.length))
            << i;
    }
}

// No groups, plain names, then names that break careless quoting of column names. The last one
// already holds a doubled quote: if it were put into SQL unescaped, it would come back with a
// single quote.
INSTANTIATE_TEST_SUITE_P(GroupNames, ClassTablesRoundTrip,
                         testing::Values(QStringList(),
                                         QStringList({QStringLiteral("选择"), QStringLiteral("填空")}),
                                         QStringList({QStringLiteral("选\"择"), QStringLiteral("\"]多选"),
                                                      QStringLiteral("a\"\"b")})));

// What the class tables hold as NULL, read by plain SQL: a missing name; a roster entry's file and line;
// the bytes of anything but a short line.
TEST(ClassTables, EmptyValuesAreStoredAsBefore) {
    RecordingDialogs dialogs;
    StartedProgram program(dialogs);
    QString error;
    ASSERT_TRUE(WriteClassTables(program.database, SampleClassTables({}), &error)) << error.toStdString();
    const QVariant null;
    // The second row shows the difference between the columns: its missing exam number is an empty
    // text, its missing name is NULL, and its length of 0 stays 0.
    EXPECT_EQ(
        QueryRows(program.database, QStringLiteral("SELECT 类别, 考号, 姓名, 文件, 行号, 字符数 FROM SJJC")),
        QList<QVariantList>({{"答题卡不完整", "0001", null, "a.Txt", 3, 12},
                             {"答题卡不完整", "", null, "a.Txt", 4, 0},
                             {"考号重复", "0002", "张三", "b.Txt", 7, null},
                             {"不在姓名库", "0003", null, "b.Txt", 8, null},
                             {"无答题卡", "0004", "李四", null, null, null}}));
    // The sample has no groups here, so the table has just its fixed columns, and both their names
    // and their order are checked.
    EXPECT_EQ(QueryColumns(program.database, QStringLiteral("SELECT * FROM BJTJ")),
              QStringList({"班级", "人数", "满分", "平均分", "标准差", "最高分", "最低分", "中位数",
                           "及格人数", "及格率", "优秀人数", "优秀率", "低分人数", "低分率", "均分差"}));
}

namespace {

PaperAnalysisTables SamplePaperTables() {
    PaperAnalysisTables tables;
    // The item count is 3 although two items are listed, so it has to be read from the stored
    // figure and not counted from the item rows.
    tables.paper = {3, 120, 10, 6.25, 1.5, 0.8125, 0.6614, 33, 40};
    tables.items = {
        {1, QStringLiteral("A"), 2, 1.5, 0.75, 0.4, QStringLiteral("优"), 0.5, 0.7, QString()},
        {2, QStringLiteral("BD"), 4, std::nullopt, std::nullopt, std::nullopt, QString(), std::nullopt,
         std::nullopt, kWarningWrongKey + QStringLiteral("；") + kWarningUnchosen},
    };
    // The counts agree with the paper figures: 90 and 30 make the 120 cards, and the upper counts
    // 40 and 0 and the lower counts 10 and 30 each make the group size of 40.
    tables.options = {{1, QStringLiteral("A"), 90, 40, 10}, {1, QStringLiteral("B"), 30, 0, 30}};
    tables.classRates = {{QStringLiteral("1班"), 1, 75}, {QStringLiteral("1班"), 2, 12.5}};
    return tables;
}

} // namespace

// Every figure of the paper analysis reads back as written, an empty one as empty; the stored NULLs are
// those of before: empty figures and an empty grade, but not empty warnings.
TEST(PaperTables, EveryColumnReadsBackAsWritten) {
    RecordingDialogs dialogs;
    StartedProgram program(dialogs);
    QString error;
    const PaperAnalysisTables written = SamplePaperTables();
    ASSERT_TRUE(WritePaperTables(program.database, written, &error)) << error.toStdString();

    PaperAnalysisTables read;
    bool present = false;
    ASSERT_TRUE(LoadPaperTables(program.database, &read, &present, &error)) << error.toStdString();
    ASSERT_TRUE(present);
    const PaperFigures &p = read.paper, &w = written.paper;
    EXPECT_EQ(std::make_tuple(p.itemCount, p.cardCount, p.fullMarks, p.mean, p.standardDeviation,
                              p.reliability, p.measurementError, p.groupPercent, p.groupSize),
              std::make_tuple(w.itemCount, w.cardCount, w.fullMarks, w.mean, w.standardDeviation,
                              w.reliability, w.measurementError, w.groupPercent, w.groupSize));
    ASSERT_EQ(read.items.size(), written.items.size());
    for (size_t i = 0; i < read.items.size(); ++i) {
        // An empty optional equals only another empty one, so a NULL figure that was loaded as 0
        // would fail here.
        const ItemFigures &g = read.items[i], &x = written.items[i];
        EXPECT_EQ(std::make_tuple(g.number, g.answer, g.fullMarks, g.mean, g.difficulty, g.discrimination,
                                  g.discriminationBand, g.correlation, g.alphaIfDeleted, g.warnings),
                  std::make_tuple(x.number, x.answer, x.fullMarks, x.mean, x.difficulty, x.discrimination,
                                  x.discriminationBand, x.correlation, x.alphaIfDeleted, x.warnings))
            << i;
    }
    ASSERT_EQ(read.options.size(), written.options.size());
    for (size_t i = 0; i < read.options.size(); ++i) {
        const OptionCount &g = read.options[i], &x = written.options[i];
        EXPECT_EQ(std::make_tuple(g.number, g.letter, g.count, g.upperCount, g.lowerCount),
                  std::make_tuple(x.number, x.letter, x.count, x.upperCount, x.lowerCount));
    }
    ASSERT_EQ(read.classRates.size(), written.classRates.size());
    for (size_t i = 0; i < read.classRates.size(); ++i)
        EXPECT_EQ(
            std::make_tuple(read.classRates[i].className, read.classRates[i].number, read.classRates[i].rate),
            std::make_tuple(written.classRates[i].className, written.classRates[i].number,
                            written.classRates[i].rate));

    const QVariant null;
    // The group share is given as 33 in the sample but stored as the fraction 0.33, so writing and
    // loading have to convert in opposite directions.
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("SELECT 分组比例, 平均分 FROM SJFX")),
              QList<QVariantList>({{0.33, 6.25}}));
    // The first item has no warnings and stores an empty text; the second has no mean and no grade
    // and stores NULL for both, with its two joined warnings kept as one text.
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("SELECT 平均分, 区分度评价, 警告 FROM STFX")),
              QList<QVariantList>({{1.5, "优", ""}, {null, null, written.items[1].warnings}}));
}
