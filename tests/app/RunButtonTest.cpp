/*
 * Clicks the run button of a real main window and checks both what the user is told and what
 * reaches the database. Each test sets the window's fields through the helpers, calls Run, then
 * reads the recorded dialogs and queries the tables. The fixture owns window, database and
 * dialogs, so within a test one Run starts from what the last one left; dialogs.clear() separates
 * the messages of two runs.
 */
#include "app/widgets/MainWindow.h"

#include "app/ProgramStart.h"
#include "store/sqlite/Catalog.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

// The window on a folder with the five-question key and one card file, started as the program does.
class RunButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write(QStringLiteral("Exam.DA"), FiveQuestionKey());
        folder.write(QStringLiteral("a.Txt"), "A123456789----CAH.G\r\nB123456790----ACHDW\r\n");
        database = std::make_unique<ProgramDatabase>(folder.path());
        window = std::make_unique<MainWindow>(*database, dialogs);
        StartProgramDatabase(*database, dialogs);
        window->show();
    }

    // findChild matches type and object name and gives null when nothing fits. The helpers below
    // use the result unchecked, so a widget renamed in the window has to be renamed here too.
    template <typename T> T *Child(const char *name) { return window->findChild<T *>(QLatin1String(name)); }
    void ChooseKey() { Child<QComboBox>("keyFileBox")->setCurrentIndex(0); }
    void TickCards() { Child<QListWidget>("cardFileList")->item(0)->setCheckState(Qt::Checked); }
    void Run() { Child<QPushButton>("runButton")->click(); }
    QList<QVariantList> Setting() {
        return QueryRows(*database, QStringLiteral("select ModeIndex, Ws from KHSet"));
    }

    RecordingDialogs dialogs;
    ProgramFolder folder;
    // Members are destroyed in reverse order: the window goes before the database it refers to,
    // and the database before the folder it lies in.
    std::unique_ptr<ProgramDatabase> database;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(RunButtonTest, MissingChoicesAreNamedKeyFileFirst) {
    Run();
    EXPECT_EQ(dialogs.texts(), QStringList({QStringLiteral("请选择答案文件!")}));
    EXPECT_EQ(dialogs.shown().first().caption, QStringLiteral("提示信息"));

    dialogs.clear();
    ChooseKey();
    Child<QLineEdit>("examNumberWidthEdit")->setText(QStringLiteral("7"));
    Run();
    EXPECT_EQ(dialogs.texts(), QStringList({QStringLiteral("请选择读卡文件!")}));
    // The typed 7 is not stored, because the run stops at the missing card file: the setting is
    // still mode 0 with width 9.
    EXPECT_EQ(Setting(), QList<QVariantList>({{0, 9}}));
    EXPECT_FALSE(TableExists(database->connection(), QStringLiteral("CJK")));
}

TEST_F(RunButtonTest, ACompleteRunStoresTheSettingAndSaysSoOnce) {
    ChooseKey();
    TickCards();
    Child<QComboBox>("examNumberSideBox")->setCurrentIndex(1);
    Child<QLineEdit>("examNumberWidthEdit")->setText(QStringLiteral("6"));

    // Look at the window while the run pumps its events.
    bool commandsDisabledDuringRun = false;
    // A zero timer fires only when events are processed. click() returns after the run, so the
    // flag can become true before the checks only if the run itself processes events while the
    // button is disabled.
    QTimer::singleShot(0, window.get(),
                       [&] { commandsDisabledDuringRun = !Child<QPushButton>("runButton")->isEnabled(); });
    Run();

    EXPECT_EQ(dialogs.texts(), QStringList({QStringLiteral("统计完毕!")}));
    EXPECT_TRUE(commandsDisabledDuringRun);
    EXPECT_TRUE(Child<QPushButton>("runButton")->isEnabled());
    EXPECT_EQ(dialogs.busyChanges(), QList<bool>({true, false}));
    EXPECT_EQ(window->statusText(), QString());
    EXPECT_EQ(Setting(), QList<QVariantList>({{1, 6}}));
    // With 6 characters from the right, 123456789 becomes 456789. The last row is the average, (6
    // + 4) / 2 = 5, with no exam number and rank 0.
    EXPECT_EQ(QueryRows(*database, QStringLiteral("select 考号, 成绩, 名次 from CJK order by ID")),
              QList<QVariantList>({{"456789", 6.0, 1}, {"456790", 4.0, 2}, {QVariant(), 5.0, 0}}));
    EXPECT_EQ(QueryRows(*database, QStringLiteral("select count(*) from ZdlTmp")),
              QList<QVariantList>({{5}}));

    // The next start shows what was stored.
    window.reset();
    // The window was released first because it refers to the database. The folder object stays, so
    // SetUp writes the same two input files again and opens the database with the stored results.
    database.reset();
    SetUp();
    EXPECT_EQ(Child<QComboBox>("examNumberSideBox")->currentText(), QStringLiteral("右取"));
    EXPECT_EQ(Child<QLineEdit>("examNumberWidthEdit")->text(), QStringLiteral("6"));
}

