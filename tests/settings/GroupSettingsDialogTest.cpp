/*
 * Drives the group settings dialog the way a user does, with mouse clicks, keys and input-method
 * text, and compares what the grid shows, what DTSet holds and which messages were recorded.
 * DialogFixture ties these together: a started program's database, a recorder that answers
 * questions, and the dialog over both. A typed row lives in the grid until the current row changes
 * or it is saved, so many tests look at DTSet before and after that moment. Groups are prefilled
 * before the dialog opens, and the answer to a question is set before the click or key that asks
 * it. Tests that loop over cases build a new fixture on each pass, so one case leaves nothing to
 * the next.
 */
#include "settings/widgets/GroupSettingsDialog.h"

#include "app/widgets/MainWindow.h"
#include "settings/GroupChanges.h"
#include "store/GroupTable.h"
#include "store/sqlite/Catalog.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// SQLite promises no row order without ORDER BY. Sorting by ID lets the tests compare whole lists
// and so check the order in which groups were added.
const QString kStoredGroups = QStringLiteral("SELECT 大题名称, 起始题号, 终止题号 FROM DTSet ORDER BY ID");

// Grid columns: the hidden ID, then name, first and last question.
constexpr int kName = 1;
constexpr int kFirst = 2;
constexpr int kLast = 3;

// A row in the shape that Stored() and GridRows() return: name, first, last, in the column order
// of kStoredGroups. One expected list can thus be held against both the table and the grid.
QVariantList Group(const QString &name, int first, int last) {
    return {name, first, last};
}

// findChild searches the whole tree below the parent, so a button inside a panel is found too. The
// check is EXPECT because gtest's ASSERT macros need a void function; a caller still gets null
// after a failed lookup.
template <typename T> T *Child(QWidget &parent, const char *name) {
    T *child = parent.findChild<T *>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// A started program folder and the dialog over its database, driven as the user drives it.
struct DialogFixture {
    // Goes through AddGroup rather than the dialog, so a test can start from known rows. Call it
    // before openDialog(), as the tests here do, for the groups to be in the table when the dialog
    // opens. A failed ASSERT leaves this helper, not the calling test.
    void Prefill(const QList<QuestionGroup> &groups) {
        QString error;
        for (const QuestionGroup &group : groups)
            ASSERT_TRUE(AddGroup(program.database, group, &error)) << error.toStdString();
    }

    // The dialog is made here and not with the fixture, so that a test can first prepare or
    // inspect the database. show() returns at once, which leaves the test free to drive the
    // dialog.
    void openDialog() {
        dialog = std::make_unique<GroupSettingsDialog>(program.database, dialogs);
        dialog->show();
    }
    // Makes the dialog the active window, so that its keys reach it.
    void Activate() {
        // activateWindow() asks the window system, which may answer later; setActiveWindow() tells
        // Qt directly. The wait is needed because focusWidget() is null while no window of the
        // program is active, and Press() sends its keys there.
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    // A key pressed where the focus is. An Alt key clicks its button the way a mnemonic does: down at
    // once, released a moment later; the command runs then.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Sending the key to the focus widget, not to a fixed one, makes each key press also a
        // check that the focus is where the user would expect it.
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        const QList<QAbstractButton *> buttons = dialog->findChildren<QAbstractButton *>();
        // qWaitFor runs the event loop until no button is down, which lets the delayed release
        // happen. A key that pressed no button passes at once.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return std::none_of(buttons.begin(), buttons.end(),
                                [](QAbstractButton *b) { return b->isDown(); });
        }));
        // Handles what the command left in the event queue, so that the next check or key meets a
        // settled dialog.
        QCoreApplication::processEvents();
    }

    QTableView *Grid() { return Child<QTableView>(*dialog, "groupGrid"); }
    QAbstractItemModel *Model() { return Grid()->model(); }
    // Press and release are both delivered before this returns, so the button's command, with a
    // question it may ask, has run by the next line of the test.
    void Click(const char *button) {
        QTest::mouseClick(Child<QAbstractButton>(*dialog, button), Qt::LeftButton);
    }
    // Changing the current row is what makes the dialog store the row being left. If that row is
    // refused, the current row afterwards is the refused one and not the row given here.
    void SelectRow(int row) { Grid()->setCurrentIndex(Model()->index(row, kName)); }

    // Types into a cell of the current row through the grid's editor; the editor stays open, as it does
    // while the user is still typing.
    void Type(int column, const QString &text) {
        // The cell is taken from the current row, so that row has to be set first: AddRow() relies
        // on 添加 making the new row current, and tests that type right after opening rely on the
        // first row being current.
        QTableView *grid = Grid();
        const QModelIndex index = Model()->index(grid->currentIndex().row(), column);
        grid->setCurrentIndex(index);
        if (!grid->indexWidget(index))
            grid->edit(index);
        // For a cell being edited, indexWidget() gives its editor, so text goes into the same
        // field a user would type in and not straight into the model.
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(index));
        ASSERT_NE(editor, nullptr) << "no editor in column " << column;
        // With the old text selected, whatever is typed replaces it instead of being added to it.
        editor->selectAll();
        // Chinese text arrives through the input method, digits and letters as keys.
        bool ascii = true;
        // One character outside ASCII sends the whole text through the input method: “15a” is
        // typed as keys, “十一” is committed in one piece. An empty text counts as ASCII and types
        // nothing, so it does not clear the cell.
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii) {
            QTest::keyClicks(editor, text);
        } else {
            // A commit string is finished input, with no composing stage shown first. sendEvent
            // delivers it at once and does not take ownership, so the event may live on the stack.
            QInputMethodEvent input;
            input.setCommitString(text);
            QApplication::sendEvent(editor, &input);
        }
    }

    // Leaves the editor of the last cell open and the row unsaved. Adding the next row stores this
    // one: after three calls in a row DTSet holds two groups, and the third waits for a move or a
    // save.
    void AddRow(const QString &name, const QString &first, const QString &last) {
        Click("addButton");
        Type(kName, name);
        Type(kFirst, first);
        Type(kLast, last);
    }

    // Reads the grid's model and not the table, so a row that was added but not yet stored is in
    // the list as well.
    QStringList GridNames() {
        QStringList names;
        for (int row = 0; row < Model()->rowCount(); ++row)
            names.append(Model()->index(row, kName).data().toString());
        return names;
    }

    // Queries the table afresh on each call, independent of the dialog's model, so it shows what
    // has really reached the database.
    QList<QVariantList> Stored() { return QueryRows(program.database, kStoredGroups); }
    // Name, first and last question of every row the grid shows.
    QList<QVariantList> GridRows() {
        QList<QVariantList> rows;
        for (int row = 0; row < Model()->rowCount(); ++row) {
            QVariantList values;
            // The same order as the SELECT in kStoredGroups, with the hidden ID left out; without
            // that the lists could not be compared with Stored().
            for (int column : {kName, kFirst, kLast})
                values.append(Model()->index(row, column).data());
            rows.append(values);
        }
        return rows;
    }

    // The order of these three members matters. The program takes a reference to the recorder, so
    // the recorder comes first; destruction runs backwards, so the dialog goes while the database
    // and the recorder it refers to still exist.
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    std::unique_ptr<GroupSettingsDialog> dialog;
};

