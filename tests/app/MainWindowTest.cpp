/*
 * Checks the main window through its visible controls: layout, keys, file lists, the stored exam
 * number setting and the status bar's summary. A test usually prepares a temporary folder, opens
 * the window on it with recording dialogs, acts on controls found by object name and then reads
 * both the controls and the messages recorded. What the window should find in the folder or its
 * database has to be there before the window starts or opens that folder. Helpers that change a
 * database or run the statistics use a connection of their own, closed again when they return.
 */
#include "app/widgets/MainWindow.h"

#include "app/ProgramStart.h"
#include "app/RosterImportFlow.h"
#include "app/StatisticsRun.h"
#include "common/FileFilter.h"
#include "store/ProgramDatabase.h"

#include "Database.h"
#include "ModalDialogs.h"
#include "ProgramFolder.h"
#include "RecordingDialogs.h"
#include "ScoredRun.h"
#include "TemporarySettings.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// Changes the database of `folder`, made as the program's start-up makes it, behind the window's back.
void ChangeDatabase(const QString &folder, Dialogs &dialogs, const QStringList &statements) {
    ProgramDatabase database(folder);
    // The start-up creates the tables, so the statements have something to change even in an empty
    // folder. A failed ASSERT leaves just this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(StartProgramDatabase(database, dialogs));
    QSqlQuery change(database.connection());
    for (const QString &statement : statements)
        ASSERT_TRUE(change.exec(statement)) << statement.toStdString();
}

} // namespace

// Pins the layout at the opening size to the pixel, together with the captions and their Alt keys.
TEST(MainWindow, ControlsSitWhereTheUserExpectsThem) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    StartedWindow started(folder.path(), dialogs);
    MainWindow &window = started.window;

    // The caption, and the exam folder after it.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillmark V1.25 — ") + QDir(folder.path()).dirName());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window.centralWidget()->size(), QSize(443, 376));
    // It opens at its smallest; ControlsNeitherOverlapNorLeaveTheWindowAsItGrows enlarges it.
    EXPECT_EQ(window.minimumSize(), window.size());
    // The frame is compared, not the client area, so title bar and borders count in the centring;
    // the available area leaves out task bars and the like.
    EXPECT_EQ(window.frameGeometry().center(),
              QGuiApplication::primaryScreen()->availableGeometry().center());

    // One row per control. An empty caption means that the control's text is not compared.
    struct Expected {
        const char *name;
        QRect geometry;
        QString caption;
    };
    // Positions are relative to the parent widget. The status bar closes the client area exactly:
    // 357 + 19 = 376, the height checked above.
    const Expected controls[] = {
        {"appIcon", {23, 21, 41, 33}, {}},
        {"introLabel",
         {76, 37, 336, 12},
         QStringLiteral("初始设置选项, 从文件列表中选择对应的读卡文件与标答文件。")},
        {"upperSeparator", {25, 60, 413, 4}, {}},
        {"cardFilesLabel", {24, 72, 72, 12}, QStringLiteral("读卡文件列表")},
        {"cardFileList", {24, 87, 175, 132}, {}},
        {"selectAllBox", {128, 224, 73, 17}, QStringLiteral("全选(&A)")},
        {"reportsLabel", {232, 72, 48, 12}, QStringLiteral("统计报表")},
        {"reportList", {232, 87, 175, 217}, {}},
        {"examNumberLabel", {24, 252, 60, 12}, QStringLiteral("考号提取：")},
        {"examNumberSideBox", {85, 248, 59, 20}, {}},
        {"examNumberWidthEdit", {148, 248, 29, 20}, {}},
        {"digitsLabel", {184, 252, 12, 12}, QStringLiteral("位")},
        {"keyFileLabel", {24, 273, 72, 12}, QStringLiteral("选择标答文件")},
        {"keyFileBox", {24, 288, 177, 20}, {}},
        {"lowerSeparator", {45, 316, 392, 5}, {}},
        {"runButton", {40, 328, 86, 24}, QStringLiteral("统计(&T)")},
        {"previewButton", {140, 328, 92, 24}, QStringLiteral("报表预览(&P)")},
        {"exportButton", {236, 328, 109, 24}, QStringLiteral("导出Excel(&O)")},
        {"closeButton", {353, 328, 81, 24}, QStringLiteral("关闭(&X)")},
        {"statusBar", {0, 357, 443, 19}, {}},
    };
    for (const Expected &control : controls) {
        QWidget *widget = Child<QWidget>(window, control.name);
        // Going on to the next row lets one missing control leave the others checked.
        if (!widget)
            continue;
        EXPECT_EQ(widget->geometry(), control.geometry) << control.name;
        if (control.caption.isEmpty())
            continue;
        // Labels, buttons and check boxes all have a "text" property, so one lookup serves them
        // without a cast for each type.
        const QVariant text = widget->property("text");
        EXPECT_EQ(text.toString(), control.caption) << control.name;
    }

    // The last run's three reports, then the class analysis's (the list's use: MainWindowReportListTest).
    const auto *reports = Child<QListWidget>(window, "reportList");
    EXPECT_TRUE(reports->isEnabled());
    EXPECT_EQ(Items(reports).mid(0, 3),
              QStringList({QStringLiteral("考试成绩表"), QStringLiteral("正答率分析"),
                           QStringLiteral("试题错答表")}));
    EXPECT_EQ(Checks(reports).mid(0, 3), QList<Qt::CheckState>({Qt::Checked, Qt::Checked, Qt::Checked}));

    const auto *mode = Child<QComboBox>(window, "examNumberSideBox");
    EXPECT_EQ(mode->count(), 2);
    EXPECT_EQ(mode->itemText(0), QStringLiteral("左取"));
    EXPECT_EQ(mode->itemText(1), QStringLiteral("右取"));

    QAction *groups = window.findChild<QAction *>(QStringLiteral("groupsAction"));
    QAction *roster = window.findChild<QAction *>(QStringLiteral("rosterAction"));
    // The checks below dereference both pointers, so the test has to stop here if either is
    // missing.
    ASSERT_TRUE(groups && roster);
    EXPECT_EQ(groups->text(), QStringLiteral("大题设置(&S)"));
    EXPECT_EQ(roster->text(), QStringLiteral("导入姓名库(&I)"));

    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// At its smallest and enlarged, every control lies inside the window and none covers another; the lists
