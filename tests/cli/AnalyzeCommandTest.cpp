/*
 * Runs the analyze command on the sample exam and checks its exit code, its printed text and the
 * tables it leaves in the database. A test that needs statistics first runs kSampleRun, then calls
 * analyze, then reads the tables back with rows(). Exit code 1 stands for a missing run, 2 for
 * options that are refused. Settings from one analyze call carry over to the next within a test,
 * so the order of calls matters there.
 */
#include "SampleExam.h"

#include <gtest/gtest.h>

namespace {

class AnalyzeCommandTest : public SampleExamCommandTest {};

} // namespace

TEST_F(AnalyzeCommandTest, WithoutARunItSaysARunIsNeededFirst) {
    // The options are fine and only the data is missing, so the code is 1 and no usage text
    // follows the message.
    const ProgramRun analyzed = quillmark({QStringLiteral("analyze")});
    EXPECT_EQ(analyzed.exitCode, 1);
    EXPECT_EQ(analyzed.out, QString());
    EXPECT_EQ(analyzed.err,
              QStringLiteral("数据库中还没有班级分析所需的统计结果（上次统计之前的版本没有它们），"
                             "请先统计。\n"));
}

TEST_F(AnalyzeCommandTest, RefusedOptionsAreNamedAndChangeNothing) {
    // Without a run, analyze would stop with code 1 before the cases could show code 2.
    ASSERT_EQ(quillmark(kSampleRun).exitCode, 0);
    // Taken once and compared after the loop, so a single refused case that rewrites the
    // statistics fails the test.
    const QList<QVariantList> before = rows(QStringLiteral("select * from BJTJ"));
    // Each case breaks one rule: 60.00001% has five decimals where four are allowed, and 1e1 is
    // refused although it would read as 10, because exponents are not accepted.
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"--pass", "120%"}, "及格线“120%”超过 100%。"},
        {{"--excellent", "-5"},
         "优秀线“-5”不是百分数（如 60%，最多四位小数）或分数（如 72，不小于 0，最多六位小数）。"},
        {{"--low", "40 分"},
         "低分线“40 分”不是百分数（如 60%，最多四位小数）或分数（如 72，不小于 0，最多六位小数）。"},
        {{"--pass", "60.00001%"},
         "及格线“60.00001%”不是百分数（如 60%，最多四位小数）或分数（如 72，不小于 0，最多六位小数）。"},
        {{"--band", "0"}, "分数段宽度“0”应是大于 0 的分数（最多六位小数）。"},
        {{"--band", "1e1"}, "分数段宽度“1e1”应是大于 0 的分数（最多六位小数）。"},
        {{"--class-by", "room"}, "--class-by 只能是 file 或 roster"},
        {{"--groups", "0.3"}, "--groups 只能是 0.25、0.27 或 0.33"},
    };
    for (const auto &c : cases) {
        const ProgramRun analyzed = quillmark(QStringList{QStringLiteral("analyze")} + c.args);
        EXPECT_EQ(analyzed.exitCode, 2) << c.message;
        EXPECT_TRUE(analyzed.err.startsWith(QString::fromUtf8(c.message) +
                                            QStringLiteral("\n用法: quillmark analyze")))
            << analyzed.err.toStdString();
        EXPECT_EQ(analyzed.out, QString());
    }
    EXPECT_EQ(rows(QStringLiteral("select * from BJTJ")), before);
    // The settings tables must not even exist: neither the run nor a refused analyze may create
    // them.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from sqlite_master where name in ('FXSet', 'SJFXSet')")),
              QList<QVariantList>({{0}}));
}

// Lines that contradict the paper (110 points) or each other are refused as usage errors naming the
// line, and nothing is stored; lines that agree, equal ones too, are taken.
TEST_F(AnalyzeCommandTest, ContradictoryLinesAreRefusedAndChangeNothing) {
    ASSERT_EQ(quillmark(kSampleRun).exitCode, 0);
    const QList<QVariantList> before = rows(QStringLiteral("select * from BJTJ"));
    const QString order = QStringLiteral("：应是低分线 ≤ 及格线 ≤ 优秀线。");
    // Lines not given take their defaults of 40%, 60% and 85%, which are 44, 66 and 93.5 points of
    // 110. So a single option can contradict a default: --low 70% is 77 points, above the 66 of
    // the pass line. In the last case 9.1% is 10.01 points, just above 10. The message repeats
    // each line as it was typed, not in points.
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"--pass", "150"}, QStringLiteral("及格线 150 高于满分 110 分。")},
        {{"--low", "110.5", "--pass", "111"}, QStringLiteral("及格线 111 高于满分 110 分。")},
        {{"--excellent", "50%"}, QStringLiteral("优秀线 50% 低于及格线 60%") + order},
        {{"--low", "70%"}, QStringLiteral("低分线 70% 高于及格线 60%") + order},
        {{"--low", "45", "--pass", "44"}, QStringLiteral("低分线 45 高于及格线 44") + order},
        // Points against a share of the full marks: 85% of 110 is 93.5.
        {{"--pass", "93.6"}, QStringLiteral("优秀线 85% 低于及格线 93.6") + order},
        {{"--pass", "10", "--low", "9.1%"}, QStringLiteral("低分线 9.1% 高于及格线 10") + order},
    };
    for (const auto &c : cases) {
        const ProgramRun analyzed = quillmark(QStringList{QStringLiteral("analyze")} + c.args);
        EXPECT_EQ(analyzed.exitCode, 2) << c.message.toStdString();
        EXPECT_TRUE(analyzed.err.startsWith(c.message + QStringLiteral("\n用法: quillmark analyze")))
            << analyzed.err.toStdString();
        EXPECT_EQ(analyzed.out, QString());
    }
    EXPECT_EQ(rows(QStringLiteral("select * from BJTJ")), before);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from sqlite_master where name = 'FXSet'")),
              QList<QVariantList>({{0}}));

    // Each set sits exactly on a limit: 93.5 equals the default excellent line, 60% of 110 equals
    // 66, and the last has low and pass both at zero and excellent at the full marks.
    for (const QStringList &args :
         {QStringList{"--pass", "93.5"}, QStringList{"--low", "60%", "--pass", "66"},
          QStringList{"--low", "0", "--pass", "0%", "--excellent", "110"}}) {
        const ProgramRun analyzed = quillmark(QStringList{QStringLiteral("analyze")} + args);
        EXPECT_EQ(analyzed.exitCode, 0) << args.join(' ').toStdString() << analyzed.err.toStdString();
    }
}

