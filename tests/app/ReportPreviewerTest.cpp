#include "app/widgets/ReportPreviewer.h"

#include "app/NameCopyFlow.h"
#include "common/widgets/WidgetDialogs.h"
#include "output/widgets/ReportPreview.h"

#include "ModalDialogs.h"
#include "RecordingDialogs.h"
#include "ReportFixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTest>

namespace {

int VisibleProgress() {
    int visible = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        visible += qobject_cast<QProgressDialog *>(widget) && widget->isVisible();
    return visible;
}

struct Box {
    QString text;
    int progressBehind = 0;
};

// Previews with the window's own dialogs (a progress would show at once) and answers every box,
// noting what was on screen with it.
QList<Box> PreviewAnsweringBoxes(ProgramDatabase &database) {
    WidgetDialogs dialogs;
    dialogs.setProgressDelay(0);
    QList<Box> boxes;
    QObject *watch = WhenModal([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes.append({box->text(), VisibleProgress()});
            box->accept();
        } else if (auto *preview = qobject_cast<ReportPreview *>(modal)) {
            preview->accept();
        }
        return false;
    });
    ReportPreviewer(dialogs).previewReports(database, nullptr);
    delete watch;
    return boxes;
}

} // namespace

// Before any run: the boxes of what is missing, and no progress behind them.
TEST(ReportPreviewer, BeforeAnyRunShowsExactlyItsErrorBoxesWithNoProgress) {
    RecordingDialogs dialogs;
    StartedProgram program(dialogs);
    ASSERT_TRUE(dialogs.shown().isEmpty());
    ReportPreviewer(dialogs).previewReports(program.database, nullptr);
    // One box that says to run first, in words rather than the statement that would fail.
    const QStringList told = dialogs.texts();
    EXPECT_EQ(told, QStringList({kNoResultsYet}));
    // A progress never advanced never shows.
    ASSERT_EQ(dialogs.progress().size(), 1);
    EXPECT_TRUE(dialogs.progress().first().steps.isEmpty());

    const QList<Box> boxes = PreviewAnsweringBoxes(program.database);
    ASSERT_EQ(boxes.size(), told.size());
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].text, told[i]);
        EXPECT_EQ(boxes[i].progressBehind, 0) << i;
    }
}

TEST(ReportPreviewer, AnEmptyScoreTableIsToldWithNoProgress) {
    RecordingDialogs dialogs;
    ResultsProgram program(dialogs);
    program.createScores({QStringLiteral("选择")});
    program.createItemStats();
    ReportPreviewer(dialogs).previewReports(program.database, nullptr);
    EXPECT_EQ(dialogs.texts(), QStringList({kNoReportToPreview}));
    // A progress never advanced never shows.
    ASSERT_EQ(dialogs.progress().size(), 1);
    EXPECT_TRUE(dialogs.progress().first().steps.isEmpty());

    const QList<Box> boxes = PreviewAnsweringBoxes(program.database);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, kNoReportToPreview);
    EXPECT_EQ(boxes[0].progressBehind, 0);
}

// The layout of a run reports its pages to a progress that ends at its total; the preview then opens.
TEST(ReportPreviewer, BuildingAReportFollowsItsProgressThenOpensThePreview) {
    RecordingDialogs dialogs;
    ResultsProgram program(dialogs);
    program.createScores({QStringLiteral("选择")});
    for (int i = 1; i <= 200; ++i)
        program.addScore(QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("学生"), 50,
                         {50}, i);
    program.createItemStats();
    program.addQuestion(1, QStringLiteral("A"), 50, 1);
    int pages = 0;
    QObject *watch = WhenModal([&](QWidget *modal) {
        auto *preview = qobject_cast<ReportPreview *>(modal);
        if (preview) {
            pages = int(preview->document().pages.size());
            preview->accept();
        }
        return preview != nullptr;
    });
    // The last run's reports only: this database has no class tables, which would add a message.
    ReportPreviewer(dialogs).previewReports(program.database, nullptr, {});
    delete watch;
    EXPECT_GT(pages, 4);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(dialogs.progress().size(), 1);
    const RecordingDialogs::Progress &progress = dialogs.progress().first();
    EXPECT_EQ(progress.text, QStringLiteral("正在生成报表…"));
    EXPECT_FALSE(progress.cancellable);
    ASSERT_GE(progress.steps.size(), 2);
    EXPECT_EQ(progress.steps.last().first, progress.steps.last().second);
}