// take the room the window grows by, the other controls keep their size.
TEST(MainWindow, ControlsNeitherOverlapNorLeaveTheWindowAsItGrows) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    StartedWindow started(folder.path(), dialogs);
    MainWindow &window = started.window;
    QWidget *client = window.centralWidget();
    // Collects the geometry by object name. Taking direct children alone keeps a control's inner
    // widgets, which lie on it by nature, from counting as overlaps; hidden widgets cover nothing
    // and are left out.
    const auto controls = [client] {
        QMap<QString, QRect> found;
        for (QWidget *child : client->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible())
                found.insert(child->objectName(), child->geometry());
        }
        return found;
    };
    const QMap<QString, QRect> smallest = controls();
    // The same number as the rows in the layout table above. Two visible children sharing a name
    // would fall together in the map and make the count too small.
    ASSERT_EQ(smallest.size(), 20);

    // Adds 357 and 224 pixels, which takes the client area from 443 x 376 to 800 x 600.
    const QSize grown = window.size() + QSize(357, 224);
    window.resize(grown);
    ASSERT_EQ(window.size(), grown);
    // The second map is read here, after the resize, while the first still holds the geometry from
    // before it.
    for (const QMap<QString, QRect> &shown : {smallest, controls()}) {
        SCOPED_TRACE(shown == smallest ? "smallest" : "grown");
        const QRect area = shown == smallest ? QRect(0, 0, 443, 376) : client->rect();
        for (auto a = shown.begin(); a != shown.end(); ++a) {
            EXPECT_TRUE(area.contains(a.value())) << a.key().toStdString();
            // Starting after a compares each pair once and no control with itself: 190 pairs for
            // 20 controls.
            for (auto b = std::next(a); b != shown.end(); ++b)
                EXPECT_FALSE(a.value().intersects(b.value()))
                    << a.key().toStdString() << " / " << b.key().toStdString();
        }
    }

    const QMap<QString, QRect> large = controls();
    for (const char *list : {"cardFileList", "reportList"}) {
        // The lists stand side by side and share the 357 extra pixels, about 178 each, so both
        // must gain more than 150. The extra height is not shared: each list gets all 224.
        EXPECT_GT(large[list].width(), smallest[list].width() + 150) << list;
        EXPECT_EQ(large[list].height(), smallest[list].height() + 224) << list;
    }
    EXPECT_EQ(large["statusBar"].width(), client->width());
    EXPECT_EQ(large["statusBar"].bottom(), client->rect().bottom());
    for (const char *fixed : {"runButton", "previewButton", "exportButton", "closeButton",
                              "examNumberSideBox", "examNumberWidthEdit", "selectAllBox", "introLabel"})
        EXPECT_EQ(large[fixed].size(), smallest[fixed].size()) << fixed;
    // The buttons stay at the bottom right, 9 pixels from the edge and 5 above the status bar, as before.
    EXPECT_EQ(client->width() - (large["closeButton"].right() + 1), 9);
    // QRect's bottom() is the last row inside the rectangle, hence the + 1. At the smallest size
    // the button ends at 328 + 24 = 352 and the bar starts at 357, which gives the same 5.
    EXPECT_EQ(large["statusBar"].top() - (large["closeButton"].bottom() + 1), 5);
}