TEST_F(RunButtonTest, TheWidthIsTrimmedOnceAndABadOneChangesNothing) {
    ChooseKey();
    TickCards();
    Child<QLineEdit>("examNumberWidthEdit")->setText(QStringLiteral("8 "));
    Run();
    EXPECT_EQ(dialogs.texts(), QStringList({QStringLiteral("统计完毕!")}));
    EXPECT_EQ(Setting(), QList<QVariantList>({{0, 8}}));
    const QList<QVariantList> scores = QueryRows(*database, QStringLiteral("select * from CJK"));
    // Width 8 from the left cuts 123456789 to 12345678.
    EXPECT_EQ(scores.first().at(2), QVariant(QStringLiteral("12345678")));

    const struct {
        QString width;
        QString message;
    } refused[] = {
        {QString(), QStringLiteral("考号位数“”不是整数，请填考号的位数，如 9。")},
        {QStringLiteral("99999999999"),
         QStringLiteral("考号位数“99999999999”不是整数，请填考号的位数，如 9。")},
        {QStringLiteral("0"), QStringLiteral("考号位数 0 太小：至少是 1，否则每张答题卡的考号都是空的。")},
        {QStringLiteral("-1"), QStringLiteral("考号位数 -1 太小：至少是 1，否则每张答题卡的考号都是空的。")},
    };
    // The empty text and 99999999999, which is beyond a 32-bit int, are both refused as no
    // integer; 0 and -1 are read as numbers and refused as too small.
    for (const auto &[width, message] : refused) {
        dialogs.clear();
        Child<QLineEdit>("examNumberWidthEdit")->setText(width);
        Run();
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown().first().icon, MessageIcon::Error);
        EXPECT_EQ(dialogs.shown().first().text, message);
        EXPECT_EQ(Setting(), QList<QVariantList>({{0, 8}}));
        EXPECT_EQ(QueryRows(*database, QStringLiteral("select * from CJK")), scores);
        EXPECT_TRUE(dialogs.busyChanges().isEmpty() || dialogs.busyChanges().last() == false);
    }
}

TEST_F(RunButtonTest, AFailedRunSaysWhatFailedAndRestoresTheWindow) {
    ChooseKey();
    TickCards();
    // The key is damaged after it was chosen, so the failure arises in the run itself and not in
    // the choice.
    folder.write(QStringLiteral("Exam.DA"), "too short\r\n");
    Run();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().icon, MessageIcon::Error);
    EXPECT_TRUE(dialogs.shown().first().text.contains(folder.file(QStringLiteral("Exam.DA"))));
    EXPECT_FALSE(dialogs.busy());
    EXPECT_EQ(window->statusText(), QString());
    EXPECT_TRUE(Child<QPushButton>("runButton")->isEnabled());
    EXPECT_FALSE(TableExists(database->connection(), QStringLiteral("CJK")));
}

TEST_F(RunButtonTest, AFailedRunKeepsTheStoredSetting) {
    // A card long enough for an exam number of 19 characters, one more than the score table holds.
    folder.write(QStringLiteral("a.Txt"), "A123456789----CAH.GABCDE\r\nB123456790----ACHDW\r\n");
    ChooseKey();
    TickCards();
    Child<QComboBox>("examNumberSideBox")->setCurrentIndex(1);
    Child<QLineEdit>("examNumberWidthEdit")->setText(QStringLiteral("6"));
    Run();
    ASSERT_EQ(dialogs.texts(), QStringList({QStringLiteral("统计完毕!")}));
    ASSERT_EQ(Setting(), QList<QVariantList>({{1, 6}}));
    const QList<QVariantList> scores = QueryRows(*database, QStringLiteral("select * from CJK order by ID"));

    dialogs.clear();
    Child<QComboBox>("examNumberSideBox")->setCurrentIndex(0);
    // The 19 characters after the paper letter are 9 digits, 4 dashes, the answers CAH.G and one
    // A. The card SetUp writes has only 18 after that letter and could not exceed the limit.
    Child<QLineEdit>("examNumberWidthEdit")->setText(QStringLiteral("19"));
    Run();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().icon, MessageIcon::Error);
    EXPECT_EQ(
        dialogs.shown().first().text,
        QStringLiteral("读卡文件 %1 第 1 行：考号“123456789----CAH.GA”超过 18 个字符，请检查考号提取设置。")
            .arg(folder.file(QStringLiteral("a.Txt"))));
    EXPECT_EQ(Setting(), QList<QVariantList>({{1, 6}}));
    EXPECT_EQ(QueryRows(*database, QStringLiteral("select * from CJK order by ID")), scores);
}
