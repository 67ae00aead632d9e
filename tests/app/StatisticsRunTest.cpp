#include "app/StatisticsRun.h"

#include "settings/GroupTable.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

namespace {

const QString kAllScores = QStringLiteral("select * from CJK order by ID");
const QString kAllStats = QStringLiteral("select * from ZdlTmp order by 题号");

// A program folder with the five-question key, two card files and two groups.
class StatisticsRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.folder.write(QStringLiteral("Exam.DA"), FiveQuestionKey());
        program.folder.write(QStringLiteral("a.Txt"), "A123456789----CAH.G\r\nB123456790----ACHDW\r\n");
        program.folder.write(QStringLiteral("b.Txt"), "A123456791----CADHW\r\nA123456792----B.>..\r\n");
        QString error;
        ASSERT_TRUE(AddGroup(program.dm, {QStringLiteral("单选"), 1, 3}, &error));
        ASSERT_TRUE(AddGroup(program.dm, {QStringLiteral("多选"), 4, 5}, &error));
        request.keyFile = QStringLiteral("Exam.DA");
        request.cardFiles = {QStringLiteral("a.Txt"), QStringLiteral("b.Txt")};
        observer.status = [this](const QString &text) { statuses.append(text); };
    }

    bool Run() { return RunStatistics(program.dm, request, observer, &summary, &error); }

    RecordingDialogs dialogs;
    StartedProgram program;
    RunRequest request;
    RunObserver observer;
    QStringList statuses;
    RunSummary summary;
    QString error;
};

} // namespace

TEST_F(StatisticsRunTest, ACompleteRunFillsBothTables) {
    ASSERT_TRUE(Run()) << error.toStdString();
    EXPECT_EQ(
        statuses,
        QStringList({QStringLiteral("正在创建成绩表..."), QStringLiteral("正在装载标准答案..."),
                     QStringLiteral("正在生成成绩数据..."), QStringLiteral("正在计算正答率..."), QString()}));
    EXPECT_EQ(summary.cards, 4);
    EXPECT_EQ(summary.questions, 5);
    EXPECT_EQ(summary.average, 6.0); // (6 + 4 + 14 + 0) / 4

    EXPECT_EQ(
        QueryRows(program.dm, QStringLiteral("select 考号, 成绩, 单选, 多选, 名次 from CJK order by ID")),
        QList<QVariantList>({{"123456789", 6.0, 4.0, 2.0, 2},
                             {"123456790", 4.0, 0.0, 4.0, 3},
                             {"123456791", 14.0, 6.0, 8.0, 1},
                             {"123456792", 0.0, 0.0, 0.0, 4},
                             {QVariant(), 6.0, 2.5, 3.5, 0}}));

    // Every card counts against KeyA under paper type "A"; "." and ">" count in N but in no option.
    const QList<QVariantList> stats = QueryRows(
        program.dm,
        QStringLiteral("select 试卷类型, 题号, 答案, 正答率, 错答人数, 答A人数, 答A率, 答B人数, 答C人数 "
                       "from ZdlTmp order by 题号"));
    ASSERT_EQ(stats.size(), 5);
    EXPECT_EQ(stats[0], QVariantList({"A", 1, "C", 50.0, 2, 1, 25.0, 1, 2}));
    EXPECT_EQ(stats[3], QVariantList({"A", 4, "AB", 25.0, 3, 1, 25.0, 1, 0}));
    EXPECT_EQ(QueryRows(program.dm, QStringLiteral("select typeof(正答率) from ZdlTmp limit 1")),
              QList<QVariantList>({{"real"}}));
}

struct FailingRun {
    const char *what;
    std::function<void(StartedProgram &, RunRequest &)> prepare;
    // A piece of the message the user sees; "{folder}" stands for the program folder.
    QString message;
};

void PrintTo(const FailingRun &failing, std::ostream *os) {
    *os << failing.what;
}

class FailedRunTest : public StatisticsRunTest, public ::testing::WithParamInterface<FailingRun> {};

TEST_P(FailedRunTest, LeavesThePreviousResultsAsTheyWere) {
    const FailingRun &failing = GetParam();
    ASSERT_TRUE(Run()) << error.toStdString();
    const QList<QVariantList> scores = QueryRows(program.dm, kAllScores);
    failing.prepare(program, request);
    const QList<QVariantList> stats = QueryRows(program.dm, kAllStats);
    statuses.clear();

    EXPECT_FALSE(Run());
    QString message = failing.message;
    message.replace(QStringLiteral("{folder}"), program.folder.path());
    EXPECT_TRUE(error.contains(message)) << error.toStdString();
    EXPECT_EQ(statuses.last(), QString());
    EXPECT_EQ(QueryRows(program.dm, kAllScores), scores);
    EXPECT_EQ(QueryRows(program.dm, kAllStats), stats);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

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
        FailingRun{"BadScoreItem",
                   [](StartedProgram &p, RunRequest &r) {
                       p.folder.write(QStringLiteral("Bad.DA"),
                                      FiveQuestionKey().replace("2,2,2,4,4", "2,2,x,4,4"));
                       r.keyFile = QStringLiteral("Bad.DA");
                   },
                   QStringLiteral("{folder}Bad.DA 第 3 行第 17 项“x”不是数字")},
        FailingRun{"MissingCardFile",
                   [](StartedProgram &, RunRequest &r) { r.cardFiles.append(QStringLiteral("gone.Txt")); },
                   QStringLiteral("{folder}gone.Txt")},
        FailingRun{"ExamNumberTooLong",
                   [](StartedProgram &p, RunRequest &r) {
                       p.folder.write(QStringLiteral("c.Txt"), "A1----\r\nA1234567890123456789----CADHW\r\n");
                       r.cardFiles = {QStringLiteral("a.Txt"), QStringLiteral("c.Txt")};
                       r.width = 30;
                   },
                   QStringLiteral("{folder}c.Txt 第 2 行")},
        FailingRun{"DuplicateGroup",
                   [](StartedProgram &p, RunRequest &) {
                       QString e;
                       AddGroup(p.dm, {QStringLiteral("单选"), 1, 1}, &e);
                   },
                   QStringLiteral("大题名称“单选”重复")},
        FailingRun{"GroupNamedLikeAFixedColumn",
                   [](StartedProgram &p, RunRequest &) {
                       QString e;
                       AddGroup(p.dm, {QStringLiteral("名次"), 1, 1}, &e);
                   },
                   QStringLiteral("大题名称“名次”与成绩表的固定列同名")},
        FailingRun{"StatementRefusedAtTheLastStep",
                   [](StartedProgram &p, RunRequest &) {
                       Exec(p.dm, QStringLiteral("drop table ZdlTmp"));
                       Exec(p.dm, QStringLiteral("create view ZdlTmp as select 1 as 题号"));
                   },
                   QStringLiteral("DROP TABLE ZdlTmp")}),
    [](const ::testing::TestParamInfo<FailingRun> &info) { return std::string(info.param.what); });