// The report's preview knows the exam folder's files: a card file, named or through a link, is refused
// when exported, and the save dialog asks again.
TEST(ReportPreviewer, ThePreviewRefusesTheExamsOwnFiles) {
    RecordingDialogs dialogs;
    ResultsProgram program(dialogs);
    program.createScores({});
    program.addScore(QStringLiteral("K001"), QStringLiteral("学生"), 50, {}, 1);
    program.createItemStats();
    program.addQuestion(1, QStringLiteral("A"), 50, 1);
    program.folder.write(QStringLiteral("一班.Txt"), "A000000001----CAH.G\r\n");
    ASSERT_TRUE(QFile::link(program.folder.file(QStringLiteral("一班.Txt")),
                            program.folder.file(QStringLiteral("报表.html"))));
    dialogs.answerFile(program.folder.file(QStringLiteral("报表.html")));
    dialogs.answerFile(program.folder.file(QStringLiteral("一班.txt")));
    dialogs.answerFile(QString());
    QObject *watch = WhenModal([&](QWidget *modal) {
        auto *preview = qobject_cast<ReportPreview *>(modal);
        if (preview) {
            preview->exportDocument();
            preview->accept();
        }
        return preview != nullptr;
    });
    ReportPreviewer(dialogs).previewReports(program.database, nullptr, {});
    delete watch;
    ASSERT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("“报表.html”是指向 ")));
    EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("读卡文件")));
    EXPECT_TRUE(dialogs.texts()[1].startsWith(QStringLiteral("“一班.txt”是读卡文件")));
    EXPECT_EQ(FileBytes(program.folder.file(QStringLiteral("一班.Txt"))), "A000000001----CAH.G\r\n");
}

// The preview opens with the focus on the page, so that its keys work at once: End and Home turn to the
// last and the first page, Ctrl+E asks where to export.
TEST(ReportPreviewer, OpensWithTheFocusOnThePage) {
    RecordingDialogs dialogs;
    ResultsProgram program(dialogs);
    program.createScores({QStringLiteral("选择")});
    // Pages enough to have a first, a last and one between.
    ASSERT_TRUE(program.database.connection().transaction());
    for (int i = 1; i <= 150; ++i)
        program.addScore(QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("学生"), 50,
                         {50}, i);
    ASSERT_TRUE(program.database.connection().commit());
    program.createItemStats();
    program.addQuestion(1, QStringLiteral("A"), 50, 1);
    dialogs.answerFile(QString());
    bool seen = false;
    QObject *watch = WhenModal([&](QWidget *modal) {
        auto *preview = qobject_cast<ReportPreview *>(modal);
        if (!preview)
            return false;
        seen = true;
        preview->activateWindow();
        QApplication::setActiveWindow(preview);
        EXPECT_TRUE(QTest::qWaitForWindowActive(preview));
        QWidget *focus = QApplication::focusWidget();
        EXPECT_EQ(focus, preview->findChild<QWidget *>(QStringLiteral("PageArea")))
            << (focus ? focus->metaObject()->className() : "none");
        const int pages = int(preview->document().pages.size());
        EXPECT_GT(pages, 2);
        if (focus) {
            QTest::keyClick(focus, Qt::Key_End);
            EXPECT_EQ(preview->currentPage(), pages - 1);
            QTest::keyClick(focus, Qt::Key_Home);
            EXPECT_EQ(preview->currentPage(), 0);
            QTest::keyClick(focus, Qt::Key_E, Qt::ControlModifier);
            EXPECT_EQ(dialogs.fileRequests().value(0), QStringLiteral("导出报表"));
        }
        preview->accept();
        return true;
    });
    ReportPreviewer(dialogs).previewReports(program.database, nullptr, {});
    delete watch;
    EXPECT_TRUE(seen);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}
