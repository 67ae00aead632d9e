/*
 * Drives the analysis settings dialog against a small exam, first as a widget built directly, then
 * through the main window's menu, and compares what ends up in the database. The fixture writes a
 * key and two card files, and a test that needs results scores them through program.database.
 * StartedWindow opens the same folder with a connection of its own, so what the window stores can
 * be read back by the fixture and the other way round. Messages go to the shared RecordingDialogs,
 * which tests clear before the step whose messages they count.
 */
#include "app/widgets/AnalysisSettingsDialog.h"

#include "store/ClassTables.h"

#include "Database.h"
#include "HundredPointExam.h"
#include "ModalDialogs.h"
#include "RecordingDialogs.h"
#include "ScoredRun.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Class1 scores 100, 85, 60, 35; Class2 40, 75, and 202500002 is on both files.
class AnalysisSettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.folder.write(QStringLiteral("Exam.DA"), HundredPointKey());
        program.folder.write(QStringLiteral("Class1.Txt"),
                             HundredPointCard("202500001", 100) + HundredPointCard("202500002", 85) +
                                 HundredPointCard("202500003", 60) + HundredPointCard("202500004", 35));
        // The repeat of 202500002 makes two of the six cards share a number, which is what brings
        // up the duplicate warning after a rebuild.
        program.folder.write(QStringLiteral("Class2.Txt"),
                             HundredPointCard("202500005", 40) + HundredPointCard("202500002", 75));
    }

    bool run() {
        return ScoreCards(program.database, QStringLiteral("Exam.DA"),
                          {QStringLiteral("Class1.Txt"), QStringLiteral("Class2.Txt")});
    }

    // FXSet's rows, none while it does not exist.
    QList<QVariantList> Settings() {
        // Selecting from a table that does not exist is an error, so its name is looked up first.
        // An empty result therefore stands for a missing FXSet as well as for one without rows.
        if (QueryRows(program.database, QStringLiteral("select name from sqlite_master where name = 'FXSet'"))
                .isEmpty())
            return {};
        // The columns come back in table order: pass line, excellent line, low line, band width,
        // class source. The literal rows in the tests rely on that order.
        return QueryRows(program.database, QStringLiteral("select * from FXSet"));
    }
    // Each class's pass count and rate.
    QList<QVariantList> Passes() {
        // Reading by rowid keeps the order in which the rows were written, with the total row 全体
        // last.
        return QueryRows(program.database,
                         QStringLiteral("select 班级, 及格人数, 及格率 from BJTJ order by rowid"));
    }
    // Everything the dialog could change.
    QList<QVariantList> Stored() {
        // The rows of several tables are joined into one list without table names, so the result
        // is meant for comparing a snapshot with a later one, not for looking things up. Tables
        // that do not exist add nothing.
        QList<QVariantList> all = Settings();
        // SJFXSet exists once a group share was stored.
        for (const char *table : {"KSBJ", "BJTJ", "FSD", "SJJC", "SJFX", "SJFXSet"})
            if (!QueryRows(program.database,
                           QStringLiteral("select name from sqlite_master where name = '%1'")
                               .arg(QLatin1String(table)))
                     .isEmpty())
                all += QueryRows(program.database,
                                 QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
        return all;
    }

    // Must stay declared before program, which is constructed with a reference to it and, as
    // members are destroyed in reverse order, is also destroyed first.
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
};

QLineEdit *Field(QWidget &dialog, const char *name) {
    return Child<QLineEdit>(dialog, name);
}

// Opens the dialog from the window's menu and lets `act` fill it in and close it.
void UseDialogFromMenu(MainWindow &window, const std::function<void(AnalysisSettingsDialog &)> &act) {
    // The watch has to be in place before the action is triggered, because act works on the dialog
    // while it is modal. The callback returns false for a modal widget of another type and leaves
    // it alone.
    QObject *watch = WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<AnalysisSettingsDialog *>(modal);
        if (dialog)
            act(*dialog);
        return dialog != nullptr;
    });
    window.findChild<QAction *>(QStringLiteral("analysisSettingsAction"))->trigger();
    // The callback refers to act by reference, so the watch must not outlive this call.
    delete watch;
}

