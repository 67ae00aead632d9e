#include "common/Dialogs.h"
#include "common/FileFilter.h"

#include "ProgramFolder.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

TEST(Dialogs, TheThreeBoxesCarryTheirCaptionsAndIcons) {
    RecordingDialogs dialogs;
    dialogs.answerConfirm(true);
    dialogs.answerConfirm(false);

    dialogs.showInfo(QStringLiteral("统计完毕!"));
    dialogs.showWarning(QStringLiteral("w"));
    EXPECT_TRUE(dialogs.askConfirm(QStringLiteral("q1")));
    EXPECT_FALSE(dialogs.askConfirm(QStringLiteral("q2")));

    const QList<RecordingDialogs::Shown> &shown = dialogs.shown();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].caption, QStringLiteral("提示信息"));
    EXPECT_EQ(shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(shown[0].text, QStringLiteral("统计完毕!"));
    EXPECT_EQ(shown[1].caption, QStringLiteral("警告信息"));
    EXPECT_EQ(shown[1].icon, MessageIcon::Warning);
    EXPECT_EQ(shown[2].caption, QStringLiteral("确认信息"));
    EXPECT_EQ(shown[2].icon, MessageIcon::Question);
}

TEST(Dialogs, PipeFiltersBecomeQtFilters) {
    EXPECT_EQ(QtFileFilter(QStringLiteral("Excel文件|*.xls")), QStringLiteral("Excel文件 (*.xls)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("Excel 文件(*.xls)|*.xls")), QStringLiteral("Excel 文件(*.xls)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("PDF|*.pdf|All|*")), QStringLiteral("PDF (*.pdf);;All (*)"));
}
