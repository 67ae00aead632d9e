/*
 * Checks how rows get into the score table CJK: the text of the insert statement, the average row
 * that closes the table, and the length limits that the bulk writer applies itself. The average
 * tests fill a new table and a ScoreSums from the same rows, then let AppendAverageRow work from
 * those sums. The writer test asks SQLite for a verdict on each value first and expects the writer
 * to agree, so the limits are measured against the engine.
 */
#include "store/ScoreRows.h"

#include "store/Schema.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

namespace {

// Keeps the table and the sums in step: Fill sets up both, and a test passes the same groups to
// AppendAverageRow afterwards, since the sums are held by group position and not by name.
class AverageRowTest : public ::testing::Test {
protected:
    // Inserts the rows into a new CJK and adds them up as the run does while it stores them.
    void Fill(const std::vector<QuestionGroup> &groups, const QList<QVariantList> &rows) {
        // Starting from zero lets a test call Fill twice; the old rows go as well, because
        // creating the table replaces it.
        sums = ScoreSums(groups.size());
        QString error;
        ASSERT_TRUE(CreateScoreTable(program.database, groups, 1, &error));
        QSqlQuery insert(program.database.connection());
        QString columns = QStringLiteral("考号, 成绩");
        QString values = QStringLiteral("?, ?");
        for (const QuestionGroup &group : groups) {
            // The name is put between plain quotes without doubling, so groups passed to Fill must
            // not hold a double quote.
            columns += QStringLiteral(", \"%1\"").arg(group.name);
            values += QStringLiteral(", ?");
        }
        ASSERT_TRUE(insert.prepare(QStringLiteral("insert into CJK (%1) values (%2)").arg(columns, values)));
        for (const QVariantList &row : rows) {
            // A row is laid out as exam number, total, then one score per group, the same order as
            // the columns built above.
            for (int i = 0; i < row.size(); ++i)
                insert.bindValue(i, row.at(i));
            ASSERT_TRUE(insert.exec());
            std::vector<double> groupScores;
            // Group scores start at index 2, after the exam number and the total.
            for (int i = 2; i < row.size(); ++i)
                groupScores.push_back(row.at(i).toDouble());
            sums.add(row.at(1).toDouble(), groupScores);
        }
    }

    // Declared before the program, which is constructed with it, and so destroyed after it.
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    ScoreSums sums{0};
};

} // namespace

TEST(ScoreInsert, EveryValueIsAParameterAndEveryNameIsQuoted) {
    // Three leading columns, two groups, 名次 and 答案, and three questions give 3 + 2 + 2 + 3 = 10
    // placeholders. ID and 姓名 are not among them: SQLite assigns the first and the second stays
    // null.
    EXPECT_EQ(ScoreInsertSql({{QStringLiteral("G1"), 1, 2}, {QStringLiteral("G2"), 3, 3}}, 3),
              QStringLiteral(
                  "INSERT INTO CJK "
                  "(\"试卷类型\",\"考号\",\"成绩\",\"G1\",\"G2\",\"名次\",\"答案\",\"T1\",\"T2\",\"T3\") "
                  "VALUES (?,?,?,?,?,?,?,?,?,?)"));
    EXPECT_EQ(
        ScoreInsertSql({}, 2),
        QStringLiteral("INSERT INTO CJK (\"试卷类型\",\"考号\",\"成绩\",\"名次\",\"答案\",\"T1\",\"T2\") "
                       "VALUES (?,?,?,?,?,?,?)"));
}

TEST_F(AverageRowTest, AverageRowHoldsTheMeansToTwoDecimals) {
    const std::vector<QuestionGroup> groups = {{QStringLiteral("选择"), 1, 1},
                                               {QStringLiteral("零分"), 1, 1}};
    // The totals add up to 330 over four rows, giving 82.5, and 选择 to 6, giving 1.5. The rows are
    // out of exam-number order and hold a tie, neither of which may matter to a mean.
    Fill(groups,
         {{"4", 90.0, 1.0, 0.0}, {"2", 85.0, 2.0, 0.0}, {"1", 85.0, 2.0, 0.0}, {"3", 70.0, 1.0, 0.0}});
    QString error;
    // A mean of these scores cannot be -1, so a call that left the value unset would be noticed.
    double average = -1;
    ASSERT_TRUE(AppendAverageRow(program.database, groups, sums, &average, &error)) << error.toStdString();
    EXPECT_EQ(average, 82.5);
    const QList<QVariantList> rows =
        QueryRows(program.database,
                  QStringLiteral("select 姓名, 成绩, 选择, 零分, 名次, 考号, 答案, T1 from CJK order by ID"));
    // Four students and the average row. It was inserted last, so it has the highest ID and comes
    // last in this order.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.last(), QVariantList({"平均分", 82.5, 1.5, 0.0, 0, QVariant(), QVariant(), QVariant()}));

    // 5 / 3 = 1.666... is rounded to 1.67, and the exact comparison also requires the double
    // nearest to that decimal.
    Fill(groups, {{"1", 1.0, 1.0, 0.0}, {"2", 2.0, 2.0, 0.0}, {"3", 2.0, 2.0, 0.0}});
    ASSERT_TRUE(AppendAverageRow(program.database, groups, sums, &average, &error));
    EXPECT_EQ(average, 1.67);
}

