#include "store/ExamNoSetting.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

TEST(ExamNoSetting, AnUnreadableSettingGivesTheSqlBoxTextAndShowsNothing) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    Exec(program.dm, QStringLiteral("DROP TABLE KHSet"));
    QString error;
    EXPECT_FALSE(LoadExamNoSetting(program.dm, &error).has_value());
    EXPECT_EQ(error, QStringLiteral(
                         "执行下列SQL语句时出现错误：\r\n\r\n select * from khSet\r\n\r\n错误信息:\r\n\r\n "
                         "no such table: khSet"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}