namespace {

// Makes the window the active one, so that its keys reach it.
void Activate(QWidget &window) {
    // The request to the window system may take effect later, so the helper also sets the window
    // active within Qt and then waits. Without an active window there may be no focus widget to
    // send keys to.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

} // namespace

// Each command of the window has a key a user can type, shown in its caption.
TEST(MainWindow, EveryCommandHasItsKey) {
    // One command: the key to press, the dialog answers to queue beforehand, and what must be true
    // afterwards.
    struct Case {
        const char *what;
        QKeyCombination key;
        std::function<void(RecordingDialogs &)> script; // the answers the command will ask for
        std::function<void(RecordingDialogs &, MainWindow &)> check;
    };
    const Case cases[] = {
        // The roster's file dialog starts in the exam folder, on every roster type at once.
        {"导入姓名库(&I)", Qt::ALT | Qt::Key_I,
         [](RecordingDialogs &d) {
             // Queued in the order the command asks: first the question about the roster format,
             // then the file dialog, whose empty answer ends the import.
             d.answerConfirm(true);
             d.answerFile({});
         },
         [](RecordingDialogs &d, MainWindow &w) {
             EXPECT_EQ(d.texts(), QStringList({kRosterFormatQuestion}));
             ASSERT_EQ(d.fileRequests().size(), 3);
             EXPECT_EQ(d.fileRequests()[0], kRosterDialogTitle);
             EXPECT_EQ(FilterSuffixes(d.fileRequests()[1]).value(0),
                       QStringList({QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("ods"),
                                    QStringLiteral("csv")}));
             // Both sides are resolved to canonical paths, so a temporary folder reached through a
             // link or spelled differently still compares equal.
             EXPECT_EQ(QDir(d.fileRequests()[2]).canonicalPath(), QDir(w.folder()).canonicalPath());
         }},
        {"大题设置(&S)",
         Qt::ALT | Qt::Key_S,
         {},
         [](RecordingDialogs &d, MainWindow &) { EXPECT_TRUE(d.shown().isEmpty()); }},
        {"统计(&T)",
         Qt::ALT | Qt::Key_T,
         {},
         [](RecordingDialogs &d, MainWindow &) { EXPECT_EQ(d.texts(), QStringList({kChooseKeyFile})); }},
        {"全选(&A)",
         Qt::ALT | Qt::Key_A,
         {},
         [](RecordingDialogs &, MainWindow &w) {
             EXPECT_EQ(Checks(Child<QListWidget>(w, "cardFileList")), QList<Qt::CheckState>({Qt::Checked}));
         }},
        {"打开考试文件夹 (Ctrl+O)", Qt::CTRL | Qt::Key_O, [](RecordingDialogs &d) { d.answerFolder({}); },
         [](RecordingDialogs &d, MainWindow &) {
             // value(0) gives an empty string if no folder was asked for, so the check fails
             // without reading past the list's end.
             EXPECT_EQ(d.folderRequests().value(0), QStringLiteral("打开考试文件夹"));
         }},
        {"关闭(&X)",
         Qt::ALT | Qt::Key_X,
         {},
         [](RecordingDialogs &, MainWindow &w) { EXPECT_FALSE(w.isVisible()); }},
    };
    // Every case gets its own folder, dialogs and window, since commands leave traces: one ticks
    // the files, another closes the window.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDialogs dialogs;
        ProgramFolder folder;
        // The one card file gives the select-all case an item to tick. With no key file in the
        // folder, the run's key ends in the request to choose one.
        folder.write(QStringLiteral("a.Txt"), "A");
        StartedWindow started(folder.path(), dialogs);
        Activate(started.window);
        // Calling an empty std::function throws, so cases without answers are skipped here.
        if (c.script)
            c.script(dialogs);
        // The group settings open modally: seeing them is enough.
        bool sawGroups = false;
        // An open modal dialog holds up the command that opened it, so the watch must close it for
        // the test to go on.
        QObject *watch = WhenModal([&](QWidget *modal) {
            sawGroups = modal->objectName() == QStringLiteral("groupSettingsDialog");
            modal->close();
            return true;
        });
        QTest::keyClick(QApplication::focusWidget(), c.key.key(), c.key.keyboardModifiers());
        // A button's Alt key presses it at once and lets go a moment later, which clicks it.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QList<QAbstractButton *> buttons = started.window.findChildren<QAbstractButton *>();
            return std::none_of(buttons.begin(), buttons.end(),
                                [](QAbstractButton *b) { return b->isDown(); });
        }));
        // The watch has to last through the wait above, because a button's command runs on release
        // and may open its dialog only then.
        delete watch;
        c.check(dialogs, started.window);
        // Holds for every case: the group settings must appear for Alt+S and must not for the
        // other five keys.
        EXPECT_EQ(sawGroups, c.key == (Qt::ALT | Qt::Key_S));
    }
}

