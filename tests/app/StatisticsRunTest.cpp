/*
 * Runs the whole statistics on small files and compares the stored tables, the summary, the status
 * texts and the error with fixed expected values. StatisticsRunTest writes a key, two card files
 * and two groups; Run passes the shared request and observer and fills summary and error. The
 * observer is also a way into the run, since its progress call can change a file at a chosen
 * moment. FailedRunTest first makes one good run, lets a FailingRun spoil something, and checks
 * that the stored results stay as they were.
 */
#include "app/StatisticsRun.h"

#include "settings/GroupChanges.h"

#include "Database.h"
#include "RecordingDialogs.h"
#include "SampleExam.h"
#include "ScoredRun.h"

#include <gtest/gtest.h>

namespace {

const QString kAllScores = QStringLiteral("select * from CJK order by ID");
const QString kAllStats = QStringLiteral("select * from ZdlTmp order by 题号");
const QString kSetting = QStringLiteral("select ModeIndex, Ws from KHSet");
const QString kRunTime = QStringLiteral("select RunTime from RunInfo");
const QString kStoredKey = QStringLiteral("select * from BZDA order by 试卷类型, 题号");

// Text as a Windows editor saves it in "Unicode": UTF-16 little endian, optionally with its mark.
QByteArray Utf16(const QString &text, bool byteOrderMark) {
    // The size is given because ASCII text in UTF-16 has a zero in every second byte, where a
    // plain C string would end.
    const QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return byteOrderMark ? "\xFF\xFE" + bytes : bytes;
}

// A program folder with the five-question key, two card files and two groups.
class StatisticsRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.folder.write(QStringLiteral("Exam.DA"), FiveQuestionKey());
        program.folder.write(QStringLiteral("a.Txt"), "A123456789----CAH.G\r\nB123456790----ACHDW\r\n");
        program.folder.write(QStringLiteral("b.Txt"), "A123456791----CADHW\r\nA123456792----B.>..\r\n");
        // The groups split the five questions into 1 to 3 and 4 to 5, so the two group scores of a
        // card add up to its total.
        ASSERT_TRUE(AddGroup(program.database, {QStringLiteral("单选"), 1, 3}, &error));
        ASSERT_TRUE(AddGroup(program.database, {QStringLiteral("多选"), 4, 5}, &error));
        request.keyFile = QStringLiteral("Exam.DA");
        request.cardFiles = {QStringLiteral("a.Txt"), QStringLiteral("b.Txt")};
        observer.status = [this](const QString &text) { statuses.append(text); };
    }

    bool Run() { return RunStatistics(program.database, request, observer, &summary, &error); }

    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    RunRequest request;
    RunObserver observer;
    QStringList statuses;
    RunSummary summary;
    QString error;
};

} // namespace

