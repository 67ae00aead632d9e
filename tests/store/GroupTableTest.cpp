/*
 * Follows the group table DTSet through its life: created, filled, changed row by row and dropped.
 * A GroupRow travels by pointer into SaveGroupRow, where id 0 means a new row whose ID is written
 * back, and another id overwrites that row. The tests read the table back with plain SQL, so what
 * was stored is checked apart from LoadGroupRows. Failures come back as false with an error text,
 * and the recorded dialogs must stay empty.
 */
#include "store/GroupTable.h"

#include "store/sqlite/Catalog.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

TEST(GroupTable, CreateGroupTableCreatesItOnceAndKeepsItsRows) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    QString error;
    EXPECT_FALSE(TableExists(program.database.connection(), QStringLiteral("DTSet")));
    ASSERT_TRUE(CreateGroupTable(program.database, &error)) << error.toStdString();
    // Only the name is given, so the check below sees the columns' default of 0; the row must also
    // survive the second create.
    Exec(program.database, QStringLiteral("insert into DTSet (大题名称) values ('选择')"));
    ASSERT_TRUE(CreateGroupTable(program.database, &error)) << error.toStdString();
    EXPECT_EQ(
        QueryRows(program.database, QStringLiteral("select ID, 大题名称, 起始题号, 终止题号 from DTset")),
        QList<QVariantList>({{1, QStringLiteral("选择"), 0, 0}}));
    // Eleven characters are too long for a name. The insert bypasses SaveGroupRow, which shows
    // that the table itself holds the limit.
    QSqlQuery insert(program.database.connection());
    EXPECT_FALSE(
        insert.exec(QStringLiteral("insert into DTSet (大题名称) values ('一二三四五六七八九十一')")));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(GroupTable, DroppingAMissingTableGivesTheSqlBoxTextAndShowsNothing) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    QString error;
    EXPECT_FALSE(DropGroupTable(program.database, &error));
    EXPECT_EQ(error,
              QStringLiteral("执行下列SQL语句时出现错误：\r\n\r\n Drop Table DTset\r\n\r\n错误信息:\r\n\r\n "
                             "no such table: DTset"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The group settings' one way into DTSet: a row is appended and given its ID, written over by ID and
// deleted by ID; a value never set takes the column's default, one emptied is NULL, a text stays a text.
TEST(GroupTable, GroupRowsAreStoredAsTheSettingsHoldThem) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    QString error;
    ASSERT_TRUE(CreateGroupTable(program.database, &error)) << error.toStdString();
    // A null QVariant that still has a type: it is valid but null, while {} is invalid. This is
    // what tells an emptied value (stored as NULL) from one never set (stored as the default).
    const QVariant emptied(QMetaType::fromType<QString>());
    struct Case {
        GroupRow row;
        QVariantList stored;
    };
    const Case cases[] = {
        {{0, QStringLiteral("选择"), 1, 10}, {QStringLiteral("选择"), 1, 10}},
        {{0, QStringLiteral("全卷"), {}, {}}, {QStringLiteral("全卷"), 0, 0}},
        {{0, QString(""), emptied, QStringLiteral("x")}, {QString(""), QVariant(), QStringLiteral("x")}},
        {{0, {}, {}, {}}, {QVariant(), 0, 0}},
    };
    QList<QVariantList> expected;
    for (const Case &c : cases) {
        GroupRow row = c.row;
        ASSERT_TRUE(SaveGroupRow(program.database, &row, &error)) << error.toStdString();
        // IDs count from 1 in the new table. The expected list has not grown yet, so the first row
        // is compared with 0 + 1.
        EXPECT_EQ(row.id, expected.size() + 1);
        expected.append(QVariantList({row.id}) + c.stored);
    }
    const QString all = QStringLiteral("SELECT ID, 大题名称, 起始题号, 终止题号 FROM DTSet ORDER BY ID");
    EXPECT_EQ(QueryRows(program.database, all), expected);

    std::vector<GroupRow> rows;
    ASSERT_TRUE(LoadGroupRows(program.database, &rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 4u);
    // Index 2 is the third case, the one with an emptied first question and a text as its last.
    EXPECT_EQ(rows[2].id, 3);
    EXPECT_TRUE(rows[2].firstQuestion.isNull());
    EXPECT_EQ(rows[2].lastQuestion, QStringLiteral("x"));

    // The id is 2, not 0, so this overwrites the second row instead of adding a fifth.
    GroupRow changed{2, QStringLiteral("非选择"), 11, emptied};
    ASSERT_TRUE(SaveGroupRow(program.database, &changed, &error)) << error.toStdString();
    ASSERT_TRUE(DeleteGroupRow(program.database, 1, &error)) << error.toStdString();
    // With row 1 gone, row 2 moves to index 0 of the expected list, where its new values are then
    // set.
    expected.removeFirst();
    expected[0] = {2, QStringLiteral("非选择"), 11, QVariant()};
    EXPECT_EQ(QueryRows(program.database, all), expected);

    // A refused write names its statement and changes nothing.
    GroupRow tooLong{0, QStringLiteral("一二三四五六七八九十一"), 1, 2};
    EXPECT_FALSE(SaveGroupRow(program.database, &tooLong, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("INSERT INTO DTSet"))) << error.toStdString();
    // The id stays 0, so the row still counts as new if the caller shortens the name and saves
    // again.
    EXPECT_EQ(tooLong.id, 0);
    EXPECT_EQ(QueryRows(program.database, all), expected);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}