// For tests with a single scenario, which can call the helpers directly. Tests that loop make
// their own DialogFixture under TEST, in the suite GroupSettingsDialog, because gtest does not
// allow TEST and TEST_F in one suite.
class GroupSettingsDialogTest : public testing::Test, public DialogFixture {};

TEST_F(GroupSettingsDialogTest, OpeningCreatesTheGroupTableAndShowsAnEmptyGrid) {
    // Without this check the one after opening would prove nothing, since the table might have
    // been there from the start.
    ASSERT_FALSE(TableExists(program.database.connection(), QStringLiteral("DTSet")));
    openDialog();

    EXPECT_TRUE(TableExists(program.database.connection(), QStringLiteral("DTSet")));
    EXPECT_EQ(Model()->rowCount(), 0);
    QStringList shownColumns;
    // Hidden columns are skipped, so the ID may sit in the model but must not show up among the
    // headings.
    for (int column = 0; column < Model()->columnCount(); ++column) {
        if (!Grid()->isColumnHidden(column))
            shownColumns.append(Model()->headerData(column, Qt::Horizontal).toString());
    }
    EXPECT_EQ(shownColumns, QStringList({QStringLiteral("大题名称"), QStringLiteral("起始题号"),
                                         QStringLiteral("终止题号")}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(GroupSettingsDialogTest, GroupsKeepTheOrderInWhichTheyWereAdded) {
    openDialog();
    AddRow(QStringLiteral("选择"), QStringLiteral("1"), QStringLiteral("10"));
    AddRow(QStringLiteral("填空"), QStringLiteral("11"), QStringLiteral("15"));
    AddRow(QStringLiteral("解答"), QStringLiteral("16"), QStringLiteral("20"));
    // The last row is still being typed; moving to another row stores it.
    EXPECT_EQ(Stored().size(), 2);
    SelectRow(0);
    EXPECT_EQ(Stored(), QList<QVariantList>({Group(QStringLiteral("选择"), 1, 10),
                                             Group(QStringLiteral("填空"), 11, 15),
                                             Group(QStringLiteral("解答"), 16, 20)}));
    std::vector<QuestionGroup> groups;
    QString error;
    // Reads the typed groups back through the program's own loader, which shows that text typed
    // into cells arrives as whole numbers.
    ASSERT_TRUE(LoadGroups(program.database, &groups, &error)) << error.toStdString();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[1].name, QStringLiteral("填空"));
    EXPECT_EQ(groups[1].firstQuestion, 11);
    EXPECT_EQ(groups[1].lastQuestion, 15);

    // Deleting 填空 and adding it again moves it to the end.
    SelectRow(1);
    // Has to come before the click, because the question is asked and answered while the click is
    // being handled.
    dialogs.answerConfirm(true);
    Click("deleteButton");
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Question);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("删除当前记录？"));
    EXPECT_EQ(Stored(), QList<QVariantList>(
                            {Group(QStringLiteral("选择"), 1, 10), Group(QStringLiteral("解答"), 16, 20)}));
    EXPECT_EQ(GridNames(), QStringList({QStringLiteral("选择"), QStringLiteral("解答")}));

    // 11–15 now comes after 16–20: the order is that of adding, not of the question numbers.
    AddRow(QStringLiteral("填空"), QStringLiteral("11"), QStringLiteral("15"));
    Click("saveButton");
    EXPECT_EQ(Stored(), QList<QVariantList>({Group(QStringLiteral("选择"), 1, 10),
                                             Group(QStringLiteral("解答"), 16, 20),
                                             Group(QStringLiteral("填空"), 11, 15)}));
    EXPECT_EQ(GridNames(),
              QStringList({QStringLiteral("选择"), QStringLiteral("解答"), QStringLiteral("填空")}));
    // Still the one question from the delete; adding and saving showed nothing further.
    EXPECT_EQ(dialogs.shown().size(), 1);
}

