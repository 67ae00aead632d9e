#include "settings/GroupChanges.h"

#include "settings/widgets/GroupSettingsDialog.h"
#include "store/sqlite/Catalog.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

// Clearing without a group table gives the SQL box text of the drop and creates the table; the group
// settings show that box once, as before.
TEST(GroupSettings, ClearingWithoutAGroupTableShowsTheSqlBoxAndCreatesTheTable) {
    const QString dropFailed =
        QStringLiteral("执行下列SQL语句时出现错误：\r\n\r\n Drop Table DTset\r\n\r\n错误信息:\r\n\r\n "
                       "no such table: DTset");
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    QStringList errors;
    EXPECT_FALSE(ClearGroups(program.database, &errors));
    EXPECT_EQ(errors, QStringList({dropFailed}));
    EXPECT_TRUE(TableExists(program.database.connection(), QStringLiteral("DTSet")));

    Exec(program.database, QStringLiteral("DROP TABLE DTSet"));
    GroupSettingsDialog settings(program.database, dialogs);
    settings.clearGroups();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().caption, QStringLiteral("警告信息"));
    EXPECT_EQ(dialogs.shown().first().text, dropFailed);
    EXPECT_TRUE(TableExists(program.database.connection(), QStringLiteral("DTSet")));
}

// The limit in words instead of the database's CHECK failure; the groups already there stay.
TEST(GroupSettings, AddingANameOverTheLimitSaysTheLimitAndKeepsTheGroups) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    QString error;
    ASSERT_TRUE(AddGroup(program.database, {QStringLiteral("选择"), 1, 10}, &error)) << error.toStdString();
    EXPECT_FALSE(AddGroup(program.database, {QStringLiteral("填空题第一部分第二小节"), 11, 15}, &error));
    EXPECT_EQ(error, QStringLiteral("大题名称最多 10 个字，“填空题第一部分第二小节”有 11 个字"));
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("SELECT 大题名称, 起始题号, 终止题号 FROM DTSet")),
              QList<QVariantList>({{QStringLiteral("选择"), 1, 10}}));
}

// A group table the run could not use refuses the new group, which is then not stored: the reason comes
// first, and the table stays as it was.
TEST(GroupSettings, AddingToADamagedGroupTableStoresNothing) {
    struct Case {
        const char *damage;
        const char *told;
    };
    const Case cases[] = {
        {"INSERT INTO DTSet (大题名称, 起始题号, 终止题号) VALUES (NULL, 1, 5)",
         "没有添加大题“新组”：大题设置中 ID 为 2 的大题缺少名称或题号"},
        {"INSERT INTO DTSet (大题名称, 起始题号, 终止题号) VALUES ('缺题号', 1, NULL)",
         "没有添加大题“新组”：大题设置中 ID 为 2 的大题缺少名称或题号"},
        {"ALTER TABLE DTSet DROP COLUMN 终止题号", "没有添加大题“新组”：大题设置表 DTSet 不能写入。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.damage);
        RecordingDialogs dialogs;
        StartedProgram program{dialogs};
        QString error;
        ASSERT_TRUE(AddGroup(program.database, {QStringLiteral("选择"), 1, 10}, &error))
            << error.toStdString();
        Exec(program.database, QString::fromUtf8(c.damage));
        const QList<QVariantList> before = QueryRows(program.database, QStringLiteral("SELECT * FROM DTSet"));
        EXPECT_FALSE(AddGroup(program.database, {QStringLiteral("新组"), 11, 15}, &error));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.told))) << error.toStdString();
        EXPECT_EQ(QueryRows(program.database, QStringLiteral("SELECT * FROM DTSet")), before);
    }
}
