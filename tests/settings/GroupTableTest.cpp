#include "settings/GroupTable.h"

#include "store/sqlite/Catalog.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

// The box the store no longer shows is shown here, once, as before; the table is there afterwards.
TEST(GroupSettings, ClearingWithoutAGroupTableShowsTheSqlBoxAndCreatesTheTable) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    EXPECT_FALSE(ClearGroups(program.dm));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().caption, QStringLiteral("警告信息"));
    EXPECT_EQ(dialogs.shown().first().text,
              QStringLiteral("执行下列SQL语句时出现错误：\r\n\r\n Drop Table DTset\r\n\r\n错误信息:\r\n\r\n "
                             "no such table: DTset"));
    EXPECT_TRUE(TableExists(program.dm.connection(), QStringLiteral("DTSet")));
}