TEST_F(AverageRowTest, AnEmptyScoreTableGetsAnAverageRowOfZeros) {
    const std::vector<QuestionGroup> groups = {{QStringLiteral("选择"), 1, 1}};
    // With no rows the count is zero, and the means must come out as 0 and not as the result of a
    // division by zero.
    Fill(groups, {});
    QString error;
    double average = -1;
    ASSERT_TRUE(AppendAverageRow(program.database, groups, sums, &average, &error));
    EXPECT_EQ(average, 0.0);
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("select 姓名, 成绩, 选择, 名次 from CJK")),
              QList<QVariantList>({{"平均分", 0.0, 0.0, 0}}));
}

// The writer refuses exactly the rows the table's own length checks refuse (asked of SQLite itself,
// with the checks on): characters counted as SQLite's length() counts them, Chinese, a NUL and stray
// continuation bytes included; a refused row is not stored and the checks are on again afterwards.
TEST(ScoreRowWriter, RefusesWhatTheTablesChecksRefuse) {
    RecordingDialogs dialogs;
    StartedProgram program(dialogs);
    QString error;
    ASSERT_TRUE(CreateScoreTable(program.database, {}, 2, &error)) << error.toStdString();
    const std::string longest(250, 'A');
    // The length is passed because the text holds a NUL, at which a plain C string would end. Nine
    // bytes are stored, but SQLite's length() stops at the NUL and counts 2, within the limit of
    // 5.
    const std::string nul("AB\0CDEFGH", 9);
    // Six bytes that continue a character no byte has begun; the query below decides how they
    // count.
    const std::string stray("\x80\x80\x80\x80\x80\x80", 6);
    const struct {
        const char *what;
        std::string paperType, examNumber, answers, t2;
    } cases[] = {
        {"plain", "A", "20240101", "AB", "B"},
        {"250 answers", "A", "1", longest, "B"},
        {"251 answers", "A", "1", longest + "A", "B"},
        {"18 Chinese characters", "A", "考号考号考号考号考号考号考号考号考号", "AB", "B"},
        {"19 Chinese characters", "A", "考号考号考号考号考号考号考号考号考号号", "AB", "B"},
        {"a mark of six", "A", "1", "AB", "ABCDEF"},
        {"a NUL ends the count", "A", "1", "AB", nul},
        {"stray continuation bytes", "A", "1", "AB", stray},
        {"a paper type of seven", "ABCDEFG", "1", "AB", "B"},
    };
    qint64 stored = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // SQLite's own verdict on the very bytes.
        QSqlQuery ask(program.database.connection());
        // The limits stand in the order of the values bound below: 6 for the paper type, 18 for
        // the exam number, 250 for the answers and 5 for a question column.
        ASSERT_TRUE(ask.prepare(
            QStringLiteral("SELECT length(CAST(? AS TEXT)) <= 6 AND length(CAST(? AS TEXT)) <= 18 "
                           "AND length(CAST(? AS TEXT)) <= 250 AND length(CAST(? AS TEXT)) <= 5")));
        // Bound as byte arrays and cast to text inside SQLite, because a detour through QString
        // would replace invalid UTF-8 and change what is counted.
        for (const std::string *value : {&c.paperType, &c.examNumber, &c.answers, &c.t2})
            ask.addBindValue(QByteArray(value->data(), qsizetype(value->size())));
        ASSERT_TRUE(ask.exec() && ask.next());
        const bool allowed = ask.value(0).toBool();
        ask.finish();

        // The writer lives for one round only, so a refusal in one case cannot affect the next,
        // and the last writer is gone before the insert that ends the test.
        ScoreRowWriter writer;
        ASSERT_TRUE(writer.prepare(program.database, {}, 2, &error)) << error.toStdString();
        CardScoreRow row;
        row.paperType = c.paperType;
        row.examNumber = c.examNumber;
        row.answers = c.answers;
        // One entry for each of the two questions prepared; the first is always within its limit,
        // so only the second can cause a refusal.
        row.questionColumns = {"A", c.t2};
        QString failure;
        const bool written = writer.write(row, &failure);
        EXPECT_EQ(written, allowed) << failure.toStdString();
        if (!written) {
            EXPECT_TRUE(failure.contains(QStringLiteral("CHECK constraint failed"))) << failure.toStdString();
        }
        stored += written ? 1 : 0;
    }
    // The count matches the accepted writes, which shows that a refused row left nothing behind.
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("SELECT count(*) FROM CJK")),
              QList<QVariantList>({{stored}}));
    // The table checks its rows again once the writer is gone.
    QSqlQuery insert(program.database.connection());
    EXPECT_FALSE(insert.exec(QStringLiteral("INSERT INTO CJK (T1) VALUES ('ABCDEF')")));
}
