/*
 * Checks how the exam number setting is read from the database and how its width is parsed from
 * text. Both functions report a failure through their return value and an error string, leaving it
 * to the caller to show it. The parsing test needs no database and runs a list of texts through
 * one function.
 */
#include "store/ExamNoSetting.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

TEST(ExamNoSetting, AnUnreadableSettingGivesTheSqlBoxTextAndShowsNothing) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    // The started program already has KHSet, so the table is dropped to make the read fail.
    Exec(program.database, QStringLiteral("DROP TABLE KHSet"));
    QString error;
    EXPECT_FALSE(LoadExamNoSetting(program.database, &error).has_value());
    EXPECT_EQ(error, QStringLiteral(
                         "执行下列SQL语句时出现错误：\r\n\r\n select * from khSet\r\n\r\n错误信息:\r\n\r\n "
                         "no such table: khSet"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The width as typed or stored: a whole number of at least 1, or a refusal in words naming the setting.
TEST(ExamNoSetting, AWidthIsAWholeNumberOfAtLeastOne) {
    const struct {
        const char *text;
        int width; // 0: refused with `message`
        const char *message;
    } cases[] = {
        {"9", 9, ""},
        {" 8\t", 8, ""},
        {"1", 1, ""},
        {"0", 0, "考号位数 0 太小：至少是 1，否则每张答题卡的考号都是空的。"},
        {"-1", 0, "考号位数 -1 太小：至少是 1，否则每张答题卡的考号都是空的。"},
        {"abc", 0, "考号位数“abc”不是整数，请填考号的位数，如 9。"},
        {"", 0, "考号位数“”不是整数，请填考号的位数，如 9。"},
        {"99999999999", 0, "考号位数“99999999999”不是整数，请填考号的位数，如 9。"},
    };
    for (const auto &c : cases) {
        // No case expects -7, so it shows whether the width was written: "abc" must leave -7 in
        // place, while " 8\t" must replace it with 8.
        int width = -7;
        QString error;
        EXPECT_EQ(ParseWidth(QString::fromUtf8(c.text), &width, &error), c.width != 0) << c.text;
        EXPECT_EQ(width, c.width != 0 ? c.width : -7) << c.text;
        EXPECT_EQ(error, QString::fromUtf8(c.message)) << c.text;
    }
}
