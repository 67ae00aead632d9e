#include "app/widgets/MainWindow.h"

#include "ProgramFolder.h"
#include "RecordingDialogs.h"
#include "TemporarySettings.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

namespace {

const QStringList kReports = {QStringLiteral("考试成绩表"), QStringLiteral("正答率分析"),
                              QStringLiteral("试题错答表"), QStringLiteral("班级成绩分析"),
                              QStringLiteral("分数段统计"), QStringLiteral("数据检查")};

// Presses Space on the list's item `row`, as a keyboard user does after moving to it.
void PressSpaceOn(QListWidget *list, int row) {
    list->setFocus();
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Space);
}

} // namespace

// The last run's three reports stay ticked whatever the user presses; the class analysis's can be
// unticked and ticked again from the keyboard, and the window started again shows the last choice.
TEST(MainWindowReportList, OnlyTheAnalysisReportsToggleAndTheChoiceIsRemembered) {
    const TemporarySettings settings;
    RecordingDialogs dialogs;
    ProgramFolder folder;
    {
        StartedWindow started(folder.path(), dialogs);
        auto *list = Child<QListWidget>(started.window, "reportList");
        ASSERT_EQ(Items(list), kReports);
        EXPECT_TRUE(list->isEnabled());
        EXPECT_NE(list->focusPolicy() & Qt::TabFocus, 0);
        EXPECT_EQ(Checks(list), QList<Qt::CheckState>(6, Qt::Checked));
        EXPECT_EQ(started.window.chosenAnalysisReports(), AllAnalysisReports());

        for (int row = 0; row < 3; ++row) {
            PressSpaceOn(list, row);
            EXPECT_EQ(list->item(row)->checkState(), Qt::Checked) << row;
            EXPECT_FALSE(list->item(row)->flags() & Qt::ItemIsUserCheckable) << row;
        }
        PressSpaceOn(list, 4);
        PressSpaceOn(list, 5);
        PressSpaceOn(list, 5);
        EXPECT_EQ(Checks(list), QList<Qt::CheckState>({Qt::Checked, Qt::Checked, Qt::Checked, Qt::Checked,
                                                       Qt::Unchecked, Qt::Checked}));
        EXPECT_EQ(started.window.chosenAnalysisReports(),
                  QList<AnalysisReport>({AnalysisReport::ClassStats, AnalysisReport::DataChecks}));
    }
    StartedWindow again(folder.path(), dialogs);
    auto *list = Child<QListWidget>(again.window, "reportList");
    EXPECT_EQ(Checks(list), QList<Qt::CheckState>({Qt::Checked, Qt::Checked, Qt::Checked, Qt::Checked,
                                                   Qt::Unchecked, Qt::Checked}));
    EXPECT_EQ(again.window.chosenAnalysisReports(),
              QList<AnalysisReport>({AnalysisReport::ClassStats, AnalysisReport::DataChecks}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}