TEST_F(StatisticsRunTest, ACompleteRunFillsBothTables) {
    // The time is stored to the second: a run at 10:00:05.700 is kept as 10:00:05, which may lie
    // before the moment taken here. Taking off 999 ms covers the lost fraction.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-999);
    ASSERT_TRUE(Run()) << error.toStdString();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_EQ(
        statuses,
        QStringList({QStringLiteral("正在创建成绩表..."), QStringLiteral("正在装载标准答案..."),
                     QStringLiteral("正在生成成绩数据..."), QStringLiteral("正在计算正答率..."), QString()}));
    EXPECT_EQ(summary.cards, 4);
    EXPECT_EQ(summary.questions, 5);
    EXPECT_EQ(summary.average, 6.0); // (6 + 4 + 14 + 0) / 4

    // With the key C, A, D, H, W and the scores 2, 2, 2, 4, 4, the card CAH.G gets 2 + 2 + 0 for
    // questions 1 to 3, then 0 for the dot and the partial score 2 for G: 4 + 2 = 6. CADHW matches
    // throughout and gets 14. In the average row the groups give (4 + 0 + 6 + 0) / 4 = 2.5 and (2
    // + 4 + 8 + 0) / 4 = 3.5, and the rank is 0.
    EXPECT_EQ(QueryRows(program.database,
                        QStringLiteral("select 考号, 成绩, 单选, 多选, 名次 from CJK order by ID")),
              QList<QVariantList>({{"123456789", 6.0, 4.0, 2.0, 2},
                                   {"123456790", 4.0, 0.0, 4.0, 3},
                                   {"123456791", 14.0, 6.0, 8.0, 1},
                                   {"123456792", 0.0, 0.0, 0.0, 4},
                                   {QVariant(), 6.0, 2.5, 3.5, 0}}));

    // Every card counts against paperA under paper type "A"; "." and ">" count in N but in no option.
    const QList<QVariantList> stats = QueryRows(
        program.database,
        QStringLiteral("select 试卷类型, 题号, 答案, 正答率, 错答人数, 答A人数, 答A率, 答B人数, 答C人数 "
                       "from ZdlTmp order by 题号"));
    ASSERT_EQ(stats.size(), 5);
    // Question 1 was answered C, A, C, B: two of four match C, which is 50 percent and 2 wrong,
    // with A counted once, B once and C twice.
    EXPECT_EQ(stats[0], QVariantList({"A", 1, "C", 50.0, 2, 1, 25.0, 1, 2}));
    // The key's H is shown as AB. The answers were a dot, D, H and a dot: only H is right, so 25
    // percent and 3 wrong, and it counts once for A and once for B.
    EXPECT_EQ(stats[3], QVariantList({"A", 4, "AB", 25.0, 3, 1, 25.0, 1, 0}));
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("select typeof(正答率) from ZdlTmp limit 1")),
              QList<QVariantList>({{"real"}}));

    // When the results were made, for the reports' footers: one row, to the second.
    const QList<QVariantList> times = QueryRows(program.database, kRunTime);
    ASSERT_EQ(times.size(), 1);
    const QDateTime stored =
        QDateTime::fromString(times[0][0].toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(stored >= before && stored <= after) << times[0][0].toString().toStdString();
}

// A key whose fields name no question gives a score table without question columns, every card 0 and
// analyses without items: nothing reads past the end of an empty list (the sanitizer build checks).
TEST_F(StatisticsRunTest, AKeyWithoutQuestionsScoresEveryCardZero) {
    // Thirteen lines are the least a key file may have, as the ShortKeyFile case shows. Here they
    // hold only dashes and zeros, 14 fields to a line.
    QList<QByteArray> lines;
    for (int line = 0; line < 13; ++line)
        lines.append(line % 4 < 2 ? QByteArray(14, '-') : QByteArray("0,0,0,0,0,0,0,0,0,0,0,0,0,0"));
    program.folder.write(QStringLiteral("Empty.DA"), lines.join("\r\n") + "\r\n");
    request.keyFile = QStringLiteral("Empty.DA");
    ASSERT_TRUE(Run()) << error.toStdString();
    EXPECT_EQ(summary.questions, 0);
    // The average row has no exam number, so the filter leaves the four cards.
    EXPECT_EQ(
        QueryRows(program.database,
                  QStringLiteral("select count(*), sum(成绩), sum(单选) from CJK where 考号 is not null")),
        QList<QVariantList>({{4, 0.0, 0.0}}));
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("select 题数, 人数 from SJFX")),
              QList<QVariantList>({{0, 4}}));
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("select count(*) from BJXT")),
              QList<QVariantList>({{0}}));
}