// Card files are matched without regard to case, so old.TXT is listed beside the .Txt files,
// although it is a folder. notes.doc appears in neither list, and key.da goes to the key files.
TEST(MainWindow, ListsTheFolderAndShowsTheStoredSetting) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    folder.write(QStringLiteral("b.Txt"), "B");
    folder.write(QStringLiteral("a.Txt"), "A");
    folder.write(QStringLiteral("notes.doc"), "x");
    folder.write(QStringLiteral("key.da"), "k");
    folder.makeFolder(QStringLiteral("old.TXT"));

    StartedWindow started(folder.path(), dialogs);
    MainWindow &window = started.window;
    const auto *cards = Child<QListWidget>(window, "cardFileList");
    QStringList cardNames = Items(cards);
    EXPECT_EQ(Checks(cards), QList<Qt::CheckState>(3, Qt::Unchecked));
    // Sorted in the copy, as the order of the listing is not what this test pins.
    cardNames.sort();
    EXPECT_EQ(cardNames,
              QStringList({QStringLiteral("a.Txt"), QStringLiteral("b.Txt"), QStringLiteral("old.TXT")}));

    const auto *keys = Child<QComboBox>(window, "keyFileBox");
    EXPECT_EQ(keys->count(), 1);
    EXPECT_EQ(keys->itemText(0), QStringLiteral("key.da"));
    // The only key file is offered but not preselected; the user has to choose it.
    EXPECT_EQ(keys->currentText(), QString());

    // A fresh database shows its default row, not the design-time "8".
    EXPECT_EQ(Child<QComboBox>(window, "examNumberSideBox")->currentText(), QStringLiteral("左取"));
    EXPECT_EQ(Child<QLineEdit>(window, "examNumberWidthEdit")->text(), QStringLiteral("9"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The stored mode is the index of the box's entry: 0 is 左取 and 1 is 右取. An index outside the two
// entries selects nothing instead of falling back to the first.
TEST(MainWindow, ShowsAStoredRightModeAndLeavesAnUnknownModeUnselected) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    ASSERT_NO_FATAL_FAILURE(
        ChangeDatabase(folder.path(), dialogs, {QStringLiteral("update KHSet set ModeIndex = 1, Ws = 6")}));
    {
        StartedWindow started(folder.path(), dialogs);
        EXPECT_EQ(Child<QComboBox>(started.window, "examNumberSideBox")->currentText(),
                  QStringLiteral("右取"));
        EXPECT_EQ(Child<QLineEdit>(started.window, "examNumberWidthEdit")->text(), QStringLiteral("6"));
        // Changes the row while the first window is open; the window started after this block
        // reads the new value.
        QSqlQuery(started.database.connection()).exec(QStringLiteral("update KHSet set ModeIndex = 5"));
    }
    StartedWindow started(folder.path(), dialogs);
    EXPECT_EQ(Child<QComboBox>(started.window, "examNumberSideBox")->currentIndex(), -1);
}

// Letters are dropped while the digits around them stay, so typing 1a2 leaves 12.
TEST(MainWindow, WidthFieldTakesDigitsOnly) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    StartedWindow started(folder.path(), dialogs);
    auto *width = Child<QLineEdit>(started.window, "examNumberWidthEdit");
    width->clear();
    QTest::keyClicks(width, QStringLiteral("1a2"));
    EXPECT_EQ(width->text(), QStringLiteral("12"));
    // The field ignores Backspace. The cursor stands at the end, so a plain line edit would be
    // left with 1.
    QTest::keyClick(width, Qt::Key_Backspace);
    EXPECT_EQ(width->text(), QStringLiteral("12"));
    // Delete does work: from the start of the field it removes the 1 and leaves 2.
    QTest::keyClick(width, Qt::Key_Home);
    QTest::keyClick(width, Qt::Key_Delete);
    EXPECT_EQ(width->text(), QStringLiteral("2"));
}

