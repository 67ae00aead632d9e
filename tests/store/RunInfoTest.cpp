/*
 * Tests what is kept about a run: its time in RunInfo, and the figures counted from the score
 * table CJK. The time is saved as text to the second and replaces the earlier one, while the
 * figures are worked out from the table's rows and column names. Failures come back as false with
 * the error text.
 */
#include "store/RunInfo.h"

#include "store/Tables.h"
#include "store/sqlite/Catalog.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

namespace {

struct RunInfoTest : ::testing::Test {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    QString error;
};

} // namespace

// A database written before the run time was kept: no time, no failure, and reading adds no table.
TEST_F(RunInfoTest, ADatabaseOfAnEarlierVersionHasNoTime) {
    // Starts as a valid time, so the load has to reset it to say that there is none.
    QDateTime time = QDateTime::currentDateTime();
    ASSERT_TRUE(LoadRunTime(program.database, &time, &error)) << error.toStdString();
    EXPECT_FALSE(time.isValid());
    EXPECT_FALSE(TableExists(program.database.connection(), kRunInfoTable));
}

TEST_F(RunInfoTest, TheLastSavedTimeReadsBackToTheSecond) {
    const QDateTime first(QDate(2025, 11, 3), QTime(14, 25, 7, 480));
    // The milliseconds are cut off, not rounded: 08:05:59.999 must read back as 08:05:59 and not
    // as 08:06:00.
    const QDateTime second(QDate(2026, 1, 9), QTime(8, 5, 59, 999));
    ASSERT_TRUE(SaveRunTime(program.database, first, &error)) << error.toStdString();
    ASSERT_TRUE(SaveRunTime(program.database, second, &error)) << error.toStdString();

    QDateTime time;
    ASSERT_TRUE(LoadRunTime(program.database, &time, &error)) << error.toStdString();
    EXPECT_EQ(time, QDateTime(QDate(2026, 1, 9), QTime(8, 5, 59)));
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("SELECT RunTime FROM RunInfo")),
              QList<QVariantList>({{QStringLiteral("2026-01-09 08:05:59")}}));
}

TEST_F(RunInfoTest, AnUnreadableTableGivesTheSqlBoxTextAndShowsNothing) {
    // A table of the right name without the RunTime column: it is found, but reading and writing
    // it both fail.
    Exec(program.database, QStringLiteral("CREATE TABLE RunInfo (ID INTEGER)"));
    QDateTime time = QDateTime::currentDateTime();
    EXPECT_FALSE(LoadRunTime(program.database, &time, &error));
    // The old time must not survive a failed load, where a caller could take it for the stored
    // one.
    EXPECT_FALSE(time.isValid());
    EXPECT_EQ(error, QStringLiteral(
                         "执行下列SQL语句时出现错误：\r\n\r\n SELECT \"RunTime\" FROM RunInfo ORDER BY ID "
                         "DESC LIMIT 1\r\n\r\n错误信息:\r\n\r\n no such column: RunTime"));
    EXPECT_FALSE(SaveRunTime(program.database, QDateTime::currentDateTime(), &error));
    // The load's message holds no INSERT, so this text can only come from the failed save.
    EXPECT_TRUE(error.contains(QStringLiteral("INSERT INTO RunInfo"))) << error.toStdString();
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The answer columns are counted by the names the table was made with: a group named T"2 (or "T3") is no
// question, though a result's names through Qt's driver lose their quotes.
TEST_F(RunInfoTest, GroupsNamedLikeQuestionsWithQuotesAreNoQuestions) {
    // Doubled quotes in the SQL make the names T"2 and "T3", leaving T1 as the only question. With
    // the quotes lost the count would be 3.
    Exec(program.database,
         QStringLiteral("CREATE TABLE CJK (ID INTEGER PRIMARY KEY AUTOINCREMENT, 考号 TEXT, "
                        "成绩 REAL, \"T\"\"2\" REAL, \"\"\"T3\"\"\" REAL, T1 TEXT)"));
    // The row without an exam number holds the average and is no card, so two cards are counted;
    // its 7 is (6 + 8) / 2.
    Exec(program.database,
         QStringLiteral("INSERT INTO CJK (考号, 成绩) VALUES ('K1', 6), ('K2', 8), (NULL, 7)"));
    std::optional<StoredRunFigures> figures;
    ASSERT_TRUE(LoadRunFigures(program.database, &figures, &error)) << error.toStdString();
    // A load can succeed and still have no figures, so this is checked before they are read.
    ASSERT_TRUE(figures.has_value());
    EXPECT_EQ(figures->cards, 2);
    EXPECT_EQ(figures->questions, 1);
    EXPECT_EQ(figures->average, 7.0);
}