// The run reads the card files twice: first the totals and ranks, then the rows. A file that another
// program rewrites in between must fail the run, not mix the totals of one version with the rows of
// the other. The observer rewrites it at the moment the case names.
TEST_F(StatisticsRunTest, KeepsTheKeyItScoredWith) {
    ASSERT_TRUE(Run()) << error.toStdString();
    // Both papers are kept, five rows each, in their own order: type M with 4 points stands at
    // questions 4 and 5 on paper A but at 3 and 5 on paper B. Answers stay in the key's letters,
    // so H remains H here where ZdlTmp shows AB.
    EXPECT_EQ(QueryColumns(program.database, kStoredKey),
              QStringList({"试卷类型", "题号", "答案", "分值", "题型", "部分分"}));
    EXPECT_EQ(QueryRows(program.database, kStoredKey), QList<QVariantList>({{"A", 1, "C", 2.0, "S", 0.0},
                                                                            {"A", 2, "A", 2.0, "S", 0.0},
                                                                            {"A", 3, "D", 2.0, "S", 0.0},
                                                                            {"A", 4, "H", 4.0, "M", 2.0},
                                                                            {"A", 5, "W", 4.0, "M", 2.0},
                                                                            {"B", 1, "A", 2.0, "S", 0.0},
                                                                            {"B", 2, "C", 2.0, "S", 0.0},
                                                                            {"B", 3, "H", 4.0, "M", 2.0},
                                                                            {"B", 4, "D", 2.0, "S", 0.0},
                                                                            {"B", 5, "W", 4.0, "M", 2.0}}));
}

TEST_F(StatisticsRunTest, ACardFileRewrittenBetweenThePassesFailsTheRun) {
    ASSERT_TRUE(Run()) << error.toStdString();
    const QList<QVariantList> scores = QueryRows(program.database, kAllScores);
    const QList<QVariantList> stats = QueryRows(program.database, kAllStats);

    struct Case {
        const char *what;
        std::function<bool(qint64 done, qint64 total)> when; // the progress call that rewrites the file
        const char *file;
        QByteArray bytes; // the new contents
    };
    // The total is negative during the first reading and zero or more during the second. With four
    // cards in the two files, done 4 in the first reading means that the last card has been seen.
    // The first case changes one letter and keeps the file's length, the second keeps the number
    // of cards, and the third raises it from four to five, so neither length nor count alone would
    // reveal them all.
    const Case cases[] = {
        {"the first file, after its first reading",
         [](qint64 done, qint64 total) { return total < 0 && done == 4; }, "a.Txt",
         "A123456789----CAH.W\r\nB123456790----ACHDW\r\n"},
        {"the last file, while the first is stored",
         [](qint64 done, qint64 total) { return total >= 0 && done == 1; }, "b.Txt",
         "A123456791----CADHW\r\nA123456792----B.>.A\r\n"},
        {"the last file, a blank line turned into a card",
         [](qint64 done, qint64 total) { return total >= 0 && done == 1; }, "b.Txt",
         "A123456791----CADHW\r\nA123456792----B.>..\r\nA123456793----CADHW"},
    };
    for (const Case &c : cases) {
        // The case before left one of the files changed, so both are written anew. The extra blank
        // line at the end of b.Txt is the one that the third case turns into a card.
        program.folder.write(QStringLiteral("b.Txt"), "A123456791----CADHW\r\nA123456792----B.>..\r\n\r\n");
        program.folder.write(QStringLiteral("a.Txt"), "A123456789----CAH.G\r\nB123456790----ACHDW\r\n");
        // The flag limits the rewriting to one time, and afterwards proves that the chosen moment
        // came at all.
        bool rewritten = false;
        observer.progress = [&](qint64 done, qint64 total) {
            if (!rewritten && c.when(done, total)) {
                program.folder.write(QString::fromLatin1(c.file), c.bytes);
                rewritten = true;
            }
        };
        EXPECT_FALSE(Run()) << c.what;
        EXPECT_TRUE(rewritten) << c.what;
        EXPECT_EQ(error, QStringLiteral("读卡文件 %1 在统计过程中被修改，请重新统计。")
                             .arg(program.folder.file(QString::fromLatin1(c.file))))
            << c.what;
        EXPECT_EQ(QueryRows(program.database, kAllScores), scores) << c.what;
        EXPECT_EQ(QueryRows(program.database, kAllStats), stats) << c.what;
    }

    // Writing the same bytes again changes nothing, so the run completes.
    observer.progress = [this](qint64 done, qint64 total) {
        // The file is written anew with equal contents, so the run has to judge by the bytes and
        // not by the file's time.
        if (total >= 0 && done == 1)
            program.folder.write(QStringLiteral("b.Txt"), "A123456791----CADHW\r\nA123456792----B.>..\r\n");
    };
    // The last case left a third card in b.Txt; it has to go first, or the write during the run
    // would be a real change.
    program.folder.write(QStringLiteral("b.Txt"), "A123456791----CADHW\r\nA123456792----B.>..\r\n");
    EXPECT_TRUE(Run()) << error.toStdString();
    EXPECT_EQ(QueryRows(program.database, kAllScores), scores);
}