TEST(MainWindow, SelectAllTicksAndClearsEveryCardFile) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    for (const char *name : {"1.Txt", "2.Txt", "3.Txt"})
        folder.write(QString::fromLatin1(name), "A");
    StartedWindow started(folder.path(), dialogs);
    auto *cards = Child<QListWidget>(started.window, "cardFileList");
    auto *all = Child<QCheckBox>(started.window, "selectAllBox");
    // One of three is ticked beforehand, so the click below must set every item; merely flipping
    // them would leave this one unticked.
    cards->item(1)->setCheckState(Qt::Checked);

    all->click();
    EXPECT_EQ(Checks(cards), QList<Qt::CheckState>(3, Qt::Checked));
    cards->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(all->isChecked()); // single items do not move the box
    // The box is still ticked although the first item is not, so this click unticks it and clears
    // the whole list.
    all->click();
    EXPECT_EQ(Checks(cards), QList<Qt::CheckState>(3, Qt::Unchecked));
}

TEST(MainWindow, NoDatabaseGivesOneBoxAndTheWindowStillOpens) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    // A file with the database's name that is no database, so the start-up finds it but cannot
    // open it.
    folder.write(QStringLiteral("DB.mdb"), QByteArray(8192, 'x'));
    StartedWindow started(folder.path(), dialogs);
    EXPECT_TRUE(started.window.isVisible());
    EXPECT_EQ(dialogs.shown().size(), 1);
    // Without a database the fields show their built-in values, 左取 and 8; a fresh database would
    // give 9.
    EXPECT_EQ(Child<QComboBox>(started.window, "examNumberSideBox")->currentText(), QStringLiteral("左取"));
    EXPECT_EQ(Child<QLineEdit>(started.window, "examNumberWidthEdit")->text(), QStringLiteral("8"));
}

TEST(MainWindow, AnUnreadableSettingShowsItsSqlBoxOnce) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    // A view the start-up takes for the table, but that cannot be read.
    ASSERT_NO_FATAL_FAILURE(
        ChangeDatabase(folder.path(), dialogs,
                       {QStringLiteral("DROP TABLE KHSet"),
                        QStringLiteral("CREATE VIEW KHSet AS SELECT ModeIndex, Ws FROM Gone")}));
    StartedWindow started(folder.path(), dialogs);
    // Stops the test if the list is empty, as first() below needs an element.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().caption, QStringLiteral("警告信息"));
    EXPECT_EQ(
        dialogs.shown().first().text,
        QStringLiteral("执行下列SQL语句时出现错误：\r\n\r\n select * from khSet\r\n\r\n错误信息:\r\n\r\n "
                       "no such table: main.Gone"));
}

