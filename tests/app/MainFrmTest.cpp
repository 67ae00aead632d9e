/*
 * Opens TMainFrm on folders prepared on disk and checks its layout, its file lists, the stored
 * setting it shows and how its controls react. StartedWindow builds the data module and the window
 * together, and the tests then reach the controls by object name through Child. Files, and any
 * change to the stored setting, must be in place before StartedWindow is built, because the window
 * is checked as it stands after the start. RecordingDialogs is not handed to the window, so each
 * test creates it first to have it ready for boxes raised during the start.
 */
#include "app/widgets/MainFrm.h"

#include "store/DataModule.h"

#include "ProgramFolder.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

QStringList Items(const QListWidget *list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// An item that was never given a check state also reads as Unchecked here, so this alone does not
// prove that an item has a box.
QList<Qt::CheckState> Checks(const QListWidget *list) {
    QList<Qt::CheckState> checks;
    for (int i = 0; i < list->count(); ++i)
        checks.append(list->item(i)->checkState());
    return checks;
}

// Searches the whole tree below the window for the name and the type together. A miss is recorded
// as a failure but does not end the test, and the result is then null; a caller that wants to
// carry on must test the pointer, as the loop over the controls does.
template <typename T> T *Child(QWidget &window, const char *name) {
    T *child = window.findChild<T *>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Starts the window the way the program does: window, data module, show.
struct StartedWindow {
    // The result of DataModuleCreate is not looked at, so the window is shown even when the
    // database cannot be opened. One test below depends on that.
    explicit StartedWindow(const QString &folder) : dm(folder), window(dm) {
        dm.DataModuleCreate();
        window.show();
    }
    // Members are built in the order of declaration and destroyed in reverse. The window's
    // constructor takes the data module, so the module has to stand first and outlive the window.
    TDM dm;
    TMainFrm window;
};

} // namespace

TEST(MainFrm, ControlsSitWhereTheUserExpectsThem) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    StartedWindow started(folder.path());
    TMainFrm &window = started.window;

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillmark V1.25"));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window.centralWidget()->size(), QSize(443, 376));
    // Equal limits mean that the user cannot resize the window, which the absolute positions below
    // rely on. The numbers fit together: the status bar starts at 357 and is 19 high, which ends
    // at the 376 of the central widget.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());

    struct Expected {
        const char *name;
        QRect geometry;
        QString caption;
    };
    const Expected controls[] = {
        {"Image1", {23, 21, 41, 33}, {}},
        {"Label1",
         {76, 37, 336, 12},
         QStringLiteral("初始设置选项, 从文件列表中选择对应的读卡文件与标答文件。")},
        {"RzSeparator1", {25, 60, 413, 4}, {}},
        {"Label2", {24, 72, 72, 12}, QStringLiteral("读卡文件列表")},
        {"RzCheckList1", {24, 87, 175, 132}, {}},
        {"CheckBox1", {128, 224, 73, 17}, QStringLiteral("全选(&A)")},
        {"Label3", {232, 72, 48, 12}, QStringLiteral("统计报表")},
        {"RzCheckList2", {232, 87, 175, 217}, {}},
        {"Label5", {24, 252, 60, 12}, QStringLiteral("考号提取：")},
        {"ComboBox2", {85, 248, 59, 20}, {}},
        {"Edit1", {148, 248, 29, 20}, {}},
        {"Label6", {184, 252, 12, 12}, QStringLiteral("位")},
        {"Label4", {24, 273, 72, 12}, QStringLiteral("选择标答文件")},
        {"ComboBox1", {24, 288, 177, 20}, {}},
        {"RzSeparator2", {45, 316, 392, 5}, {}},
        {"RzButton1", {40, 328, 86, 24}, QStringLiteral("统计(&T)")},
        {"RzButton3", {140, 328, 92, 24}, QStringLiteral("报表预览(&P)")},
        {"RzButton4", {236, 328, 109, 24}, QStringLiteral("导出Excel(&O)")},
        {"RzButton2", {353, 328, 81, 24}, QStringLiteral("关闭(&X)")},
        {"StatusBar1", {0, 357, 443, 19}, {}},
    };
    for (const Expected &control : controls) {
        QWidget *widget = Child<QWidget>(window, control.name);
        if (!widget)
            continue;
        EXPECT_EQ(widget->geometry(), control.geometry) << control.name;
        if (control.caption.isEmpty())
            continue;
        // Read as a property, so that labels, check boxes and buttons can share one loop without
        // casts. The ampersand of a shortcut is part of the text. Lists, combo boxes and
        // separators have an empty caption in the table and are skipped above.
        const QVariant text = widget->property("text");
        EXPECT_EQ(text.toString(), control.caption) << control.name;
    }

    const auto *reports = Child<QListWidget>(window, "RzCheckList2");
    EXPECT_FALSE(reports->isEnabled());
    EXPECT_EQ(Items(reports), QStringList({QStringLiteral("考试成绩表"), QStringLiteral("正答率分析"),
                                           QStringLiteral("试题错答表")}));
    EXPECT_EQ(Checks(reports), QList<Qt::CheckState>({Qt::Checked, Qt::Checked, Qt::Checked}));

    const auto *mode = Child<QComboBox>(window, "ComboBox2");
    EXPECT_EQ(mode->count(), 2);
    EXPECT_EQ(mode->itemText(0), QStringLiteral("左取"));
    EXPECT_EQ(mode->itemText(1), QStringLiteral("右取"));

    QAction *groups = window.findChild<QAction *>(QStringLiteral("N1"));
    QAction *roster = window.findChild<QAction *>(QStringLiteral("N2"));
    ASSERT_TRUE(groups && roster);
    EXPECT_EQ(groups->text(), QStringLiteral("大题设置(&S)"));
    EXPECT_EQ(roster->text(), QStringLiteral("导入姓名库"));

    // Tab order as the keyboard user walks it (inner widgets of lists and boxes left out).
    const QStringList order = {"RzCheckList1", "RzCheckList2", "RzButton1", "RzButton2", "ComboBox1",
                               "RzButton3",    "CheckBox1",    "ComboBox2", "Edit1",     "RzButton4"};
    QStringList walked;
    QWidget *start = Child<QWidget>(window, "RzCheckList1");
    QWidget *widget = start;
    // The focus chain is a ring through the widgets of the window, so the walk ends when it is
    // back at the start. Testing at the end of the loop lets the first widget be recorded too.
    do {
        if (order.contains(widget->objectName()) && !walked.contains(widget->objectName()))
            walked.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != start);
    EXPECT_EQ(walked, order);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(MainFrm, ListsTheFolderAndShowsTheStoredSetting) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    folder.write(QStringLiteral("b.Txt"), "B");
    folder.write(QStringLiteral("a.Txt"), "A");
    folder.write(QStringLiteral("notes.doc"), "x");
    folder.write(QStringLiteral("key.da"), "k");
    // A folder whose name ends like a card file. The list is expected to show it beside the two
    // files, so entries go by name and not by kind; notes.doc stays out.
    folder.makeFolder(QStringLiteral("old.TXT"));

    StartedWindow started(folder.path());
    TMainFrm &window = started.window;
    const auto *cards = Child<QListWidget>(window, "RzCheckList1");
    QStringList cardNames = Items(cards);
    EXPECT_EQ(Checks(cards), QList<Qt::CheckState>(3, Qt::Unchecked));
    // Sorted here because this test does not fix the order in which the window lists the files.
    cardNames.sort();
    EXPECT_EQ(cardNames,
              QStringList({QStringLiteral("a.Txt"), QStringLiteral("b.Txt"), QStringLiteral("old.TXT")}));

    const auto *keys = Child<QComboBox>(window, "ComboBox1");
    EXPECT_EQ(keys->count(), 1);
    EXPECT_EQ(keys->itemText(0), QStringLiteral("key.da"));
    // The key file is offered but not selected: the user has to choose it, even when it is the
    // only one.
    EXPECT_EQ(keys->currentText(), QString());

    // A fresh database shows its default row, not the design-time "8".
    EXPECT_EQ(Child<QComboBox>(window, "ComboBox2")->currentText(), QStringLiteral("左取"));
    EXPECT_EQ(Child<QLineEdit>(window, "Edit1")->text(), QStringLiteral("9"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(MainFrm, ShowsAStoredRightModeAndLeavesAnUnknownModeUnselected) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    {
        TDM dm(folder.path());
        ASSERT_TRUE(dm.DataModuleCreate());
        // Each block closes its database before the next one opens the same file. The first stores
        // mode 1 and width 6, the second window must show them and then stores mode 5, and the
        // third finds no entry for 5 and selects nothing.
        QSqlQuery(dm.ADOcon()).exec(QStringLiteral("update KHSet set ModeIndex = 1, Ws = 6"));
    }
    {
        StartedWindow started(folder.path());
        EXPECT_EQ(Child<QComboBox>(started.window, "ComboBox2")->currentText(), QStringLiteral("右取"));
        EXPECT_EQ(Child<QLineEdit>(started.window, "Edit1")->text(), QStringLiteral("6"));
        QSqlQuery(started.dm.ADOcon()).exec(QStringLiteral("update KHSet set ModeIndex = 5"));
    }
    StartedWindow started(folder.path());
    EXPECT_EQ(Child<QComboBox>(started.window, "ComboBox2")->currentIndex(), -1);
}

TEST(MainFrm, WidthFieldTakesDigitsOnly) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    StartedWindow started(folder.path());
    auto *width = Child<QLineEdit>(started.window, "Edit1");
    width->clear();
    // The letter is dropped and "12" remains. Backspace is expected to change nothing, whereas
    // Delete works: with the cursor moved to the front it takes the 1 and leaves "2".
    QTest::keyClicks(width, QStringLiteral("1a2"));
    EXPECT_EQ(width->text(), QStringLiteral("12"));
    QTest::keyClick(width, Qt::Key_Backspace);
    EXPECT_EQ(width->text(), QStringLiteral("12"));
    QTest::keyClick(width, Qt::Key_Home);
    QTest::keyClick(width, Qt::Key_Delete);
    EXPECT_EQ(width->text(), QStringLiteral("2"));
}

TEST(MainFrm, SelectAllTicksAndClearsEveryCardFile) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    for (const char *name : {"1.Txt", "2.Txt", "3.Txt"})
        folder.write(QString::fromLatin1(name), "A");
    StartedWindow started(folder.path());
    auto *cards = Child<QListWidget>(started.window, "RzCheckList1");
    auto *all = Child<QCheckBox>(started.window, "CheckBox1");
    // Starts from a mixed state. If the box flipped each item instead of setting it, this one
    // would end up cleared by the click.
    cards->item(1)->setCheckState(Qt::Checked);

    all->click();
    EXPECT_EQ(Checks(cards), QList<Qt::CheckState>(3, Qt::Checked));
    cards->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(all->isChecked()); // single items do not move the box
    all->click();
    EXPECT_EQ(Checks(cards), QList<Qt::CheckState>(3, Qt::Unchecked));
}

TEST(MainFrm, NoDatabaseGivesOneBoxAndTheWindowStillOpens) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    // The file exists but its bytes are no database, so opening it fails and no new one is made in
    // its place. The window then keeps its design-time values, left and "8", instead of the "9" of
    // a fresh database.
    folder.write(QStringLiteral("DB.mdb"), QByteArray(8192, 'x'));
    StartedWindow started(folder.path());
    EXPECT_TRUE(started.window.isVisible());
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(Child<QComboBox>(started.window, "ComboBox2")->currentText(), QStringLiteral("左取"));
    EXPECT_EQ(Child<QLineEdit>(started.window, "Edit1")->text(), QStringLiteral("8"));
}

TEST(MainFrm, CloseButtonClosesTheWindow) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    StartedWindow started(folder.path());
    Child<QPushButton>(started.window, "RzButton2")->click();
    EXPECT_FALSE(started.window.isVisible());
}
