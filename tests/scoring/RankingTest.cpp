#include "scoring/Ranking.h"

#include "store/Schema.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

namespace {

class RankingTest : public ::testing::Test {
protected:
    void Fill(const std::vector<QuestionGroup> &groups, const QList<QVariantList> &rows) {
        QString error;
        ASSERT_TRUE(CreateScoreTable(program.dm, groups, 1, &error));
        QSqlQuery insert(program.dm.connection());
        QString columns = QStringLiteral("考号, 成绩");
        QString values = QStringLiteral("?, ?");
        for (const QuestionGroup &group : groups) {
            columns += QStringLiteral(", \"%1\"").arg(group.Name);
            values += QStringLiteral(", ?");
        }
        ASSERT_TRUE(insert.prepare(QStringLiteral("insert into CJK (%1) values (%2)").arg(columns, values)));
        for (const QVariantList &row : rows) {
            for (int i = 0; i < row.size(); ++i)
                insert.bindValue(i, row.at(i));
            ASSERT_TRUE(insert.exec());
        }
    }

    RecordingDialogs dialogs;
    StartedProgram program;
};

} // namespace

TEST(Ranking, CompetitionRanksCompareTotalsExactly) {
    struct Case {
        std::vector<double> totals; // in card order
        std::vector<int> ranks;
    };
    const Case cases[] = {
        {{85, 90, 70, 85}, {2, 1, 4, 2}},
        {{60, 60, 60}, {1, 1, 1}},
        {{42.5}, {1}},
        {{}, {}},
        {{0.3, 0.1 + 0.2}, {2, 1}},
        {{0, 100, 0, 99.5, -1}, {3, 1, 3, 2, 5}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompetitionRanks(c.totals), c.ranks);
}

TEST_F(RankingTest, AverageRowHoldsTheMeansToTwoDecimals) {
    const std::vector<QuestionGroup> groups = {{QStringLiteral("选择"), 1, 1},
                                               {QStringLiteral("零分"), 1, 1}};
    Fill(groups,
         {{"4", 90.0, 1.0, 0.0}, {"2", 85.0, 2.0, 0.0}, {"1", 85.0, 2.0, 0.0}, {"3", 70.0, 1.0, 0.0}});
    QString error;
    double average = -1;
    ASSERT_TRUE(AppendAverageRow(program.dm, groups, &average, &error)) << error.toStdString();
    EXPECT_EQ(average, 82.5);
    const QList<QVariantList> rows =
        QueryRows(program.dm,
                  QStringLiteral("select 姓名, 成绩, 选择, 零分, 名次, 考号, 答案, T1 from CJK order by ID"));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.last(), QVariantList({"平均分", 82.5, 1.5, 0.0, 0, QVariant(), QVariant(), QVariant()}));

    Fill(groups, {{"1", 1.0, 1.0, 0.0}, {"2", 2.0, 2.0, 0.0}, {"3", 2.0, 2.0, 0.0}});
    ASSERT_TRUE(AppendAverageRow(program.dm, groups, &average, &error));
    EXPECT_EQ(average, 1.67);
}

TEST_F(RankingTest, AnEmptyScoreTableGetsAnAverageRowOfZeros) {
    const std::vector<QuestionGroup> groups = {{QStringLiteral("选择"), 1, 1}};
    Fill(groups, {});
    QString error;
    double average = -1;
    ASSERT_TRUE(AppendAverageRow(program.dm, groups, &average, &error));
    EXPECT_EQ(average, 0.0);
    EXPECT_EQ(QueryRows(program.dm, QStringLiteral("select 姓名, 成绩, 选择, 名次 from CJK")),
              QList<QVariantList>({{"平均分", 0.0, 0.0, 0}}));
}