TEST_F(GroupSettingsDialogTest, EditingAStoredRowIsWrittenWhenTheUserMovesOn) {
    Prefill({{QStringLiteral("选择"), 1, 10}, {QStringLiteral("填空"), 11, 15}});
    openDialog();
    SelectRow(1);
    Type(kLast, QStringLiteral("18"));
    // The new last question 18 is still in the grid alone. DTSet keeps 15 until the current row
    // changes on the next line.
    EXPECT_EQ(Stored()[1], Group(QStringLiteral("填空"), 11, 15));
    SelectRow(0);
    EXPECT_EQ(Stored(), QList<QVariantList>(
                            {Group(QStringLiteral("选择"), 1, 10), Group(QStringLiteral("填空"), 11, 18)}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(GroupSettingsDialogTest, CancellingTheDeleteKeepsTheRow) {
    Prefill({{QStringLiteral("选择"), 1, 10}, {QStringLiteral("填空"), 11, 15}});
    openDialog();
    SelectRow(1);
    dialogs.answerConfirm(false);
    Click("deleteButton");
    EXPECT_EQ(dialogs.texts(), QStringList({QStringLiteral("删除当前记录？")}));
    EXPECT_EQ(Stored().size(), 2);
    EXPECT_EQ(GridNames(), QStringList({QStringLiteral("选择"), QStringLiteral("填空")}));
}

TEST(GroupSettingsDialog, ClearAsksFirstThenRemovesEveryGroupAndNewGroupsComeInOrder) {
    const QList<QVariantList> prefilled = {Group(QStringLiteral("选择"), 1, 10),
                                           Group(QStringLiteral("填空"), 11, 15),
                                           Group(QStringLiteral("解答"), 16, 20)};
    // Both answers start from the same three groups plus a fourth that is typed and not yet
    // stored.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        DialogFixture t;
        t.Prefill({{QStringLiteral("选择"), 1, 10},
                   {QStringLiteral("填空"), 11, 15},
                   {QStringLiteral("解答"), 16, 20}});
        t.openDialog();
        // A row still being typed when the user clicks 清空.
        t.AddRow(QStringLiteral("作文"), QStringLiteral("30"), QStringLiteral("30"));
        t.dialogs.answerConfirm(ok);
        t.Click("clearButton");
        ASSERT_EQ(t.dialogs.shown().size(), 1);
        EXPECT_EQ(t.dialogs.shown()[0].icon, MessageIcon::Question);
        EXPECT_EQ(t.dialogs.shown()[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(t.dialogs.shown()[0].text,
                  QStringLiteral("清空全部大题？所有大题设置都将删除，不能恢复。"));
        // Forgets the question just checked, so that the later checks for an empty record cover
        // only what follows.
        t.dialogs.clear();

        if (!ok) {
            // Nothing is lost, not even the row being typed.
            EXPECT_EQ(t.Stored(), prefilled);
            EXPECT_EQ(t.GridNames(), QStringList({QStringLiteral("选择"), QStringLiteral("填空"),
                                                  QStringLiteral("解答"), QStringLiteral("作文")}));
            // Shows that the row typed before the cancelled question is still a live edit and not
            // just left on screen: it is stored as the fourth group. Its first and last question
            // are both 30, so a group of one question is accepted.
            t.Click("saveButton");
            EXPECT_EQ(t.Stored(), prefilled + QList<QVariantList>({Group(QStringLiteral("作文"), 30, 30)}));
            EXPECT_TRUE(t.dialogs.shown().isEmpty());
            continue;
        }
        // Clearing has to leave an empty table behind, not a missing one, as the next groups are
        // stored in it.
        EXPECT_TRUE(TableExists(t.program.database.connection(), QStringLiteral("DTSet")));
        EXPECT_TRUE(t.Stored().isEmpty());
        EXPECT_EQ(t.Model()->rowCount(), 0);

        t.AddRow(QStringLiteral("作文"), QStringLiteral("30"), QStringLiteral("30"));
        t.AddRow(QStringLiteral("阅读"), QStringLiteral("21"), QStringLiteral("29"));
        t.Click("saveButton");
        // 30 before 21–29: after a clear, too, groups keep the order of adding.
        EXPECT_EQ(t.Stored(), QList<QVariantList>({Group(QStringLiteral("作文"), 30, 30),
                                                   Group(QStringLiteral("阅读"), 21, 29)}));
        EXPECT_TRUE(t.dialogs.shown().isEmpty());
    }
}

TEST_F(GroupSettingsDialogTest, NothingToDeleteOrSaveOnAnEmptyGrid) {
    openDialog();
    Click("deleteButton"); // an unexpected question fails the test
    Click("clearButton");
    Click("saveButton");
    EXPECT_TRUE(Stored().isEmpty());

    // An added row with nothing typed into it is no group either.
    Click("addButton");
    Click("saveButton");
    EXPECT_TRUE(Stored().isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(GroupSettingsDialog, RefusedValuesAreReportedAndTheRowWaitsForACorrection) {
    struct Case {
        int column;
        QString refused;
        QStringList messageNames; // what the message must name
        QString corrected;
        QVariantList stored;
    };
    // In each case one cell of the row 填空, 11, 15 is spoiled and then corrected. The refused name
    // counts 3 + 4 + 4 = 11 characters. The corrected one counts 2 + 1 + 7 = 10, though it takes
    // 11 UTF-16 units, so a limit measured with QString::size() would wrongly refuse it.
    const Case cases[] = {
        {kFirst,
         QStringLiteral("十一"),
         {QStringLiteral("起始题号"), QStringLiteral("“十一”")},
         QStringLiteral("11"),
         Group(QStringLiteral("填空"), 11, 15)},
        {kLast,
         QStringLiteral("15a"),
         {QStringLiteral("终止题号"), QStringLiteral("“15a”")},
         QStringLiteral("15"),
         Group(QStringLiteral("填空"), 11, 15)},
        // The limit, not the database's refusal; ten characters fit even when one of them is two UTF-16
        // units.
        {kName,
         QStringLiteral("填空题第一部分第二小节"),
         {QStringLiteral("大题名称最多 10 个字"), QStringLiteral("“填空题第一部分第二小节”有 11 个字")},
         QStringLiteral("填空\U00020000一二三四五六七"),
         Group(QStringLiteral("填空\U00020000一二三四五六七"), 11, 15)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refused.toStdString());
        DialogFixture t;
        t.Prefill({{QStringLiteral("选择"), 1, 10}});
        t.openDialog();
        t.AddRow(QStringLiteral("填空"), QStringLiteral("11"), QStringLiteral("15"));
        t.Type(c.column, c.refused);

        // Moving away is refused and the user is taken back to the row.
        t.SelectRow(0);
        ASSERT_EQ(t.dialogs.shown().size(), 1);
        EXPECT_EQ(t.dialogs.shown()[0].icon, MessageIcon::Error);
        for (const QString &name : c.messageNames)
            EXPECT_TRUE(t.dialogs.shown()[0].text.contains(name)) << t.dialogs.shown()[0].text.toStdString();
        // The message has to speak of the cell in the user's words; these three would show that
        // the database's own error text had come through.
        for (const char *sql : {"SQL", "CHECK", "DTSet"})
            EXPECT_FALSE(t.dialogs.shown()[0].text.contains(QLatin1String(sql)))
                << t.dialogs.shown()[0].text.toStdString();
        // SelectRow(0) asked for the first row, yet the current row is the refused one again, so
        // the user can correct it straight away.
        EXPECT_EQ(t.Grid()->currentIndex().row(), 1);
        EXPECT_EQ(t.Stored(), QList<QVariantList>({Group(QStringLiteral("选择"), 1, 10)}));

        // Saving is refused the same way.
        t.Click("saveButton");
        // One message for the attempt to move and one for the attempt to save.
        EXPECT_EQ(t.dialogs.shown().size(), 2);
        EXPECT_EQ(t.Stored().size(), 1);

        t.Type(c.column, c.corrected);
        t.Click("saveButton");
        EXPECT_EQ(t.Stored(), QList<QVariantList>({Group(QStringLiteral("选择"), 1, 10), c.stored}));
        // Still two: the corrected row is stored without a further message.
        EXPECT_EQ(t.dialogs.shown().size(), 2);
    }
}

// A row the user gave up on goes without a word, whether it was added or was a stored row being changed.
TEST(GroupSettingsDialog, DeletingARefusedRowShowsNoError) {
    // The row is 1 for an added group and 0 for the prefilled one; it decides both whether a row
    // is added first and what is left after the delete.
    struct Case {
        const char *what;
        int row;
        int column;
        QString refused;
    };
    const Case cases[] = {
        {"added row, question number", 1, kFirst, QStringLiteral("十一")},
        {"added row, name too long", 1, kName, QStringLiteral("填空题第一部分第二小节")},
        {"stored row, question number", 0, kLast, QStringLiteral("x")},
        {"stored row, name too long", 0, kName, QStringLiteral("选择题第一部分第二小节")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DialogFixture t;
        t.Prefill({{QStringLiteral("选择"), 1, 10}});
        t.openDialog();
        if (c.row == 1)
            t.AddRow(QStringLiteral("填空"), QStringLiteral("11"), QStringLiteral("15"));
        // No row is selected here. The added row is current after AddRow(), and the prefilled one
        // is current from the opening of the dialog.
        t.Type(c.column, c.refused);
        // Brings the refusal about before the delete, so that the delete meets a row already known
        // to be bad. The message is then cleared, and only the delete question may follow.
        t.Click("saveButton");
        ASSERT_EQ(t.dialogs.shown().size(), 1); // the refusal
        t.dialogs.clear();

        t.dialogs.answerConfirm(true);
        t.Click("deleteButton");
        EXPECT_EQ(t.dialogs.texts(), QStringList({QStringLiteral("删除当前记录？")}));
        // Deleting the added row leaves the prefilled group untouched; deleting the prefilled row
        // empties the table, although its last edit was refused.
        EXPECT_EQ(t.Stored(), c.row == 1 ? QList<QVariantList>({Group(QStringLiteral("选择"), 1, 10)})
                                         : QList<QVariantList>());
        EXPECT_EQ(t.Model()->rowCount(), c.row == 1 ? 1 : 0);
    }
}

// Closing asks about a row typed but not saved: OK stores it and closes, Cancel keeps the dialog open at
// the row with what was typed. (Esc gives the row up instead: see below.)
TEST(GroupSettingsDialog, ClosingWithARowTypedButNotSavedAsksFirst) {
    struct Way {
        const char *name;
        std::function<void(DialogFixture &)> close;
    };
    // The second way closes the native window, as the frame's box does, and reaches the dialog as
    // a close event rather than a button's click. Both ways must end in the same question.
    const Way ways[] = {
        {"关闭 button", [](DialogFixture &t) { t.Click("closeButton"); }},
        {"frame close box", [](DialogFixture &t) { t.dialog->windowHandle()->close(); }},
    };
    // The stored group was prefilled as 选择. Renaming it and then adding a row moves on from it,
    // which stores the new name, so 改名 is in DTSet before the close is tried and whatever the
    // answer is.
    const QList<QVariantList> before = {Group(QStringLiteral("改名"), 1, 10)};
    for (const Way &way : ways) {
        for (const bool ok : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (ok ? ", OK" : ", Cancel"));
            DialogFixture t;
            t.Prefill({{QStringLiteral("选择"), 1, 10}});
            t.openDialog();
            t.Type(kName, QStringLiteral("改名"));
            t.AddRow(QStringLiteral("新题"), QStringLiteral("11"), QStringLiteral("15"));
            t.dialogs.answerConfirm(ok);
            way.close(t);

            ASSERT_EQ(t.dialogs.shown().size(), 1);
            EXPECT_EQ(t.dialogs.shown()[0].icon, MessageIcon::Question);
            EXPECT_EQ(t.dialogs.shown()[0].caption, QStringLiteral("提示"));
            EXPECT_EQ(t.dialogs.shown()[0].text,
                      QStringLiteral("大题“新题”还没有保存。\n按“确定”保存后关闭，按“取消”回到这一行。"));
            // OK closes the dialog and Cancel leaves it open, so visibility is the opposite of the
            // answer.
            EXPECT_EQ(t.dialog->isVisible(), !ok);
            if (ok) {
                // The dialog reports Rejected even though the row was saved: the result tells how
                // it was closed, not whether something was stored.
                EXPECT_EQ(t.dialog->result(), QDialog::Rejected);
                EXPECT_EQ(t.Stored(), before + QList<QVariantList>({Group(QStringLiteral("新题"), 11, 15)}));
                continue;
            }
            EXPECT_EQ(t.Stored(), before);
            EXPECT_EQ(t.Grid()->currentIndex().row(), 1);
            EXPECT_EQ(t.GridNames(), QStringList({QStringLiteral("改名"), QStringLiteral("新题")}));
            // The row is kept as typed and can still be saved.
            t.Click("saveButton");
            EXPECT_EQ(t.Stored(), before + QList<QVariantList>({Group(QStringLiteral("新题"), 11, 15)}));
            // The later save stores the row without asking again, so the question about closing
            // remains the only one.
            EXPECT_EQ(t.dialogs.shown().size(), 1);
        }
    }
}

// Esc gives up the row being typed: an added row goes, a stored row gets its stored values back, and
// nothing reaches DTSet. Whatever the keys, the grid shows what DTSet holds; a second Esc closes.
TEST(GroupSettingsDialog, EscGivesUpTheRowBeingTypedAndTheGridKeepsShowingDTSet) {
    struct Keys {
        const char *what;
        std::function<void(DialogFixture &)> press; // after typing the name, editor still open
    };
    // Looked up at each key and not kept, because Tab moves the current cell and with it the
    // editor.
    const auto editor = [](DialogFixture &t) { return t.Grid()->indexWidget(t.Grid()->currentIndex()); };
    // Sends the key to a given widget, so unlike DialogFixture::Press it needs no active window.
    // The null check fails the test if a key has left no editor where the next one is due.
    const auto press = [](QWidget *widget, Qt::Key key) {
        ASSERT_NE(widget, nullptr);
        QTest::keyClick(widget, key);
        // What a key leaves for the event loop (Enter commits the cell so) happens before the next key.
        QCoreApplication::processEvents();
    };
    // The three ways differ in where Esc lands: in the editor of the name, in the editor of the
    // next cell after Tab has left the name, and on the grid itself after Enter has closed the
    // editor. In each of them the whole row is given up, not just the current cell.
    const Keys keys[] = {
        {"Esc in the name cell", [&](DialogFixture &t) { press(editor(t), Qt::Key_Escape); }},
        {"Tab to the next cell, Esc",
         [&](DialogFixture &t) {
             press(editor(t), Qt::Key_Tab);
             press(editor(t), Qt::Key_Escape);
         }},
        {"Enter, Esc on the grid",
         [&](DialogFixture &t) {
             press(editor(t), Qt::Key_Return);
             press(t.Grid(), Qt::Key_Escape);
         }},
    };
    const QList<QVariantList> stored = {Group(QStringLiteral("选择"), 1, 10),
                                        Group(QStringLiteral("填空"), 11, 15)};
    // Each way on an added row, and on the stored row 选择 renamed.
    for (const bool addRow : {true, false}) {
        for (const Keys &k : keys) {
            SCOPED_TRACE(std::string(addRow ? "added row, " : "stored row, ") + k.what);
            DialogFixture t;
            t.Prefill({{QStringLiteral("选择"), 1, 10}, {QStringLiteral("填空"), 11, 15}});
            t.openDialog();
            if (addRow)
                t.Click("addButton");
            // Without an added row this renames row 0, which is current when the dialog opens.
            t.Type(kName, QStringLiteral("附加题"));
            k.press(t);

            EXPECT_EQ(t.Stored(), stored);
            // The same two groups are expected in both passes: the added row has gone from the
            // grid, and the renamed row reads 选择 again.
            EXPECT_EQ(t.GridRows(), stored);
            EXPECT_TRUE(t.dialog->isVisible());
            EXPECT_TRUE(t.dialogs.shown().isEmpty())
                << t.dialogs.texts().join(QLatin1Char('\n')).toStdString();

            // Nothing is left to save or ask about: the next Esc closes the dialog.
            press(t.Grid(), Qt::Key_Escape);
            EXPECT_FALSE(t.dialog->isVisible());
            EXPECT_TRUE(t.dialogs.shown().isEmpty())
                << t.dialogs.texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(t.Stored(), stored);
        }
    }
}

// The tool bar's commands from the keyboard: Insert and Delete as in a grid, and each button's Alt key.
// The grid has the focus from the start and keeps it.
TEST(GroupSettingsDialog, EveryCommandIsReachedFromTheKeyboard) {
    // The default modifier lets a plain key such as Insert be written on its own.
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    struct Case {
        const char *what;
        Key add, save, remove;
    };
    const Case cases[] = {
        {"Insert, Alt+S, Delete", {Qt::Key_Insert}, {Qt::Key_S, Qt::AltModifier}, {Qt::Key_Delete}},
        {"Alt+A, Alt+S, Alt+D",
         {Qt::Key_A, Qt::AltModifier},
         {Qt::Key_S, Qt::AltModifier},
         {Qt::Key_D, Qt::AltModifier}},
    };
    const QList<QVariantList> before = {Group(QStringLiteral("选择"), 1, 10)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DialogFixture t;
        t.Prefill({{QStringLiteral("选择"), 1, 10}});
        t.openDialog();
        // Needed before the first Press(), which sends keys to the focus widget and finds none
        // while the dialog is inactive.
        t.Activate();
        EXPECT_EQ(QApplication::focusWidget(), t.Grid());

        t.Press(c.add.key, c.add.modifiers);
        ASSERT_EQ(t.Model()->rowCount(), 2);
        // The new row is current with its name cell chosen, so the user can type without reaching
        // for the mouse.
        EXPECT_EQ(t.Grid()->currentIndex(), t.Model()->index(1, kName));
        // Typing goes into the new row's name at once; Tab moves on to the next cell.
        QInputMethodEvent input;
        input.setCommitString(QStringLiteral("填空"));
        // Sent to whatever has the focus and not to an editor looked up by cell, as Type() does.
        // It therefore checks that adding a row put the focus into the name.
        QApplication::sendEvent(QApplication::focusWidget(), &input);
        t.Press(Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("11"));
        t.Press(Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("15"));
        // 15 is still in an open editor at this point; the save has to take it along, as the
        // stored row below shows.
        t.Press(c.save.key, c.save.modifiers);
        const QList<QVariantList> added =
            before + QList<QVariantList>({Group(QStringLiteral("填空"), 11, 15)});
        EXPECT_EQ(t.Stored(), added);
        EXPECT_EQ(t.GridRows(), added);
        // The focus is back on the grid and not on the button that the Alt key clicked; the Delete
        // key that follows depends on it.
        EXPECT_EQ(QApplication::focusWidget(), t.Grid());

        t.dialogs.answerConfirm(true);
        t.Press(c.remove.key, c.remove.modifiers);
        EXPECT_EQ(t.dialogs.texts(), QStringList({QStringLiteral("删除当前记录？")}));
        EXPECT_EQ(t.Stored(), before);
        EXPECT_EQ(t.GridRows(), before);

        // Alt+C is tried in both cases with Cancel as the answer, so the group is still there
        // afterwards.
        t.dialogs.answerConfirm(false);
        t.Press(Qt::Key_C, Qt::AltModifier);
        // The record was not cleared, so the clear question comes second, after the delete
        // question. value(1) gives an empty string if it was never asked, which fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(t.dialogs.texts().value(1),
                  QStringLiteral("清空全部大题？所有大题设置都将删除，不能恢复。"));
        EXPECT_EQ(t.Stored(), before);
        EXPECT_EQ(QApplication::focusWidget(), t.Grid());
        EXPECT_TRUE(t.dialog->isVisible());
    }
}

TEST(GroupSettingsDialog, ClosingAsksOnlyAboutWhatWasTypedAndKeepsARefusedRow) {
    {
        // An added row counts as something to save only once something has been typed into it.
        SCOPED_TRACE("an added row with nothing typed closes without a question");
        DialogFixture t;
        t.Prefill({{QStringLiteral("选择"), 1, 10}});
        t.openDialog();
        t.Click("addButton");
        t.Click("closeButton");
        EXPECT_FALSE(t.dialog->isVisible());
        EXPECT_TRUE(t.dialogs.shown().isEmpty());
        EXPECT_EQ(t.Stored(), QList<QVariantList>({Group(QStringLiteral("选择"), 1, 10)}));
    }
    {
        SCOPED_TRACE("a row without a name is named by its number; a refused row keeps the dialog open");
        DialogFixture t;
        t.Prefill({{QStringLiteral("选择"), 1, 10}});
        t.openDialog();
        t.Click("addButton");
        t.Type(kFirst, QStringLiteral("十一"));
        // OK means save and then close. The save is refused, so the close must not happen either.
        t.dialogs.answerConfirm(true);
        t.Click("closeButton");
        // Row index 1 is told to the user as 第 2 行. Two messages come in order: the question, then
        // the refusal of 十一, which is reported although the row has no name either.
        EXPECT_EQ(t.dialogs.texts(),
                  QStringList(
                      {QStringLiteral("第 2 行的大题还没有保存。\n按“确定”保存后关闭，按“取消”回到这一行。"),
                       QStringLiteral("起始题号必须是整数，“十一”不是整数；这一行没有保存，请改正。")}));
        EXPECT_TRUE(t.dialog->isVisible());
        EXPECT_EQ(t.Grid()->currentIndex().row(), 1);
        EXPECT_EQ(t.Stored(), QList<QVariantList>({Group(QStringLiteral("选择"), 1, 10)}));
    }
}

TEST_F(GroupSettingsDialogTest, ControlsSitWhereTheUserExpectsThem) {
    openDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("统计设置"));
    EXPECT_EQ(dialog->size(), QSize(425, 276));
    // It opens at its smallest; GridTakesTheRoomTheDialogGrowsBy enlarges it.
    EXPECT_EQ(dialog->minimumSize(), dialog->size());
    EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                          Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(dialog->font().family(), QStringLiteral("宋体"));
    // pixelSize() is -1 for a font set in points, so this also checks that the size is given in
    // pixels, which suits a layout checked in pixels.
    EXPECT_EQ(dialog->font().pixelSize(), 12);

    // Each geometry is relative to the widget's own parent, not to the dialog: 关闭 lies 8 below the
    // top of bottomPanel, which itself starts at 235.
    struct Expected {
        const char *name;
        QRect geometry;
        QString caption;
        QString toolTip;
    };
    const Expected controls[] = {
        {"groupBox", {8, 4, 409, 229}, QStringLiteral("大题设置"), {}},
        // The tool buttons show their pictures only; the tooltips name the keys.
        {"addButton", {24, 5, 32, 27}, QStringLiteral("添加(&A)"), QStringLiteral("添加 (Ins, Alt+A)")},
        {"deleteButton", {64, 5, 32, 27}, QStringLiteral("删除(&D)"), QStringLiteral("删除 (Del, Alt+D)")},
        {"saveButton", {103, 5, 32, 27}, QStringLiteral("保存(&S)"), QStringLiteral("保存 (Alt+S)")},
        {"clearButton", {143, 5, 32, 27}, QStringLiteral("清空(&C)"), QStringLiteral("清空 (Alt+C)")},
        {"bottomPanel", {0, 235, 425, 41}, {}, {}},
        {"closeButton", {330, 8, 86, 26}, QStringLiteral("关闭(&X)"), {}},
    };
    // A missing widget has already been reported by Child(), so the loop skips it and still checks
    // the others.
    for (const Expected &control : controls) {
        QWidget *widget = Child<QWidget>(*dialog, control.name);
        if (!widget)
            continue;
        EXPECT_EQ(widget->geometry(), control.geometry) << control.name;
        // A group box keeps its caption in "title", buttons in "text". Reading a property that a
        // widget lacks gives an empty string, which is what the panel's empty caption expects.
        const char *captionProperty = qobject_cast<QGroupBox *>(widget) ? "title" : "text";
        EXPECT_EQ(widget->property(captionProperty).toString(), control.caption) << control.name;
        EXPECT_EQ(widget->toolTip(), control.toolTip) << control.name;
        if (auto *tool = qobject_cast<QToolButton *>(widget)) {
            EXPECT_FALSE(tool->icon().isNull()) << control.name;
            EXPECT_EQ(tool->iconSize(), QSize(16, 16)) << control.name;
            EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonIconOnly) << control.name;
        }
    }

    // The tool bar runs along the top of the group box, the grid fills the rest, its columns the grid.
    QWidget *toolBar = Child<QWidget>(*dialog, "toolBar");
    QTableView *grid = Grid();
    EXPECT_EQ(toolBar->parentWidget()->objectName(), QStringLiteral("groupBox"));
    EXPECT_EQ(grid->parentWidget(), toolBar->parentWidget());
    EXPECT_EQ(toolBar->height(), 37);
    // QRect::bottom() is the last pixel row inside the rectangle, so the row after it is where the
    // grid has to begin if there is neither gap nor overlap.
    EXPECT_EQ(grid->geometry().top(), toolBar->geometry().bottom() + 1);
    EXPECT_EQ(grid->geometry().left(), toolBar->geometry().left());
    EXPECT_EQ(grid->width(), toolBar->width());
    // Allows a narrow edge below the grid: in a box 229 high the grid must reach row 223 or lower,
    // which leaves at most five rows, 224 to 228.
    EXPECT_LE(toolBar->parentWidget()->height() - grid->geometry().bottom(), 6);
    int columnsWidth = 0;
    for (int column = 0; column < Model()->columnCount(); ++column)
        if (!grid->isColumnHidden(column))
            columnsWidth += grid->columnWidth(column);
    // Equal widths mean neither an empty strip to the right of the columns nor a need to scroll
    // sideways.
    EXPECT_EQ(columnsWidth, grid->viewport()->width());
    EXPECT_EQ(grid->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
}

// The dialog grows with its frame: the group box and its grid take the room, the tool bar and the 关闭
// button keep their size and corner.
TEST_F(GroupSettingsDialogTest, GridTakesTheRoomTheDialogGrowsBy) {
    Prefill({{QStringLiteral("选择"), 1, 10}});
    openDialog();
    QWidget *box = Child<QWidget>(*dialog, "groupBox");
    QWidget *close = Child<QWidget>(*dialog, "closeButton");
    // These are copies, so they keep the old values while the dialog is resized.
    const QRect boxBefore = box->geometry();
    const QSize gridBefore = Grid()->size();
    const QRect closeBefore = close->geometry();

    dialog->resize(dialog->size() + QSize(300, 200));
    // 425 + 300 and 276 + 200. Stops the test if the size was not taken, because the numbers below
    // are worked out from this growth.
    ASSERT_EQ(dialog->size(), QSize(725, 476));
    // adjusted(0, 0, 300, 200) moves the right and bottom edges only, so the top left corner must
    // have stayed where it was.
    EXPECT_EQ(box->geometry(), boxBefore.adjusted(0, 0, 300, 200));
    EXPECT_EQ(Grid()->size(), gridBefore + QSize(300, 200));
    EXPECT_EQ(close->size(), closeBefore.size());
    // mapTo() gives the position in the dialog, since the button's own geometry is relative to the
    // panel. The panel's top goes from 235 to 435 and the button lies 8 below that; across, 330
    // becomes 630. The corner is thus (630, 443).
    EXPECT_EQ(close->mapTo(dialog.get(), QPoint(0, 0)), QPoint(330 + 300, 235 + 8 + 200));
    EXPECT_EQ(Child<QWidget>(*dialog, "addButton")->geometry(), QRect(24, 5, 32, 27));
    // The columns share the grid's width as before.
    int columnsWidth = 0;
    for (int column = 0; column < Model()->columnCount(); ++column)
        if (!Grid()->isColumnHidden(column))
            columnsWidth += Grid()->columnWidth(column);
    EXPECT_EQ(columnsWidth, Grid()->viewport()->width());
}

// A save the database refuses says why, leaves DTSet as it was and keeps the row as typed, so that it can
// be saved once the cause is gone; for a stored row and for an added one.
TEST(GroupSettingsDialog, ASaveTheDatabaseRefusesLeavesDTSetAsItWas) {
    const QList<QVariantList> before = {Group(QStringLiteral("选择"), 1, 10)};
    for (const bool added : {false, true}) {
        SCOPED_TRACE(added ? "added row" : "stored row");
        DialogFixture t;
        t.Prefill({{QStringLiteral("选择"), 1, 10}});
        t.openDialog();
        // The trigger makes the database itself refuse the write: RAISE(ABORT) undoes the
        // statement and passes 只读 on as the error text. It is set after the dialog has opened. A
        // stored row is saved by an UPDATE and an added one by an INSERT, so each pass blocks the
        // statement its save uses.
        Exec(t.program.database, QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON DTSet BEGIN "
                                                "SELECT RAISE(ABORT, '只读'); END")
                                     .arg(added ? QStringLiteral("INSERT") : QStringLiteral("UPDATE")));
        if (added)
            t.AddRow(QStringLiteral("填空"), QStringLiteral("11"), QStringLiteral("15"));
        else
            t.Type(kLast, QStringLiteral("12"));
        // What the grid must go on showing after the refusal, and what DTSet must hold once the
        // trigger is gone.
        const QList<QVariantList> typed =
            added ? before + QList<QVariantList>({Group(QStringLiteral("填空"), 11, 15)})
                  : QList<QVariantList>({Group(QStringLiteral("选择"), 1, 12)});
        t.Click("saveButton");

        ASSERT_EQ(t.dialogs.shown().size(), 1);
        EXPECT_EQ(t.dialogs.shown()[0].icon, MessageIcon::Error);
        const QString text = t.dialogs.shown()[0].text;
        EXPECT_TRUE(text.startsWith(added ? QStringLiteral("大题“填空”没有保存到 DTSet：")
                                          : QStringLiteral("大题“选择”没有保存到 DTSet：")))
            << text.toStdString();
        // The database's own reason has to be part of the message, unlike the refusals of a bad
        // value, which keep the database out of it.
        EXPECT_TRUE(text.contains(QStringLiteral("只读"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\n请改正这一行。"))) << text.toStdString();
        EXPECT_EQ(t.Stored(), before);
        EXPECT_EQ(t.GridRows(), typed);

        Exec(t.program.database, QStringLiteral("DROP TRIGGER refuse"));
        // Nothing is typed again: the second save works on the row as the refused one left it.
        t.Click("saveButton");
        EXPECT_EQ(t.Stored(), typed);
        EXPECT_EQ(t.GridRows(), typed);
        // The one message is the refusal; the save that succeeds is silent.
        EXPECT_EQ(t.dialogs.shown().size(), 1);
    }
}

// The tool buttons' pictures, probed at points that tell them apart: plus, cross, floppy, recycle bin.
TEST_F(GroupSettingsDialogTest, ToolButtonsShowTheirPictures) {
    openDialog();
    const QRgb blue = qRgb(30, 80, 200);
    const QRgb darkBlue = qRgb(10, 40, 130);
    // Stands for a transparent pixel. The other colours come from qRgb(), which sets the alpha to
    // 255, so they match opaque pixels only.
    const QRgb none = 0;
    const struct {
        const char *button;
        QPoint point;
        QRgb colour;
    } probes[] = {
        {"addButton", {7, 4}, blue},
        {"addButton", {6, 1}, darkBlue},
        {"addButton", {3, 3}, none},
        {"deleteButton", {8, 8}, blue},
        {"deleteButton", {7, 1}, none},
        {"saveButton", {6, 4}, qRgb(255, 255, 255)},
        {"saveButton", {5, 11}, qRgb(200, 200, 200)},
        {"saveButton", {8, 11}, darkBlue},
        {"saveButton", {13, 2}, blue},
        {"saveButton", {14, 1}, none},
        {"clearButton", {4, 3}, qRgb(150, 190, 150)},
        {"clearButton", {7, 0}, qRgb(60, 90, 60)},
        {"clearButton", {1, 0}, none},
    };
    for (const auto &probe : probes) {
        auto *button = Child<QToolButton>(*dialog, probe.button);
        ASSERT_NE(button, nullptr);
        const QImage picture = button->icon().pixmap(16, 16).toImage();
        // Guards the probe below: its coordinates fit a picture of 16 by 16 pixels, and on one of
        // another size they would hit other details or lie outside.
        ASSERT_EQ(picture.size(), QSize(16, 16)) << probe.button;
        const QRgb found = picture.pixel(probe.point);
        // A fully transparent pixel may still carry colour bits, so these are folded to 0 before
        // the comparison.
        EXPECT_EQ(qAlpha(found) == 0 ? none : found, probe.colour)
            << probe.button << " at " << probe.point.x() << "," << probe.point.y() << ": " << std::hex
            << found;
    }
}

TEST(GroupSettingsDialog, MainWindowMenuOpensTheDialogModally) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    MainWindow window(program.database, dialogs);
    window.show();
    // The dialog opens in the middle of the screen, not over its owner.
    window.move(0, 0);

    bool sawDialog = false;
    // Has to be set up before the menu item is triggered. A modal dialog runs its own event loop
    // inside trigger(), and the timer fires in that loop, while the dialog is open.
    QTimer::singleShot(0, &window, [&] {
        auto *dialog = window.findChild<GroupSettingsDialog *>();
        ASSERT_NE(dialog, nullptr);
        sawDialog = true;
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("统计设置"));
        // The main window was moved to the corner of the screen, so a dialog centred over its
        // owner would fail here.
        EXPECT_EQ(dialog->frameGeometry().center(),
                  QGuiApplication::primaryScreen()->availableGeometry().center());
        // Ends the dialog's event loop, which lets trigger() return and the test go on.
        dialog->close();
    });
    QAction *menuItem = window.findChild<QAction *>(QStringLiteral("groupsAction"));
    ASSERT_NE(menuItem, nullptr);
    menuItem->trigger();

    // The checks inside the timer count for nothing if it never fired or found no dialog; this
    // flag shows that they were reached.
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(TableExists(program.database.connection(), QStringLiteral("DTSet")));
    // Released once closed.
    EXPECT_EQ(window.findChild<GroupSettingsDialog *>(), nullptr);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

} // namespace
