#include "app/widgets/MainWindow.h"

#include "app/SlipsFlow.h"
#include "app/StatisticsRun.h"
#include "output/widgets/ReportPreview.h"
#include "settings/GroupTable.h"

#include "Database.h"
#include "LaidOutPages.h"
#include "ModalDialogs.h"
#include "RecordingDialogs.h"
#include "SlipExam.h"
#include "TemporarySettings.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QInputDialog>
#include <QMenu>

namespace {

class MainWindowSlipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSlipExam(folder);
        ProgramDatabase &dm = started.window.database();
        QString error;
        ASSERT_TRUE(AddGroup(dm, {kSlipGroups[0], 1, 2}, &error));
        ASSERT_TRUE(AddGroup(dm, {kSlipGroups[1], 3, 4}, &error));
        AddSlipRoster(dm);
        RunRequest request;
        request.keyFile = kSlipKeyFile;
        request.cardFiles = kSlipCardFiles;
        ASSERT_TRUE(RunStatistics(dm, request, RunObserver(), nullptr, &error)) << error.toStdString();
    }

    QAction *slipsAction() {
        auto *menu = Child<QMenu>(started.window, "analysisMenu");
        EXPECT_TRUE(menu->title().startsWith(QStringLiteral("分析")));
        auto *action = Child<QAction>(started.window, "previewSlipsAction");
        EXPECT_TRUE(menu->actions().contains(action));
        EXPECT_EQ(action->text(), QStringLiteral("预览成绩单…(&L)"));
        return action;
    }

    const TemporarySettings settings;
    RecordingDialogs dialogs;
    ProgramFolder folder;
    StartedWindow started{folder.path(), dialogs};
};

} // namespace

// The user picks a class; the preview shows that class's slips.
TEST_F(MainWindowSlipsTest, PreviewsTheSlipsOfTheChosenClass) {
    QStringList offered;
    QStringList previewed;
    QObject *watch = WhenModal([&](QWidget *modal) {
        if (auto *choice = qobject_cast<QInputDialog *>(modal)) {
            offered = choice->comboBoxItems();
            choice->setTextValue(QStringLiteral("Class10"));
            choice->accept();
            return false;
        }
        auto *preview = qobject_cast<ReportPreview *>(modal);
        if (!preview)
            return false;
        for (const PreparedPage &page : LaidOutPages(preview->document()))
            for (size_t i = 0; i + 1 < page.items.size(); ++i)
                if (page.items[i].text == QStringLiteral("考号"))
                    previewed.append(page.items[i + 1].text);
        preview->accept();
        return true;
    });
    slipsAction()->trigger();
    delete watch;
    EXPECT_EQ(offered, QStringList({kAllClasses, "Class9", "Class10"}));
    EXPECT_EQ(previewed, QStringList({"000000006", "000000008", "000000007"}));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

TEST_F(MainWindowSlipsTest, CancellingTheChoiceShowsNothing) {
    bool previewShown = false;
    QObject *watch = WhenModal([&](QWidget *modal) {
        if (auto *choice = qobject_cast<QInputDialog *>(modal)) {
            choice->reject();
            return true;
        }
        previewShown = qobject_cast<ReportPreview *>(modal) != nullptr;
        return false;
    });
    slipsAction()->trigger();
    delete watch;
    EXPECT_FALSE(previewShown);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}
