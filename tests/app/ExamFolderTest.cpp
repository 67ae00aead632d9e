/*
 * Checks how an exam folder is picked at the start, tested for use, read from a drop and
 * remembered between openings. ChooseStartFolder, CheckExamFolder and ReadDroppedPaths run over
 * tables of cases against real files in ProgramFolder directories, so their results depend on what
 * the disk holds. The tests for recent folders and for saved choices write and then read back the
 * same settings, and hold a TemporarySettings for their whole body. RememberedSetting gets its
 * input as arguments and needs neither settings nor folders.
 */
#include "app/ExamFolder.h"
#include "app/FolderMemory.h"

#include "ProgramFolder.h"
#include "TemporarySettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

TEST(ExamFolder, StartsOnTheGivenThenTheProgramsThenTheLastThenTheHomeFolder) {
    ProgramFolder withCards, withNotes, withKey, withDatabase, empty, last, home;
    withCards.write(QStringLiteral("Class1.TXT"), "x");
    withNotes.write(QStringLiteral("使用说明.txt"), "x");
    withKey.write(QStringLiteral("exam.da"), "x");
    withDatabase.write(QStringLiteral("DB.mdb"), "x");
    // A path inside an existing folder that was never created. As the last folder it must be
    // passed over like an empty string, so the choice falls through to home.
    const QString gone = empty.file(QStringLiteral("gone"));
    struct Case {
        QString given, program, last;
        QString folder;
        bool chosen;
    };
    // The rows follow the order of precedence. In the first, the given folder wins although the
    // program's folder has files too. In the second and third, a key file or a database makes the
    // program's folder count, and "exam.da" shows that the extension may be in lower case. The
    // home folder is the one result with chosen false.
    const Case cases[] = {
        {withKey.path(), withCards.path(), last.path(), withKey.path(), true},
        {QString(), withKey.path(), last.path(), withKey.path(), true},
        {QString(), withDatabase.path(), last.path(), withDatabase.path(), true},
        // Installed with other programs: the program's folder holds no exam. Text files beside it, read
        // me's or card files, do not make it one.
        {QString(), empty.path(), last.path(), last.path(), true},
        {QString(), withCards.path(), last.path(), last.path(), true},
        {QString(), withNotes.path(), gone, home.path(), false},
        {QString(), empty.path(), gone, home.path(), false},
        {QString(), empty.path(), QString(), home.path(), false},
    };
    for (const Case &c : cases) {
        const StartFolder start = ChooseStartFolder(c.given, c.program, c.last, home.path());
        EXPECT_EQ(start.path, c.folder) << (c.given + " | " + c.program + " | " + c.last).toStdString();
        EXPECT_EQ(start.chosen, c.chosen) << (c.given + " | " + c.program + " | " + c.last).toStdString();
    }
}

