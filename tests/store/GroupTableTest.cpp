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
    Exec(program.database, QStringLiteral("insert into DTSet (大题名称) values ('选择')"));
    ASSERT_TRUE(CreateGroupTable(program.database, &error)) << error.toStdString();
    EXPECT_EQ(
        QueryRows(program.database, QStringLiteral("select ID, 大题名称, 起始题号, 终止题号 from DTset")),
        QList<QVariantList>({{1, QStringLiteral("选择"), 0, 0}}));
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
