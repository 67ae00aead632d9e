/*
 * Drives MainWindow through changes of the exam folder: by the dialog, the recent list, a drop and
 * a restart. The fixture fills two folders and opens the window on the first; each test then acts
 * through the named actions and controls and compares title, lists, ticks, database and recent
 * folders with what the new folder should show. Dialogs do not wait for a user: a test hands
 * RecordingDialogs the folder to answer before it triggers the command, and reads the recorded
 * boxes afterwards. The last test builds its window without the fixture, to start on a folder that
 * the user has not chosen.
 */
#include "app/FolderMemory.h"
#include "app/NameCopyFlow.h"
#include "app/widgets/MainWindow.h"
#include "common/Version.h"
#include "store/ProgramDatabase.h"

#include "Database.h"
#include "ProgramFolder.h"
#include "RecordingDialogs.h"
#include "RunProgram.h"
#include "TemporarySettings.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <zlib.h>

namespace {

// Two exam folders under one temporary folder, with names of their own: the title shows them.
class MainWindowFolderTest : public ::testing::Test {
protected:
    // The folders are made before their canonical paths are taken, since a path that does not
    // exist yields an empty string. The files are written before the window starts, so that its
    // first listing already has them.
    void SetUp() override {
        root.makeFolder(QStringLiteral("期中 语文"));
        root.makeFolder(QStringLiteral("2025秋期中 数学"));
        first = QFileInfo(root.file(QStringLiteral("期中 语文"))).canonicalFilePath();
        second = QFileInfo(root.file(QStringLiteral("2025秋期中 数学"))).canonicalFilePath();
        for (const char *name : {"Class1.Txt", "Class2.Txt", "Exam.DA"})
            root.write(QStringLiteral("期中 语文/") + QString::fromUtf8(name), "x");
        // Names chosen to tell sorting rules apart: numbers of one and two digits, and capitals
        // mixed with small letters. notes.doc belongs in neither list and also serves as the file
        // that a drop must refuse.
        for (const char *name : {"Class10.Txt", "class2.txt", "Class1.TXT", "10班.txt", "9班.txt", "Exam.DA",
                                 "b.da", "notes.doc"})
            root.write(QStringLiteral("2025秋期中 数学/") + QString::fromUtf8(name), "x");
        started = std::make_unique<StartedWindow>(first, dialogs);
    }