// Two of the six cards share a number: more than a tenth, so the message points at the setting.
const char *const kDuplicateCheck =
    "数据检查：1 个考号重复。\n2 张答题卡（共 6 张）的考号与别的答题卡重复，多半是考号位数或左取/右取"
    "设置得不对：请检查这两项后重新统计。";

} // namespace

// The fields show what FXSet holds (its defaults when it holds nothing), with their mnemonics, the hint
// of the two forms of a line, and the keyboard walks them in order.
TEST_F(AnalysisSettingsDialogTest, ShowsTheStoredSettings) {
    // Every value here differs from its default, and points are mixed with percentages, so a field
    // that shows a default or another field's value is noticed. The texts must come back as typed,
    // "90.5%" included.
    AnalysisSettings stored;
    stored.passLine = QStringLiteral("72");
    stored.excellentLine = QStringLiteral("90.5%");
    stored.lowLine = QStringLiteral("30");
    stored.bandWidth = QStringLiteral("5");
    stored.classSource = ClassSource::Roster;
    // The order matters: the first case needs a database without stored settings, and the second
    // one saves them.
    const struct {
        bool store;
        QStringList fields;
        bool byRoster;
    } cases[] = {{false, {"60%", "85%", "40%", "10"}, false}, {true, {"72", "90.5%", "30", "5"}, true}};
    for (const auto &c : cases) {
        QString error;
        if (c.store) {
            ASSERT_TRUE(SaveAnalysisSettings(program.database, stored, &error)) << error.toStdString();
        }
        AnalysisSettings loaded;
        ASSERT_TRUE(LoadAnalysisSettings(program.database, &loaded, &error));
        // The group share is handed to the constructor separately, as it is not part of
        // AnalysisSettings.
        AnalysisSettingsDialog dialog(program.database, dialogs, loaded, c.store ? 33 : kDefaultGroupPercent);
        dialog.show();
        EXPECT_EQ(Child<QComboBox>(dialog, "groupShareBox")->currentText(),
                  c.store ? QStringLiteral("33%") : QStringLiteral("27%"));
        EXPECT_EQ(dialog.enteredGroupPercent(), c.store ? 33 : 27);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("分析设置"));
        EXPECT_EQ(
            QStringList({Field(dialog, "passLineEdit")->text(), Field(dialog, "excellentLineEdit")->text(),
                         Field(dialog, "lowLineEdit")->text(), Field(dialog, "bandWidthEdit")->text()}),
            c.fields);
        EXPECT_EQ(Child<QRadioButton>(dialog, "classByRosterButton")->isChecked(), c.byRoster);
        EXPECT_EQ(Child<QRadioButton>(dialog, "classByFileButton")->isChecked(), !c.byRoster);
    }

    AnalysisSettingsDialog dialog(program.database, dialogs, AnalysisSettings());
    const struct {
        const char *label;
        const char *text;
        const char *field;
    } labels[] = {{"passLineLabel", "及格线(&P)：", "passLineEdit"},
                  {"excellentLineLabel", "优秀线(&E)：", "excellentLineEdit"},
                  {"lowLineLabel", "低分线(&L)：", "lowLineEdit"},
                  {"bandWidthLabel", "分数段宽度(&W)：", "bandWidthEdit"},
                  {"groupShareLabel", "高分组、低分组各占(&G)：", "groupShareBox"}};
    for (const auto &l : labels) {
        const auto *label = Child<QLabel>(dialog, l.label);
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text));
        // A mnemonic in a label moves the focus only when the label has a buddy. The assertion
        // also protects the next line, which dereferences it.
        ASSERT_TRUE(label->buddy()) << l.label;
        EXPECT_EQ(label->buddy()->objectName(), QLatin1String(l.field)) << l.label;
    }
    QStringList shares;
    for (int i = 0; i < Child<QComboBox>(dialog, "groupShareBox")->count(); ++i)
        shares.append(Child<QComboBox>(dialog, "groupShareBox")->itemText(i));
    EXPECT_EQ(shares, QStringList({"25%", "27%", "33%"}));
    EXPECT_EQ(Child<QLabel>(dialog, "linesHint")->text(),
              QStringLiteral("填满分的百分比，如 60%；或填分数，如 72。"));
    EXPECT_EQ(Child<QRadioButton>(dialog, "classByFileButton")->text(), QStringLiteral("按读卡文件(&F)"));
    EXPECT_EQ(Child<QRadioButton>(dialog, "classByRosterButton")->text(),
              QStringLiteral("按姓名库的班级列(&R)"));
    EXPECT_EQ(Child<QPushButton>(dialog, "okButton")->text(), QStringLiteral("确定"));
    EXPECT_EQ(Child<QPushButton>(dialog, "cancelButton")->text(), QStringLiteral("取消"));
    const QStringList order = {"passLineEdit",  "excellentLineEdit", "lowLineEdit",
                               "bandWidthEdit", "classByFileButton", "classByRosterButton",
                               "groupShareBox", "okButton",          "cancelButton"};
    QStringList walked;
    QWidget *widget = Field(dialog, "passLineEdit");
    // The focus chain is a ring that can also hold widgets missing from the list, such as labels
    // or the dialog itself, so the inner loop skips names that are not in order. It cannot run
    // forever, because the starting field is in the list and would be met again. Nine steps are
    // recorded; a swapped pair would show up as a different sequence.
    for (qsizetype i = 0; i < order.size(); ++i, widget = widget->nextInFocusChain()) {
        while (!order.contains(widget->objectName()))
            widget = widget->nextInFocusChain();
        walked.append(widget->objectName());
    }
    EXPECT_EQ(walked, order);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// A line or width that cannot be read is refused in words, its field keeps the focus with the text