TEST(ExamFolder, RefusesAFolderThatCannotHoldTheDatabase) {
    ProgramFolder writable, databaseIsAFolder;
    databaseIsAFolder.makeFolder(QStringLiteral("DB.mdb"));
    QString error;
    EXPECT_TRUE(CheckExamFolder(writable.path(), &error)) << error.toStdString();
    // Hidden entries are listed as well, so a probe file with a leading dot would also be noticed.
    EXPECT_EQ(QDir(writable.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList()); // the probe leaves nothing behind

    struct Case {
        QString folder;
        QString message; // what the message starts with
        QString reason;  // what it says after that
    };
    // The message names the folder by its canonical path, so the expected text is built from that.
    // The missing folder above is expected as it was passed in, because canonicalFilePath() gives
    // an empty string for a path that does not exist.
    const QString databaseFolder = QFileInfo(databaseIsAFolder.path()).canonicalFilePath();
    const Case cases[] = {
        {writable.file(QStringLiteral("nope")),
         QStringLiteral("文件夹不存在：") + writable.file(QStringLiteral("nope")), QString()},
        // Nobody can make a file in /proc, not even root, which the tests may run as.
        {QStringLiteral("/proc"),
         QStringLiteral("文件夹 /proc 不能保存成绩数据库 DB.mdb（不能在其中新建文件："), QString()},
        {databaseIsAFolder.path(),
         QStringLiteral("文件夹 %1 不能保存成绩数据库 DB.mdb（DB.mdb 不是文件）。").arg(databaseFolder),
         QString()},
    };
    for (const Case &c : cases) {
        error.clear();
        EXPECT_FALSE(CheckExamFolder(c.folder, &error)) << c.folder.toStdString();
        EXPECT_TRUE(error.startsWith(c.message)) << error.toStdString();
    }
}

TEST(ExamFolder, ADropNamesOneFolderOrExamFilesOfOneFolder) {
    ProgramFolder exam, other;
    for (const char *name : {"Class1.Txt", "Class2.TXT", "Exam.DA", "notes.doc"})
        exam.write(QString::fromLatin1(name), "x");
    other.write(QStringLiteral("Class3.Txt"), "x");
    const QString examFolder = QFileInfo(exam.path()).canonicalFilePath();
    struct Case {
        QStringList paths;
        bool accepted;
        QStringList cards;
        QString key;
    };
    // The names mix the case of their extensions, and the results keep that spelling. Class2 is
    // dropped before Class1 and must come back in that order, unsorted. A folder counts only when
    // dropped alone: two folders, or a folder with one of its own files, are refused, as are a
    // single foreign file among good ones, a missing file and an empty drop.
    const Case cases[] = {
        {{exam.path()}, true, {}, QString()},
        {{exam.file("Class2.TXT"), exam.file("Exam.DA"), exam.file("Class1.Txt")},
         true,
         {"Class2.TXT", "Class1.Txt"},
         "Exam.DA"},
        {{exam.file("Exam.DA")}, true, {}, "Exam.DA"},
        {{exam.file("Class1.Txt"), other.file("Class3.Txt")}, false, {}, QString()},
        {{exam.path(), other.path()}, false, {}, QString()},
        {{exam.path(), exam.file("Class1.Txt")}, false, {}, QString()},
        {{exam.file("Class1.Txt"), exam.file("notes.doc")}, false, {}, QString()},
        {{exam.file("missing.Txt")}, false, {}, QString()},
        {{}, false, {}, QString()},
    };
    for (const Case &c : cases) {
        DroppedExam dropped;
        // A marker that shows whether the call wrote to its output. A refused drop must leave it
        // as it is, while an accepted drop without a key must replace it with an empty name.
        dropped.keyFile = QStringLiteral("unchanged");
        const bool accepted = ReadDroppedPaths(c.paths, &dropped);
        EXPECT_EQ(accepted, c.accepted) << c.paths.join(QLatin1Char(' ')).toStdString();
        if (!accepted) {
            EXPECT_EQ(dropped.keyFile, QStringLiteral("unchanged"));
            continue;
        }
        EXPECT_EQ(dropped.folder, examFolder);
        EXPECT_EQ(dropped.cardFiles, c.cards);
        EXPECT_EQ(dropped.keyFile, c.key);
    }
}

TEST(FolderMemory, KeepsTheEightLastFoldersNewestFirst) {
    const TemporarySettings settings;
    std::array<ProgramFolder, 10> folders;
    QStringList paths;
    for (const ProgramFolder &folder : folders) {
        paths.append(QFileInfo(folder.path()).canonicalFilePath());
        AddRecentFolder(folder.path());
    }
    // Ten folders were added, indexes 0 to 9. With room for eight, 0 and 1 fall out, and reversing
    // the rest gives 9, 8, 7 down to 2. The folders were added by plain path but are expected by
    // canonical path.
    QStringList expected = paths.mid(2);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(RecentFolders(), expected);

    // Opened again, a folder moves to the head once; removed, it is gone.
    AddRecentFolder(paths.at(5) + QStringLiteral("/"));
    // The trailing slash must not make a second entry. The order is now 5, 9, 8, 7, 6, 4, 3, 2,
    // and taking out 9 below leaves seven entries: the folders dropped earlier do not return.
    expected.removeAll(paths.at(5));
    expected.prepend(paths.at(5));
    EXPECT_EQ(RecentFolders(), expected);
    RemoveRecentFolder(paths.at(9));
    expected.removeAll(paths.at(9));
    EXPECT_EQ(RecentFolders(), expected);
}

TEST(FolderMemory, TheRememberedSettingYieldsToADatabaseChangedSince) {
    const ExamNoSetting right6{ExamNumberMode::Right, QStringLiteral("6")};
    const ExamNoSetting left9{ExamNumberMode::Left, QStringLiteral("9")};
    const ExamNoSetting left7{ExamNumberMode::Left, QStringLiteral("7")};
    struct Case {
        std::optional<ExamNoSetting> shown, storedThen, storedNow;
        std::optional<ExamNoSetting> expected;
    };
    const Case cases[] = {
        {std::nullopt, left9, left9, std::nullopt},
        // Changed in the window and not run: the window's choice comes back.
        {right6, left9, left9, right6},
        // Run from the command line since: the database's.
        {right6, left9, left7, std::nullopt},
        // Either side unreadable: nothing to compare, the window's.
        {right6, std::nullopt, left7, right6},
        {right6, left9, std::nullopt, right6},
    };
    for (const Case &c : cases) {
        FolderChoices choices;
        choices.shownSetting = c.shown;
        choices.storedSetting = c.storedThen;
        const std::optional<ExamNoSetting> shown = RememberedSetting(choices, c.storedNow);
        // An assertion rather than an expectation, since the lines below read c.expected, which is
        // valid only when both sides hold a value.
        ASSERT_EQ(shown.has_value(), c.expected.has_value());
        if (shown) {
            EXPECT_EQ(shown->mode, c.expected->mode);
            EXPECT_EQ(shown->width, c.expected->width);
        }
    }
}

TEST(FolderMemory, ChoicesOfEachFolderAreKeptApart) {
    const TemporarySettings settings;
    ProgramFolder a, b;
    FolderChoices choices;
    // The names carry spaces, an ampersand, Chinese characters and, in the key, a slash. They must
    // come back character for character, and the list as two separate entries.
    choices.tickedCards = QStringList({QStringLiteral("Class1.Txt"), QStringLiteral("二班 & 三班.Txt")});
    choices.keyFile = QStringLiteral("期中/数学.DA");
    choices.shownSetting = ExamNoSetting{ExamNumberMode::Right, QStringLiteral("6")};
    SaveFolderChoices(a.path(), choices);

    const FolderChoices read = LoadFolderChoices(a.path());
    EXPECT_EQ(read.tickedCards, choices.tickedCards);
    EXPECT_EQ(read.keyFile, choices.keyFile);
    ASSERT_TRUE(read.shownSetting.has_value());
    EXPECT_EQ(read.shownSetting->mode, ExamNumberMode::Right);
    EXPECT_EQ(read.shownSetting->width, QStringLiteral("6"));
    // It was not set before saving, so it must come back as no value and not as some default
    // setting; RememberedSetting treats the two differently.
    EXPECT_FALSE(read.storedSetting.has_value());

    const FolderChoices none = LoadFolderChoices(b.path());
    EXPECT_TRUE(none.tickedCards.isEmpty());
    EXPECT_TRUE(none.keyFile.isEmpty());
    EXPECT_FALSE(none.shownSetting.has_value());
}