// Notepad saves "UTF-8" with a byte order mark in front; the sample exam must score as it does without.
TEST(StatisticsRunByteOrderMark, ScoresAsWithoutIt) {
    RecordingDialogs dialogs;
    const QByteArray key = SampleExamFile(kSampleKeyFile);
    const QByteArray cards = SampleExamFile(QStringLiteral("Class1.Txt"));
    ASSERT_FALSE(key.isEmpty() || cards.isEmpty());
    // Each call starts its own program, so nothing is carried over between the variants. The
    // result holds the first card, all scores and all statistics, in that order.
    const auto resultsWith = [&](bool markOnKey, bool markOnCards) {
        StartedProgram program{dialogs};
        const QByteArray mark = "\xEF\xBB\xBF";
        program.folder.write(QStringLiteral("Exam.DA"), (markOnKey ? mark : QByteArray()) + key);
        program.folder.write(QStringLiteral("Class1.Txt"), (markOnCards ? mark : QByteArray()) + cards);
        ScoreCards(program.database, QStringLiteral("Exam.DA"), {QStringLiteral("Class1.Txt")});
        return QList<QList<QVariantList>>{
            QueryRows(program.database,
                      QStringLiteral("select 试卷类型, 考号, 成绩 from CJK order by ID limit 1")),
            QueryRows(program.database, kAllScores), QueryRows(program.database, kAllStats)};
    };
    const QList<QList<QVariantList>> plain = resultsWith(false, false);
    // Fixed values for the plain run keep the comparisons below from passing on results that are
    // equal but empty. The paper type is the first character of a card line, where a mark left in
    // place would show.
    ASSERT_EQ(plain.at(0), QList<QVariantList>({{"A", "202300001", 60.5}}));
    ASSERT_EQ(plain.at(1).size(), 59); // 58 cards and the average row
    for (const auto &[markOnKey, markOnCards] : {std::pair{true, false}, {false, true}, {true, true}})
        EXPECT_EQ(resultsWith(markOnKey, markOnCards), plain)
            << "key " << markOnKey << ", cards " << markOnCards;
}

// One way to make a run fail: prepare changes the folder, the database or the request after a good
// run, and message is what error must then hold.
struct FailingRun {
    const char *what;
    std::function<void(StartedProgram &, RunRequest &)> prepare;
    // A piece of the message the user sees; "{folder}" stands for the program folder.
    QString message;
    bool wholeMessage = false; // the message is all the user sees
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const FailingRun &failing, std::ostream *os) {
    *os << failing.what;
}

// StatisticsRunTest is already a Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class FailedRunTest : public StatisticsRunTest, public ::testing::WithParamInterface<FailingRun> {};