// selected, the dialog stays open and nothing is stored; so is a width that the rebuild refuses.
TEST_F(AnalysisSettingsDialogTest, ABadEntryIsRefusedInWordsAndNothingIsStored) {
    // Results must exist first: the later cases compare lines with the stored full marks of 100.
    ASSERT_TRUE(run());
    const QList<QVariantList> before = Stored();
    // With an empty snapshot the comparison after a refusal would prove little.
    ASSERT_FALSE(before.isEmpty());
    // The first four entries fail on their own text. The others are readable but do not fit: 150
    // is above the full marks of 100, 50% is below the default pass line of 60%, and 90 points can
    // be held against 60% only because full marks are known. A width of 0.01 gives 100 / 0.01 =
    // 10000 bands, over the limit of 1000.
    const struct {
        const char *field;
        const char *text;
        const char *message;
    } cases[] = {
        {"passLineEdit", "六十",
         "及格线“六十”不是百分数（如 60%，最多四位小数）或分数（如 72，不小于 0，最多六位小数）。"},
        {"excellentLineEdit", "120%", "优秀线“120%”超过 100%。"},
        {"lowLineEdit", "-5",
         "低分线“-5”不是百分数（如 60%，最多四位小数）或分数（如 72，不小于 0，最多六位小数）。"},
        {"bandWidthEdit", "0", "分数段宽度“0”应是大于 0 的分数（最多六位小数）。"},
        // Lines against the stored results' full marks and against each other.
        {"passLineEdit", "150", "及格线 150 高于满分 100 分。"},
        {"excellentLineEdit", "50%", "优秀线 50% 低于及格线 60%：应是低分线 ≤ 及格线 ≤ 优秀线。"},
        {"lowLineEdit", "70%", "低分线 70% 高于及格线 60%：应是低分线 ≤ 及格线 ≤ 优秀线。"},
        {"lowLineEdit", "90", "低分线 90 高于及格线 60%：应是低分线 ≤ 及格线 ≤ 优秀线。"},
        {"bandWidthEdit", "0.01",
         "分数段宽度 0.01 分把满分 100 分成 10000 段，最多可以分 1000 段。请加大分数段宽度。"},
    };
    for (const auto &c : cases) {
        dialogs.clear();
        // A fresh dialog with default settings per case leaves exactly one wrong entry, so the
        // message can be attributed to it.
        AnalysisSettingsDialog dialog(program.database, dialogs, AnalysisSettings());
        dialog.show();
        QLineEdit *field = Field(dialog, c.field);
        field->setText(QString::fromUtf8(c.text));
        // The focus is put on the pass line before OK, so for the other fields finding it on the
        // refused one shows that the refusal moved it there.
        Child<QLineEdit>(dialog, "passLineEdit")->setFocus();
        Child<QRadioButton>(dialog, "classByRosterButton")->setChecked(true);
        Child<QPushButton>(dialog, "okButton")->click();
        EXPECT_TRUE(dialog.isVisible()) << c.text;
        // A QDialog's result is Rejected from the start, so this shows that the dialog was not
        // accepted; that it is still open is checked by isVisible.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.text;
        ASSERT_EQ(dialogs.shown().size(), 1) << c.text;
        EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Error);
        EXPECT_EQ(dialogs.shown()[0].text, QString::fromUtf8(c.message));
        // The width 0.01 is a valid number and is turned down by the rebuild, not by the check of
        // the field, so focus and selection are not tested for it.
        if (QByteArray(c.text) != "0.01") {
            EXPECT_EQ(dialog.focusWidget(), field) << c.text;
            EXPECT_EQ(field->selectedText(), field->text()) << c.text;
        }
        EXPECT_EQ(Stored(), before) << c.text;
        EXPECT_FALSE(dialogs.busy());
    }
}