TEST(MainWindow, CloseButtonClosesTheWindow) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    StartedWindow started(folder.path(), dialogs);
    Child<QPushButton>(started.window, "closeButton")->click();
    EXPECT_FALSE(started.window.isVisible());
}

namespace {

// Runs the statistics in `folder` as the window's button does, on every card file there.
RunSummary RunIn(const QString &folder, Dialogs &dialogs) {
    // Uses a connection of its own that closes on return, so a window opened later can know the
    // results only from what is stored in the folder.
    ProgramDatabase database(folder);
    EXPECT_TRUE(StartProgramDatabase(database, dialogs));
    RunSummary summary;
    ScoreCards(database, QStringLiteral("Exam.DA"), {QStringLiteral("a.Txt")}, &summary);
    return summary;
}

} // namespace

// The status bar sums up the results a folder holds as soon as the folder is shown, in the words the run
// that made them used: at start and whenever a folder is opened again.
TEST(MainWindow, TheStatusBarSumsUpTheStoredResultsOfTheFolderShown) {
    const TemporarySettings settings;
    RecordingDialogs dialogs;
    ProgramFolder first;
    ProgramFolder second;
    ProgramFolder never;
    // All three folders get the key, but never gets neither cards nor a run, so it has no results
    // to sum up.
    for (ProgramFolder *folder : {&first, &second, &never})
        folder->write(QStringLiteral("Exam.DA"), FiveQuestionKey());
    first.write(QStringLiteral("a.Txt"), "A123456789----CAH.G\r\nB123456790----ACHDW\r\n");
    // Totals 6, 2 and 0: an average with decimals.
    second.write(QStringLiteral("a.Txt"),
                 "A100000001----CAD..\r\nA100000002----C....\r\nA100000003----.....\r\n");
    const QString firstSummary = RunSummaryText(RunIn(first.path(), dialogs));
    const QString secondSummary = RunSummaryText(RunIn(second.path(), dialogs));
    // Worked out by hand: (6 + 2 + 0) / 3 = 2.666..., shown with two decimals as 2.67.
    EXPECT_EQ(secondSummary, QStringLiteral("卡数 3，题数 5，平均分 2.67"));
    ASSERT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();

    {
        StartedWindow started(first.path(), dialogs);
        MainWindow &window = started.window;
        EXPECT_EQ(window.summaryText(), firstSummary);
        // Opening the folder without results in between shows that the first folder's summary is
        // cleared and not left standing.
        ASSERT_TRUE(window.openFolder(never.path()));
        EXPECT_EQ(window.summaryText(), QString());
        ASSERT_TRUE(window.openFolder(second.path()));
        EXPECT_EQ(window.summaryText(), secondSummary);
        // Going back must bring up the first summary again, read for the folder now shown and not
        // kept from the one before.
        ASSERT_TRUE(window.openFolder(first.path()));
        EXPECT_EQ(window.summaryText(), firstSummary);
    }
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();

    // Results that cannot be read say so in the panel, the reason in its tooltip.
    ASSERT_NO_FATAL_FAILURE(
        ChangeDatabase(first.path(), dialogs,
                       {QStringLiteral("DROP TABLE CJK"),
                        QStringLiteral("CREATE TABLE CJK (ID INTEGER PRIMARY KEY, 成绩 REAL)")}));
    StartedWindow started(first.path(), dialogs);
    EXPECT_EQ(started.window.summaryText(), QStringLiteral("上次的统计结果读不出来，请重新统计"));
    // The rebuilt table has no 考号 column, and the tooltip's reason names it.
    EXPECT_TRUE(Child<QLabel>(started.window, "progressPanel")->toolTip().contains(QStringLiteral("考号")));
    // Unreadable results are told in the panel alone; no message box may open for them.
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}