TEST_P(FailedRunTest, LeavesThePreviousResultsAsTheyWere) {
    const FailingRun &failing = GetParam();
    // The previous run took the exam number from the right; the failing one asks for another setting.
    request.mode = ExamNumberMode::Right;
    request.width = 7;
    ASSERT_TRUE(Run()) << error.toStdString();
    const QList<QVariantList> scores = QueryRows(program.database, kAllScores);
    ASSERT_EQ(QueryRows(program.database, kSetting), QList<QVariantList>({{1, 7}}));
    // A time no run of this test can make.
    Exec(program.database, QStringLiteral("update RunInfo set RunTime = '2020-01-02 03:04:05'"));
    request.mode = ExamNumberMode::Left;
    request.width = 9;
    const QList<QVariantList> key = QueryRows(program.database, kStoredKey);
    ASSERT_EQ(key.size(), 10);
    failing.prepare(program, request);
    // Read after prepare, because a case may put a view in the place of ZdlTmp; the failing run
    // must then leave what the view shows.
    const QList<QVariantList> stats = QueryRows(program.database, kAllStats);
    statuses.clear();

    EXPECT_FALSE(Run());
    QString message = failing.message;
    message.replace(QStringLiteral("{folder}"), program.folder.path());
    if (failing.wholeMessage)
        EXPECT_EQ(error, message);
    else
        EXPECT_TRUE(error.contains(message)) << error.toStdString();
    EXPECT_EQ(statuses.last(), QString());
    EXPECT_EQ(QueryRows(program.database, kAllScores), scores);
    EXPECT_EQ(QueryRows(program.database, kAllStats), stats);
    EXPECT_EQ(QueryRows(program.database, kSetting), QList<QVariantList>({{1, 7}}));
    // Two runs within one second store equal times, so only the year 2020 set above can show that
    // the failing run stored none.
    EXPECT_EQ(QueryRows(program.database, kRunTime), QList<QVariantList>({{"2020-01-02 03:04:05"}}));
    EXPECT_EQ(QueryRows(program.database, kStoredKey), key);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Card files that are no card files: each fails the run at the file and line it names.
FailingRun WithCards(const char *what, const QByteArray &bytes, const QString &message) {
    // The lambda keeps its own copy of the bytes, since it runs after this function has returned.
    // The good a.Txt is listed first, so the message must name the second file.
    return FailingRun{what,
                      [bytes](StartedProgram &p, RunRequest &r) {
                          p.folder.write(QStringLiteral("c.Txt"), bytes);
                          r.cardFiles = {QStringLiteral("a.Txt"), QStringLiteral("c.Txt")};
                      },
                      message};
}

FailingRun WithoutCards(const char *what, const QByteArray &bytes) {
    FailingRun failing = WithCards(what, bytes, QStringLiteral("选择的读卡文件中没有答题卡"));
    // Only the name and the message of WithCards are kept. Neither file may hold a card here; with
    // a.Txt in the list the run would have cards to score.
    failing.prepare = [bytes](StartedProgram &p, RunRequest &r) {
        p.folder.write(QStringLiteral("c.Txt"), bytes);
        p.folder.write(QStringLiteral("d.Txt"), "\r\n");
        r.cardFiles = {QStringLiteral("c.Txt"), QStringLiteral("d.Txt")};
    };
    failing.wholeMessage = true;
    return failing;
}

INSTANTIATE_TEST_SUITE_P(
    CardFilesThatAreNoText, FailedRunTest,
    ::testing::Values(WithCards("Utf16WithByteOrderMark",
                                Utf16(QStringLiteral("A123456791----CADHW\r\n"), true),
                                QStringLiteral("读卡文件 {folder}c.Txt 第 1 行：文件是 UTF-16 编码")),
                      WithCards("Utf16WithoutByteOrderMark",
                                Utf16(QStringLiteral("A123456791----CADHW\r\n"), false),
                                QStringLiteral("读卡文件 {folder}c.Txt 第 1 行：第 2 列是 NUL 字节")),
                      WithCards("NulByte", QByteArray("A123456791----CADHW\r\nA123456792----C\0DHW\r\n", 42),
                                QStringLiteral("读卡文件 {folder}c.Txt 第 2 行：第 16 列是 NUL 字节")),
                      WithCards("ControlByte",
                                "A123456791----CADHW\r\n\r\nA123456792----CA\x1B"
                                "HW\r\n",
                                QStringLiteral("读卡文件 {folder}c.Txt 第 3 行：第 17 列是控制字符 0x1B")),
                      WithCards("ALineLongerThanACard",
                                "A123456791----CADHW\r\nA123456792----" + QByteArray(5000, 'C') + "\r\n",
                                QStringLiteral("读卡文件 {folder}c.Txt 第 2 行：这一行超过 4096 个字符")),
                      WithoutCards("EmptyFiles", ""), WithoutCards("BlankLinesOnly", "\r\n   \r\n\t\n\r"),
                      WithoutCards("ByteOrderMarkAndDosEndOfFileOnly", "\xEF\xBB\xBF\x1A")),
    [](const ::testing::TestParamInfo<FailingRun> &run) { return std::string(run.param.what); });

INSTANTIATE_TEST_SUITE_P(
    EachFailure, FailedRunTest,
    ::testing::Values(
        FailingRun{"MissingKeyFile",
                   [](StartedProgram &, RunRequest &r) { r.keyFile = QStringLiteral("None.DA"); },
                   QStringLiteral("{folder}None.DA")},
        FailingRun{"ShortKeyFile",
                   [](StartedProgram &p, RunRequest &r) {
                       p.folder.write(QStringLiteral("Short.DA"), FiveQuestionKey().left(100));
                       r.keyFile = QStringLiteral("Short.DA");
                   },
                   QStringLiteral("至少需要 13 行")},
        FailingRun{"ScoresAddingUpToInfinity",
                   [](StartedProgram &p, RunRequest &r) {
                       // One 1e308 fits a double, whose largest value is about 1.8e308, but two
                       // added together no longer do.
                       p.folder.write(
                           QStringLiteral("Huge.DA"),
                           FiveQuestionKey().replace("2,2,2,4,4", "1e308,1e308,1e308,1e308,1e308"));
                       r.keyFile = QStringLiteral("Huge.DA");
                   },
                   QStringLiteral("标答文件 {folder}Huge.DA 第 3 行第 15 项“1e308”使总分超出可以计算的范围")},
        // The analyses count millionths of a point: a smaller score would divide by zero there.
        FailingRun{"ScoreBelowAMillionth",
                   [](StartedProgram &p, RunRequest &r) {
                       // 0.0000001 is a tenth of a millionth, so no whole millionth is left to
                       // count.
                       p.folder.write(QStringLiteral("Tiny.DA"),
                                      FiveQuestionKey().replace("2,2,2,4,4", "0.0000001,2,2,4,4"));
                       r.keyFile = QStringLiteral("Tiny.DA");
                   },
                   QStringLiteral("标答文件 {folder}Tiny.DA 第 3 行第 15 项“0.0000001”太小")},
        FailingRun{"OnlyCutOffLines",
                   [](StartedProgram &p, RunRequest &r) {
                       // The two lines have 6 and 14 characters, the second with nothing after its
                       // dashes. The blank line between them is not counted, and the first short
                       // line serves as the example.
                       p.folder.write(QStringLiteral("c.Txt"), "A20230\r\n\r\nA123456791----\r\n");
                       r.cardFiles = {QStringLiteral("c.Txt")};
                   },
                   QStringLiteral("选择的读卡文件中没有答题卡：2 行都不是完整的答题卡（如 {folder}c.Txt 第 1 "
                                  "行只有 6 个字符）"),
                   true},
        FailingRun{"BadScoreItem",
                   [](StartedProgram &p, RunRequest &r) {
                       p.folder.write(QStringLiteral("Bad.DA"),
                                      FiveQuestionKey().replace("2,2,2,4,4", "2,2,x,4,4"));
                       r.keyFile = QStringLiteral("Bad.DA");
                   },
                   QStringLiteral("{folder}Bad.DA 第 3 行第 17 项“x”不是数字")},
        // The new key is read and stored before the cards fail the run: the old one stays.
        FailingRun{"AnotherKeyThenCardsThatAreNoText",
                   [](StartedProgram &p, RunRequest &r) {
                       p.folder.write(QStringLiteral("Other.DA"),
                                      FiveQuestionKey().replace("CADHW", "ACDWH"));
                       p.folder.write(QStringLiteral("c.Txt"),
                                      Utf16(QStringLiteral("A123456791----CADHW\r\n"), true));
                       r.keyFile = QStringLiteral("Other.DA");
                       r.cardFiles = {QStringLiteral("a.Txt"), QStringLiteral("c.Txt")};
                   },
                   QStringLiteral("读卡文件 {folder}c.Txt 第 1 行：文件是 UTF-16 编码")},
        FailingRun{"MissingCardFile",
                   [](StartedProgram &, RunRequest &r) { r.cardFiles.append(QStringLiteral("gone.Txt")); },
                   QStringLiteral("{folder}gone.Txt")},
        FailingRun{"ExamNumberTooLong",
                   [](StartedProgram &p, RunRequest &r) {
                       // Width 30 takes the 19 digits, 4 dashes and 7 answers of the second line.
                       // The short first line is passed over but still counts in the line number.
                       // The cards of a.Txt have 18 characters after the paper letter, so even
                       // this width keeps them within the limit of 18.
                       p.folder.write(QStringLiteral("c.Txt"),
                                      "A1----\r\nA1234567890123456789----CADHW..\r\n");
                       r.cardFiles = {QStringLiteral("a.Txt"), QStringLiteral("c.Txt")};
                       r.width = 30;
                   },
                   QStringLiteral("{folder}c.Txt 第 2 行")},
        FailingRun{"ExamNumberOf19AtTheFirstCard",
                   [](StartedProgram &p, RunRequest &r) {
                       p.folder.write(QStringLiteral("c.Txt"), "A1234567890123456789----CADHW\r\n");
                       r.cardFiles = {QStringLiteral("c.Txt"), QStringLiteral("a.Txt")};
                       r.width = 19;
                   },
                   QStringLiteral("读卡文件 {folder}c.Txt 第 1 行：考号“1234567890123456789”超过 18 个字符")},
        FailingRun{"DuplicateGroup",
                   [](StartedProgram &p, RunRequest &) {
                       // The result of AddGroup is not looked at, because the message has to come
                       // from the run: were the group not added, the run would succeed and the
                       // case would fail.
                       QString e;
                       AddGroup(p.database, {QStringLiteral("单选"), 1, 1}, &e);
                   },
                   QStringLiteral("大题名称“单选”重复")},
        FailingRun{"GroupNamedLikeAFixedColumn",
                   [](StartedProgram &p, RunRequest &) {
                       QString e;
                       AddGroup(p.database, {QStringLiteral("名次"), 1, 1}, &e);
                   },
                   QStringLiteral("大题名称“名次”与成绩表的固定列同名")},
        FailingRun{"StatementRefusedAtTheLastStep",
                   [](StartedProgram &p, RunRequest &) {
                       // SQLite refuses DROP TABLE on a view, so the run fails when it comes to
                       // replace ZdlTmp. The view has the column 题号 because kAllStats sorts by it.
                       Exec(p.database, QStringLiteral("drop table ZdlTmp"));
                       Exec(p.database, QStringLiteral("create view ZdlTmp as select 1 as 题号"));
                   },
                   QStringLiteral("DROP TABLE ZdlTmp")},
        FailingRun{"RunTimeRefusedAfterEverythingElse",
                   [](StartedProgram &p, RunRequest &) {
                       // SQLite does not write to a plain view, so the run fails with its other
                       // results already stored, and those must be undone. The view's one row
                       // repeats the time set in the test, which the check of RunTime then reads.
                       Exec(p.database, QStringLiteral("drop table RunInfo"));
                       Exec(p.database, QStringLiteral("create view RunInfo as select 1 as ID, "
                                                       "'2020-01-02 03:04:05' as RunTime"));
                   },
                   QStringLiteral("cannot modify RunInfo because it is a view")}),
    [](const ::testing::TestParamInfo<FailingRun> &run) { return std::string(run.param.what); });
