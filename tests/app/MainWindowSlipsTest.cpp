/*
 * Checks the window's slips command from the menu entry to the written PDF. The fixture opens the
 * window first, then stores groups, a roster and scored cards through that window's own database.
 * A test queues its file answers and installs a modal watch before it triggers the action, because
 * the choice and the preview run while the trigger call is still waiting. The results are read
 * once that call has returned.
 */
#include "app/widgets/MainWindow.h"

#include "app/SlipsFlow.h"
#include "output/widgets/ReportPreview.h"
#include "settings/GroupChanges.h"

#include "Database.h"
#include "LaidOutPages.h"
#include "ModalDialogs.h"
#include "RecordingDialogs.h"
#include "ScoredRun.h"
#include "SlipExam.h"
#include "TemporarySettings.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMenu>

namespace {

class MainWindowSlipsTest : public ::testing::Test {
protected:
    // The window is already open here, as it is a member, so the data goes in through its own
    // database and needs no second connection. Scoring comes last, with groups and roster stored.
    void SetUp() override {
        WriteSlipExam(folder);
        ProgramDatabase &database = started.window.database();
        QString error;
        ASSERT_TRUE(AddGroup(database, {kSlipGroups[0], 1, 2}, &error));
        ASSERT_TRUE(AddGroup(database, {kSlipGroups[1], 3, 4}, &error));
        AddSlipRoster(database);
        ASSERT_TRUE(ScoreCards(database, kSlipKeyFile, kSlipCardFiles));
    }

    QAction *slipsAction() {
        auto *menu = Child<QMenu>(started.window, "analysisMenu");
        EXPECT_TRUE(menu->title().startsWith(QStringLiteral("分析")));
        auto *action = Child<QAction>(started.window, "previewSlipsAction");
        EXPECT_TRUE(menu->actions().contains(action));
        EXPECT_EQ(action->text(), QStringLiteral("预览成绩单…(&L)"));
        return action;
    }

    // Members are built in this order and destroyed in reverse: the window takes the folder and
    // the dialogs, so it must follow them and go before them.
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
        // Returning false after accepting the choice leaves the watch waiting for the preview that
        // follows.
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
    // Class9 stands before Class10, which a plain text sort would reverse.
    EXPECT_EQ(offered, QStringList({kAllClasses, "Class9", "Class10"}));
    // The order counts too: 8 comes before 7, so the slips do not simply follow the exam numbers.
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

// The slips' preview proposes "成绩单" for its files, refuses the exam's own files as the report's does,
// and tells the file it wrote.
TEST_F(MainWindowSlipsTest, ThePreviewProposesTheSlipsNameAndTellsWhatItWrote) {
    // The link gives the exam's database a harmless-looking PDF name, so an export that followed
    // it would overwrite DB.mdb.
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("DB.mdb")), folder.file(QStringLiteral("旧.pdf"))));
    QByteArray database;
    // Answers are used in order: the first goes to Save, the second to Export, which refuses it
    // and asks again, and the third to that second question.
    dialogs.answerFile(QString());
    dialogs.answerFile(folder.file(QStringLiteral("旧.pdf")));
    dialogs.answerFile(folder.file(QStringLiteral("成绩单.pdf")));
    QObject *watch = WhenModal([&](QWidget *modal) {
        if (auto *choice = qobject_cast<QInputDialog *>(modal)) {
            choice->accept();
            return false;
        }
        auto *preview = qobject_cast<ReportPreview *>(modal);
        if (!preview)
            return false;
        // Taken just before the files are written, so what opening and scoring changed earlier
        // does not count.
        database = FileBytes(folder.file(QStringLiteral("DB.mdb")));
        for (const char *action : {"Save", "Export"})
            preview->findChild<QAction *>(QLatin1String(action))->trigger();
        preview->accept();
        return true;
    });
    slipsAction()->trigger();
    delete watch;
    const QStringList requests = dialogs.fileRequests();
    // Each file request records three strings, title, filter and proposed path, so three requests
    // give nine; the paths of the first two are at 2 and 5.
    ASSERT_EQ(requests.size(), 9);
    EXPECT_EQ(requests[2], QDir(folder.path()).filePath(QStringLiteral("成绩单.qmr")));
    EXPECT_EQ(requests[5], QDir(folder.path()).filePath(QStringLiteral("成绩单.pdf")));
    ASSERT_EQ(dialogs.shown().size(), 2) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("“旧.pdf”是指向 ")));
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("导出完毕，已写入文件夹 %1：\n\n成绩单.pdf")
                                           .arg(QDir::toNativeSeparators(QDir::cleanPath(folder.path()))));
    EXPECT_EQ(FileBytes(folder.file(QStringLiteral("DB.mdb"))), database);
    EXPECT_TRUE(FileBytes(folder.file(QStringLiteral("成绩单.pdf"))).startsWith("%PDF"));
}