    MainWindow &window() { return started->window; }
    template <typename T> T *Find(const char *name) { return Child<T>(window(), name); }
    QListWidget *cards() { return Find<QListWidget>("cardFileList"); }
    QComboBox *keys() { return Find<QComboBox>("keyFileBox"); }
    QStringList keyItems() {
        QStringList items;
        for (int i = 0; i < keys()->count(); ++i)
            items.append(keys()->itemText(i));
        return items;
    }
    // Makes the window the active one, so that its shortcuts and Tab work.
    void activate() {
        // An assertion in a helper ends only the helper, not the test that called it. The same
        // holds for tick().
        window().activateWindow();
        QApplication::setActiveWindow(&window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    QStringList recentMenu() {
        QStringList texts;
        // Looks at each numbered slot and keeps the visible ones, so unused slots do not appear as
        // empty texts. A text such as "&1 " plus the path makes the digit the menu shortcut.
        for (int i = 1; i <= kRecentFolderCount; ++i) {
            const QAction *action =
                window().findChild<QAction *>(QStringLiteral("recentFolderAction%1").arg(i));
            if (action && action->isVisible())
                texts.append(action->text());
        }
        return texts;
    }
    void tick(const QString &name) {
        const QList<QListWidgetItem *> found = cards()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        found.first()->setCheckState(Qt::Checked);
    }
    QStringList ticked() {
        QStringList names;
        for (int i = 0; i < cards()->count(); ++i) {
            if (cards()->item(i)->checkState() == Qt::Checked)
                names.append(cards()->item(i)->text());
        }
        return names;
    }
    void trigger(const char *action) { Find<QAction>(action)->trigger(); }

    // Members are destroyed in reverse order, so the window goes first, while its folders, the
    // dialogs it refers to and the settings still exist. Keep started as the last member.
    TemporarySettings settings;
    RecordingDialogs dialogs;
    ProgramFolder root;
    QString first;
    QString second;
    std::unique_ptr<StartedWindow> started;
};

// The version is written out here on purpose of comparison: the About test checks the same title
// against ProgramVersion(), so a new version needs a change in this line too.
QString Title(const QString &folderName) {
    return QStringLiteral("Quillmark V1.25 — ") + folderName;
}

} // namespace

TEST_F(MainWindowFolderTest, OpeningAFolderListsItsFilesInNameOrderAndNamesItInTheTitle) {
    EXPECT_EQ(window().windowTitle(), Title(QStringLiteral("期中 语文")));
    EXPECT_EQ(recentMenu(), QStringList({QStringLiteral("&1 ") + first}));

    // Ctrl+O asks for the folder, starting in the one shown.
    activate();
    // The answer has to be set first, because the command asks for the folder while the key press
    // is still being handled. The request is recorded as two strings, the caption and then the
    // folder to start in.
    dialogs.answerFolder(second);
    QTest::keyClick(&window(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogs.folderRequests(), QStringList({QStringLiteral("打开考试文件夹"), first}));

    EXPECT_EQ(window().windowTitle(), Title(QStringLiteral("2025秋期中 数学")));
    EXPECT_EQ(Find<QLabel>("folderPanel")->text(), QStringLiteral("2025秋期中 数学"));
    // Numbers compare by value and letters without regard to case: 9 comes before 10, and class2
    // stands between Class1 and Class10. A plain comparison of characters would put 10 before 9,
    // and Exam.DA before b.da in the key list.
    EXPECT_EQ(Items(cards()),
              QStringList({"9班.txt", "10班.txt", "Class1.TXT", "class2.txt", "Class10.Txt"}));
    EXPECT_EQ(ticked(), QStringList());
    EXPECT_EQ(keyItems(), QStringList({"b.da", "Exam.DA"}));
    EXPECT_EQ(keys()->currentIndex(), -1);

    // The new folder's own database, started; the first one let go.
    EXPECT_EQ(window().database().folder(), second + QLatin1Char('/'));
    EXPECT_TRUE(window().database().isConnected());
    EXPECT_TRUE(QFileInfo::exists(second + QStringLiteral("/DB.mdb")));
    EXPECT_FALSE(started->database.isConnected());
    // A new database holds one row, left and width 9, so the folder was given its own defaults and
    // nothing of the first folder's setting.
    EXPECT_EQ(QueryRows(window().database(), QStringLiteral("select ModeIndex, Ws from KHSet")),
              QList<QVariantList>({{0, 9}}));

    EXPECT_EQ(recentMenu(), QStringList({QStringLiteral("&1 ") + second, QStringLiteral("&2 ") + first}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(MainWindowFolderTest, AFolderThatCannotHoldTheDatabaseIsRefusedAndTheShownOneKept) {
    root.makeFolder(QStringLiteral("damaged"));
    root.write(QStringLiteral("damaged/DB.mdb"), QByteArray(8192, 'x'));
    // Kept to compare at the end: a refused folder's file must stay as it was, byte for byte, and
    // not be replaced by a new database.
    const QByteArray damaged = FileBytes(root.file(QStringLiteral("damaged/DB.mdb")));
    tick(QStringLiteral("Class2.Txt"));
    struct Case {
        QString folder;
        QString message; // what the error starts with
        QString ending;  // and ends with
    };
    const QString kept = QStringLiteral("\r\n\r\n仍使用原来的文件夹：") + first;
    const Case cases[] = {
        // Nobody may make a file in /proc, root included (the tests may run as root).
        {QStringLiteral("/proc"),
         QStringLiteral("文件夹 /proc 不能保存成绩数据库 DB.mdb（不能在其中新建文件："), kept},
        {root.file(QStringLiteral("gone")),
         QStringLiteral("文件夹不存在：") + root.file(QStringLiteral("gone")), kept},
        {root.file(QStringLiteral("damaged")), QStringLiteral("数据库文件 "), QString()},
    };
    // The cases run in the same window, so each one also shows that the refusal before it left
    // nothing behind. Clearing the dialogs first makes the count of one stand for this case alone.
    // The damaged database has an empty ending, which matches any text, so there only the start of
    // the message is checked.
    for (const Case &c : cases) {
        dialogs.clear();
        dialogs.answerFolder(c.folder);
        trigger("openFolderAction");
        ASSERT_EQ(dialogs.shown().size(), 1) << c.folder.toStdString();
        EXPECT_EQ(dialogs.shown().first().icon, MessageIcon::Error);
        EXPECT_TRUE(dialogs.shown().first().text.startsWith(c.message))
            << dialogs.shown().first().text.toStdString();
        EXPECT_TRUE(dialogs.shown().first().text.endsWith(c.ending))
            << dialogs.shown().first().text.toStdString();

        EXPECT_EQ(window().windowTitle(), Title(QStringLiteral("期中 语文")));
        // Compares addresses: the window must still use the very object it started with, not a
        // second one opened on the same folder.
        EXPECT_EQ(&window().database(), &started->database);
        EXPECT_TRUE(started->database.isConnected());
        EXPECT_EQ(Items(cards()), QStringList({"Class1.Txt", "Class2.Txt"}));
        EXPECT_EQ(ticked(), QStringList({"Class2.Txt"}));
        EXPECT_EQ(RecentFolders(), QStringList({first}));
    }
    EXPECT_EQ(FileBytes(root.file(QStringLiteral("damaged/DB.mdb"))), damaged);
}

TEST_F(MainWindowFolderTest, RefreshKeepsTheTicksAndTheKeyOfFilesStillThere) {
    tick(QStringLiteral("Class1.Txt"));
    tick(QStringLiteral("Class2.Txt"));
    // Index 0 is Exam.DA, the one key file so far. A.DA sorts before it after the refresh, so the
    // selection has to follow the name; kept by index, it would land on A.DA.
    keys()->setCurrentIndex(0);
    ASSERT_TRUE(QFile::remove(first + QStringLiteral("/Class2.Txt")));
    // Takes the row that Class2.Txt had. It must appear without a tick, which would fail if ticks
    // were carried over by row.
    root.write(QStringLiteral("期中 语文/Class3.Txt"), "x");
    root.write(QStringLiteral("期中 语文/A.DA"), "x");

    activate();
    QTest::keyClick(&window(), Qt::Key_F5);
    EXPECT_EQ(Items(cards()), QStringList({"Class1.Txt", "Class3.Txt"}));
    EXPECT_EQ(ticked(), QStringList({"Class1.Txt"}));
    EXPECT_EQ(keyItems(), QStringList({"A.DA", "Exam.DA"}));
    EXPECT_EQ(keys()->currentText(), QStringLiteral("Exam.DA"));

    // With the chosen key gone, nothing may be selected. Moving on to the remaining A.DA would let
    // a run use a key that the user never picked.
    ASSERT_TRUE(QFile::remove(first + QStringLiteral("/Exam.DA")));
    trigger("refreshAction");
    EXPECT_EQ(keyItems(), QStringList({"A.DA"}));
    EXPECT_EQ(keys()->currentIndex(), -1);
    EXPECT_EQ(ticked(), QStringList({"Class1.Txt"}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(MainWindowFolderTest, EachFoldersChoicesComeBackWhenItIsOpenedAgainAndAfterARestart) {
    tick(QStringLiteral("Class2.Txt"));
    keys()->setCurrentIndex(0);
    // Side 1 and width 7 differ from the 0 and 9 that the second folder shows below, so a value
    // carried over to the wrong folder would be seen. No run takes place in this test: the choices
    // have to come back as the window last showed them.
    Find<QComboBox>("examNumberSideBox")->setCurrentIndex(1);
    Find<QLineEdit>("examNumberWidthEdit")->setText(QStringLiteral("7"));

    dialogs.answerFolder(second);
    trigger("openFolderAction");
    EXPECT_EQ(ticked(), QStringList());
    EXPECT_EQ(keys()->currentIndex(), -1);
    EXPECT_EQ(Find<QComboBox>("examNumberSideBox")->currentIndex(), 0);
    EXPECT_EQ(Find<QLineEdit>("examNumberWidthEdit")->text(), QStringLiteral("9"));
    tick(QStringLiteral("10班.txt"));

    // Back to the first from the recent folders.
    ASSERT_EQ(recentMenu().value(1), QStringLiteral("&2 ") + first);
    trigger("recentFolderAction2");
    const auto expectFirstFoldersChoices = [this] {
        EXPECT_EQ(window().windowTitle(), Title(QStringLiteral("期中 语文")));
        EXPECT_EQ(ticked(), QStringList({"Class2.Txt"}));
        EXPECT_EQ(keys()->currentText(), QStringLiteral("Exam.DA"));
        EXPECT_EQ(Find<QComboBox>("examNumberSideBox")->currentIndex(), 1);
        EXPECT_EQ(Find<QLineEdit>("examNumberWidthEdit")->text(), QStringLiteral("7"));
    };
    expectFirstFoldersChoices();

    // Closed and started again on that folder; the other folder's ticks were kept too.
    window().close();
    // The new window is built before the assignment destroys the old one, so the old one is closed
    // first; its choices must be saved by then for the new window to find them.
    started = std::make_unique<StartedWindow>(first, dialogs);
    expectFirstFoldersChoices();
    EXPECT_EQ(recentMenu(), QStringList({QStringLiteral("&1 ") + first, QStringLiteral("&2 ") + second}));
    trigger("recentFolderAction2");
    EXPECT_EQ(ticked(), QStringList({"10班.txt"}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(MainWindowFolderTest, AMissingRecentFolderIsSaidAndLeavesTheList) {
    dialogs.answerFolder(second);
    trigger("openFolderAction");
    // Possible only after the switch: the first folder is no longer the one shown, and is now the
    // second entry of the recent list.
    ASSERT_TRUE(QDir(first).removeRecursively());
    trigger("recentFolderAction2");
    EXPECT_EQ(
        dialogs.texts(),
        QStringList({QStringLiteral("文件夹不存在：%1\r\n\r\n仍使用原来的文件夹：%2").arg(first, second)}));
    // The missing folder has left the list and the numbering has closed up; the window stays on
    // the folder it showed.
    EXPECT_EQ(recentMenu(), QStringList({QStringLiteral("&1 ") + second}));
    EXPECT_EQ(window().windowTitle(), Title(QStringLiteral("2025秋期中 数学")));
}

TEST_F(MainWindowFolderTest, TabAndShiftTabLeaveEveryFieldTheWidthFieldIncluded) {
    activate();
    // Reading order: the left column from the top, the report list beside it, then the buttons in their
    // row, round to the first again; the window opens at the first. Nothing else takes the focus.
    const QStringList order = {"cardFileList", "selectAllBox", "examNumberSideBox", "examNumberWidthEdit",
                               "keyFileBox",   "reportList",   "runButton",         "previewButton",
                               "exportButton", "closeButton",  "cardFileList"};
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QStringList forward = {QApplication::focusWidget()->objectName()};
    // The first entry is read without a key press, and the first name stands again at the end of
    // the order, so ten presses go once round the eleven entries. Each key goes to the widget that
    // has the focus at that moment, so a field that swallowed Tab would repeat its name.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward.append(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(forward, order);

    QStringList backward = {QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i < order.size(); ++i) {
        // Qt reports Shift+Tab as a key of its own, Backtab. Prepending the names turns the
        // backward walk round, so it can be compared with the same list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.prepend(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(backward, order);
    // Tab typed nothing into the width.
    EXPECT_EQ(Find<QLineEdit>("examNumberWidthEdit")->text(), QStringLiteral("9"));
}

TEST_F(MainWindowFolderTest, DroppedCardFilesOpenTheirFolderAndAreTicked) {
    // Sends the two events of a drop in the order Qt delivers them, and returns whether the window
    // took it. sendEvent returns after the event is handled, so the mime data may live on the
    // stack.
    const auto drop = [this](const QStringList &paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(200, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Cleared so that the flag can become true only by the window's own accept. The enter
        // event and the drop must agree, or the cursor would promise something other than what
        // happens.
        enter.setAccepted(false);
        QApplication::sendEvent(&window(), &enter);
        QDropEvent dropped(QPointF(200, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        dropped.setAccepted(false);
        QApplication::sendEvent(&window(), &dropped);
        EXPECT_EQ(enter.isAccepted(), dropped.isAccepted());
        return dropped.isAccepted();
    };

    // Files of two folders, or a file that is no exam file: refused, nothing changes.
    tick(QStringLiteral("Class1.Txt"));
    EXPECT_FALSE(drop({first + QStringLiteral("/Class2.Txt"), second + QStringLiteral("/Class10.Txt")}));
    EXPECT_FALSE(drop({second + QStringLiteral("/notes.doc")}));
    EXPECT_EQ(window().windowTitle(), Title(QStringLiteral("期中 语文")));
    EXPECT_EQ(ticked(), QStringList({"Class1.Txt"}));

    EXPECT_TRUE(drop({second + QStringLiteral("/Class10.Txt"), second + QStringLiteral("/9班.txt"),
                      second + QStringLiteral("/b.da")}));
    EXPECT_EQ(window().windowTitle(), Title(QStringLiteral("2025秋期中 数学")));
    // Class10 was dropped before 9班, but ticked() reads the list from the top, so the names come
    // in list order here.
    EXPECT_EQ(ticked(), QStringList({"9班.txt", "Class10.Txt"}));
    EXPECT_EQ(keys()->currentText(), QStringLiteral("b.da"));

    // A folder: opened with what was chosen there before.
    EXPECT_TRUE(drop({first}));
    EXPECT_EQ(window().windowTitle(), Title(QStringLiteral("期中 语文")));
    EXPECT_EQ(ticked(), QStringList({"Class1.Txt"}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(MainWindowFolderTest, NamesTooLongForTheirListShowWhole) {
    const QString longCard = QStringLiteral("高二(3)班 第一次月考 数学 答题卡 扫描结果.Txt");
    const QString longKey = QStringLiteral("高二第一次月考数学标准答案 A卷 B卷.DA");
    root.write(QStringLiteral("期中 语文/") + longCard, "x");
    root.write(QStringLiteral("期中 语文/") + longKey, "x");
    trigger("refreshAction");

    const QListWidget *list = cards();
    ASSERT_EQ(Items(list).last(), longCard);
    // Makes sure that the name really is wider than the list with the font in use; otherwise the
    // tooltip expected below would have no reason to exist.
    EXPECT_GT(list->fontMetrics().horizontalAdvance(longCard), list->width());
    EXPECT_EQ(list->item(list->count() - 1)->toolTip(), longCard);
    EXPECT_EQ(list->item(0)->toolTip(), QString()); // Class1.Txt fits
    const int longIndex = keys()->findText(longKey);
    ASSERT_GE(longIndex, 0);
    // The entry in the open list and the closed box have separate tooltips. The box has to take
    // over that of the selected entry, which is checked after the selection changes below.
    EXPECT_EQ(keys()->itemData(longIndex, Qt::ToolTipRole).toString(), longKey);
    EXPECT_EQ(keys()->itemData(keys()->findText(QStringLiteral("Exam.DA")), Qt::ToolTipRole).toString(),
              QString());
    keys()->setCurrentIndex(longIndex);
    EXPECT_EQ(keys()->toolTip(), longKey);
}

TEST_F(MainWindowFolderTest, AboutTellsTheVersionOfTheCommandLineTheLicenceAndTheLibraries) {
    trigger("aboutAction");
    ASSERT_EQ(dialogs.shown().size(), 1);
    const RecordingDialogs::Shown about = dialogs.shown().first();
    EXPECT_EQ(about.caption, QStringLiteral("关于 Quillmark"));
    EXPECT_EQ(about.icon, MessageIcon::Information);
    EXPECT_TRUE(about.text.startsWith(QStringLiteral("Quillmark V%1\r\n").arg(ProgramVersion())))
        << about.text.toStdString();
    // qVersion() and zlibVersion() give the versions of the libraries loaded at run time, so the
    // text must name those and not the ones compiled against. For SQLite only the major version is
    // checked, and for FreeXL only the name.
    for (const QString &part :
         {QStringLiteral("许可证："), QStringLiteral("Qt %1（LGPL-3.0）").arg(qVersion()),
          QStringLiteral("SQLite 3."), QStringLiteral("FreeXL "),
          QStringLiteral("zlib %1（Zlib 许可证）").arg(QString::fromLatin1(zlibVersion()))})
        EXPECT_TRUE(about.text.contains(part)) << part.toStdString();

    // Runs the program itself, so the version in the box, in the title and on the command line are
    // compared as the user would see them.
    const ProgramRun version = RunQuillmarkWithoutDisplay({QStringLiteral("--version")});
    EXPECT_EQ(version.out, QStringLiteral("quillmark %1\n").arg(ProgramVersion()));
    EXPECT_TRUE(window().windowTitle().startsWith(QStringLiteral("Quillmark V%1 — ").arg(ProgramVersion())));
}

TEST(MainWindowHomeStart, AsksForAnExamFolderAndWritesNoDatabaseUntilACommandNeedsOne) {
    const TemporarySettings settings;
    RecordingDialogs dialogs;
    ProgramFolder home;
    // A key and a card file lie in the folder from the start, so that the run further down can
    // succeed there without another folder being opened.
    home.write(QStringLiteral("Exam.DA"), FiveQuestionKey());
    home.write(QStringLiteral("a.Txt"), "A123456789----CAH.G\r\nB123456790----ACHDW\r\n");
    ProgramDatabase database(home.path());
    MainWindow window(database, dialogs);
    // Called before the window is shown. From here on the summary asks for a folder, DB.mdb does
    // not exist and the recent list is empty, although the window already lists the files of this
    // folder.
    window.askForExamFolder();
    window.show();

    EXPECT_EQ(window.summaryText(), QStringLiteral("请打开考试文件夹（文件 → 打开考试文件夹，Ctrl+O）"));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("DB.mdb"))));
    EXPECT_TRUE(RecentFolders().isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Commands that only read find no results there and leave the folder without a database.
    Child<QPushButton>(window, "previewButton")->click();
    Child<QPushButton>(window, "exportButton")->click();
    window.findChild<QAction *>(QStringLiteral("previewSlipsAction"))->trigger();
    // Each of the three commands gives the same message and none creates the database. The record
    // is cleared afterwards, so that the box of the run is the only one left to compare.
    EXPECT_EQ(dialogs.texts(), QStringList(3, kNoResultsYet));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("DB.mdb"))));
    EXPECT_EQ(window.summaryText(), QStringLiteral("请打开考试文件夹（文件 → 打开考试文件夹，Ctrl+O）"));
    dialogs.clear();

    Child<QComboBox>(window, "keyFileBox")->setCurrentIndex(0);
    Child<QListWidget>(window, "cardFileList")->item(0)->setCheckState(Qt::Checked);
    Child<QPushButton>(window, "runButton")->click();
    EXPECT_EQ(dialogs.texts(), QStringList({QStringLiteral("统计完毕!")}));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("DB.mdb"))));
    // The card file has two lines with five answers each, hence 2 cards and 5 questions. The
    // result also replaces the request to open a folder.
    EXPECT_EQ(window.summaryText(), QStringLiteral("卡数 2，题数 5，平均分 5"));
    // The run is what turns the folder into one the user has worked in: the list was empty before
    // it, and now holds the folder by its canonical path.
    EXPECT_EQ(RecentFolders(), QStringList({QFileInfo(home.path()).canonicalFilePath()}));
}