// The group share is stored and decides the size of the upper and the lower group: 32 of 120 cards at
// 0.27 (32.4), 40 at 0.33 (39.6).
TEST_F(AnalyzeCommandTest, TheGroupShareIsStoredAndSizesTheGroups) {
    ASSERT_EQ(quillmark(kSampleRun).exitCode, 0);
    ASSERT_EQ(quillmark({"analyze"}).exitCode, 0);
    EXPECT_EQ(rows(QStringLiteral("select 分组比例, 分组人数 from SJFX")), QList<QVariantList>({{0.27, 32}}));
    ASSERT_EQ(quillmark({"analyze", "--groups", "0.33"}).exitCode, 0);
    EXPECT_EQ(rows(QStringLiteral("select 分组比例, 分组人数 from SJFX")), QList<QVariantList>({{0.33, 40}}));
    // No --groups this time: 40 shows that the stored 0.33 is used again, since the default 0.27
    // would give 32.
    ASSERT_EQ(quillmark({"analyze"}).exitCode, 0);
    EXPECT_EQ(rows(QStringLiteral("select 分组人数 from SJFX")), QList<QVariantList>({{40}}));
}

// The class table printed with its columns aligned (a Chinese character is two columns wide), or as
// CSV; the settings given are stored and decide the figures.
TEST_F(AnalyzeCommandTest, PrintsTheClassTableAlignedOrAsCsv) {
    // The question group becomes the last column of the class table, which both the aligned and
    // the CSV output are expected to show.
    ASSERT_EQ(quillmark({"groups", "--add", "单选", "1", "30"}).exitCode, 0);
    ASSERT_EQ(quillmark(kSampleRun).exitCode, 0);
    const ProgramRun aligned = quillmark({QStringLiteral("analyze")});
    ASSERT_EQ(aligned.exitCode, 0) << aligned.err.toStdString();
    // Rates are percentages of the class size: 12 of 58 is 20.69. The difference from the overall
    // mean is taken before rounding: Class2 shows 0.56, although the printed means 55.15 and 54.58
    // are 0.57 apart.
    EXPECT_EQ(aligned.out,
              QStringLiteral(
                  "班级    人数  满分  平均分  标准差  最高分  最低分  中位数  及格人数  及格率  优秀人数  "
                  "优秀率  低分人数  低分率  均分差   单选\n"
                  "Class1    58   110   53.98   16.69    92.5    18.5   50.50        12   20.69         "
                  "0    0.00        15   25.86   -0.60  33.07\n"
                  "Class2    62   110   55.15   19.18      98    21.5   52.00        19   30.65         "
                  "1    1.61        20   32.26    0.56  34.69\n"
                  "全体     120   110   54.58   18.03      98    18.5   51.25        31   25.83         "
                  "1    0.83        35   29.17    0.00  33.91\n"));

    const ProgramRun csv =
        quillmark({"analyze", "--pass", "66", "--excellent", "80%", "--band", "20", "--csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    // Rows end in CRLF, so the split gives the header, two classes, the total and an empty piece
    // after the last line end. The total is therefore lines[3].
    const QStringList lines = csv.out.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0],
              QStringLiteral("班级,人数,满分,平均分,标准差,最高分,最低分,中位数,及格人数,及格率,优秀人数,"
                             "优秀率,低分人数,低分率,均分差,单选"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("全体,120,110,54.58,18.03,98,18.5,51.25,")))
        << lines[3].toStdString();
    // Lines are stored as typed, 66 as points and 80% as a share; the low line and the class
    // source, not given here, are stored with their defaults.
    EXPECT_EQ(rows(QStringLiteral("select * from FXSet")),
              QList<QVariantList>({{"66", "80%", "40%", "20", "file"}}));
    // Counts the scores again from the card table and compares them with the stored totals. A
    // comparison is 1 or 0 in SQLite, so sum() counts the matches, and a score equal to the line
    // counts as reaching it.
    EXPECT_EQ(rows(QStringLiteral(
                  "select count(*), sum(成绩 >= 66), sum(成绩 >= 88) from CJK where 考号 is not null")),
              QList<QVariantList>(
                  {{120, rows(QStringLiteral("select 及格人数 from BJTJ where 班级 = '全体'"))[0][0],
                    rows(QStringLiteral("select 优秀人数 from BJTJ where 班级 = '全体'"))[0][0]}}));
    // Bands of 20 points over 110 make 5.5, so the last band is a shorter one and the whole exam
    // has six rows.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from FSD where 班级 = '全体'")),
              QList<QVariantList>({{6}}));
}