// OK stores the settings and rebuilds the analyses from the stored results: a pass line of 85 points
// leaves two passes in Class1, a group share of 33% makes groups of two of the six cards; the data
// checks follow in the run's warning box.
TEST_F(AnalysisSettingsDialogTest, OkStoresTheSettingsAndRebuildsTheClassTables) {
    ASSERT_TRUE(run());
    // Starting point with the default 60%, which is 60 points: 100, 85 and 60 pass in Class1 (3 of
    // 4), 75 in Class2 (1 of 2), together 4 of 6 = 66.67. A score equal to the line passes.
    EXPECT_EQ(Passes(), QList<QVariantList>({{"Class1", 3, 75.0}, {"Class2", 1, 50.0}, {"全体", 4, 66.67}}));
    StartedWindow started(program.folder.path(), dialogs);
    dialogs.clear();
    UseDialogFromMenu(started.window, [](AnalysisSettingsDialog &dialog) {
        // The spaces around 85 are deliberate: the stored row below holds the text without them.
        Field(dialog, "passLineEdit")->setText(QStringLiteral(" 85 "));
        Field(dialog, "bandWidthEdit")->setText(QStringLiteral("20"));
        Child<QComboBox>(dialog, "groupShareBox")->setCurrentText(QStringLiteral("33%"));
        Child<QPushButton>(dialog, "okButton")->click();
    });
    EXPECT_EQ(QueryRows(started.database, QStringLiteral("select * from FXSet")),
              QList<QVariantList>({{"85", "85%", "40%", "20", "file"}}));
    // 0.33 of six cards is 1.98, stored as a group of 2.
    EXPECT_EQ(QueryRows(started.database, QStringLiteral("select 分组比例, 分组人数 from SJFX")),
              QList<QVariantList>({{0.33, 2}}));
    // At 85 points only 100 and 85 still pass, both in Class1, so the total is 2 of 6 = 33.33.
    EXPECT_EQ(
        QueryRows(started.database, QStringLiteral("select 班级, 及格人数, 及格率 from BJTJ order by rowid")),
        QList<QVariantList>({{"Class1", 2, 50.0}, {"Class2", 0, 0.0}, {"全体", 2, 33.33}}));
    // Full marks of 100 in bands of 20 give five rows for the total.
    EXPECT_EQ(QueryRows(started.database, QStringLiteral("select count(*) from FSD where 班级 = '全体'")),
              QList<QVariantList>({{5}}));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(dialogs.shown()[0].text, QString::fromUtf8(kDuplicateCheck));
    EXPECT_FALSE(dialogs.busy());
}

// Cancel, after typing in every field, stores nothing and rebuilds nothing.
TEST_F(AnalysisSettingsDialogTest, CancelKeepsEverything) {
    ASSERT_TRUE(run());
    QString error;
    AnalysisSettings stored;
    stored.passLine = QStringLiteral("50");
    // A pass line other than the default is stored first, so the dialog has to show 50, and
    // falling back to the defaults would change the snapshot.
    ASSERT_TRUE(RebuildClassAnalysis(program.database, stored, nullptr, &error)) << error.toStdString();
    const QList<QVariantList> before = Stored();
    StartedWindow started(program.folder.path(), dialogs);
    dialogs.clear();
    UseDialogFromMenu(started.window, [](AnalysisSettingsDialog &dialog) {
        EXPECT_EQ(Field(dialog, "passLineEdit")->text(), QStringLiteral("50"));
        // These entries would pass the checks: the three lines are equal, which the order allows,
        // and a width of 1 gives 100 bands. It is Cancel that keeps them out, not a refusal.
        for (const char *name : {"passLineEdit", "excellentLineEdit", "lowLineEdit", "bandWidthEdit"})
            Field(dialog, name)->setText(QStringLiteral("1"));
        Child<QRadioButton>(dialog, "classByRosterButton")->setChecked(true);
        Child<QComboBox>(dialog, "groupShareBox")->setCurrentText(QStringLiteral("25%"));
        Child<QPushButton>(dialog, "cancelButton")->click();
    });
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(' ').toStdString();
}

// Before any run there is nothing to rebuild: the settings are kept, the user is told they apply from
// the next run, and that run uses them.
TEST_F(AnalysisSettingsDialogTest, BeforeAnyRunTheSettingsAreKeptForTheNextRun) {
    StartedWindow started(program.folder.path(), dialogs);
    dialogs.clear();
    // Without results there are no full marks: lines of one kind are still held to their order, a line
    // in points to nothing else.
    UseDialogFromMenu(started.window, [](AnalysisSettingsDialog &dialog) {
        // The first OK is refused because 70% is above the pass line of 60%, and the dialog stays
        // open, so the same one can be corrected and confirmed. The pass line of 100 points is
        // then accepted beside an excellent line of 85%: without full marks, points and
        // percentages cannot be compared.
        Field(dialog, "lowLineEdit")->setText(QStringLiteral("70%"));
        Child<QPushButton>(dialog, "okButton")->click();
        Field(dialog, "lowLineEdit")->setText(QStringLiteral("40%"));
        Field(dialog, "passLineEdit")->setText(QStringLiteral("100"));
        Child<QPushButton>(dialog, "okButton")->click();
    });
    EXPECT_EQ(dialogs.texts(),
              QStringList({QStringLiteral("低分线 70% 高于及格线 60%：应是低分线 ≤ 及格线 ≤ 优秀线。"),
                           QStringLiteral("分析设置已保存。数据库中还没有可以重新分析的统计结果，"
                                          "这些设置从下次统计起使用。")}));
    EXPECT_EQ(QueryRows(started.database, QStringLiteral("select * from FXSet")),
              QList<QVariantList>({{"100", "85%", "40%", "10", "file"}}));
    // The window's connection is closed before the run writes to the same database through the
    // fixture's connection.
    started.database.disconnect();
    ASSERT_TRUE(run());
    // With the stored line of 100 points just the one full-mark card passes: 1 of 4 in Class1 and
    // 1 of 6 overall, 16.67.
    EXPECT_EQ(Passes(), QList<QVariantList>({{"Class1", 1, 25.0}, {"Class2", 0, 0.0}, {"全体", 1, 16.67}}));
}

// The menu "分析" sits between "导入姓名库" and "帮助".
TEST_F(AnalysisSettingsDialogTest, TheAnalysisMenuFollowsTheRosterImport) {
    StartedWindow started(program.folder.path(), dialogs);
    QStringList titles;
    for (QAction *action : started.window.menuBar()->actions())
        titles.append(action->text());
    // The whole list is compared, so adding, renaming or moving a top-level menu needs a change
    // here too.
    EXPECT_EQ(titles, QStringList({QStringLiteral("文件(&F)"), QStringLiteral("大题设置(&S)"),
                                   QStringLiteral("导入姓名库(&I)"), QStringLiteral("分析(&N)"),
                                   QStringLiteral("帮助(&H)")}));
    const auto *menu = started.window.findChild<QMenu *>(QStringLiteral("analysisMenu"));
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction *action : menu->actions())
        items.append(action->text());
    EXPECT_EQ(items, QStringList({QStringLiteral("分析设置…(&A)"), QStringLiteral("预览成绩单…(&L)")}));
}
