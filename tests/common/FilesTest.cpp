#include "common/Files.h"

#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <QDir>

TEST(Files, WildcardMatchIgnoresCaseAndKnowsStarAndQuestionMark) {
    struct Case {
        const char *name;
        const char *mask;
        bool matches;
    };
    const Case cases[] = {
        {"a.Txt", "*.Txt", true},
        {"A.TXT", "*.Txt", true},
        {"key.da", "*.DA", true},
        {"notes.doc", "*.Txt", false},
        {"a.Txt.bak", "*.Txt", false},
        {".Txt", "*.Txt", true},
        {"ab.Txt", "?.Txt", false},
        {"b.Txt", "?.Txt", true},
        {"考试.txt", "*.TXT", true},
        {"x", "*", true},
        {"", "*", true},
        {"a.b.Txt", "*.*.txt", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WildcardMatch(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.matches)
            << c.name << " ~ " << c.mask;
}

TEST(Files, ListFilesTakesHiddenFilesAndMatchingFoldersInEnumerationOrder) {
    ProgramFolder folder;
    folder.write(QStringLiteral("b.Txt"), "1");
    folder.write(QStringLiteral("a.TXT"), "2");
    folder.write(QStringLiteral(".hidden.txt"), "3");
    folder.write(QStringLiteral("notes.doc"), "4");
    folder.makeFolder(QStringLiteral("old.Txt"));
    folder.makeFolder(QStringLiteral("other"));

    // The file system's own order, unsorted, is what the lists show.
    QStringList expected =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    expected.removeIf(
        [](const QString &name) { return !name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive); });

    const QStringList listed = ListFiles(folder.path(), QStringLiteral("*.Txt"));
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(listed.size(), 4);
    EXPECT_TRUE(listed.contains(QStringLiteral(".hidden.txt")));
    EXPECT_TRUE(listed.contains(QStringLiteral("old.Txt")));
}

TEST(Files, ListFilesOfAMissingFolderIsEmpty) {
    EXPECT_TRUE(ListFiles(QStringLiteral("/nonexistent/quillmark"), QStringLiteral("*")).isEmpty());
}

TEST(Files, NaturalOrderReadsNumbersAsNumbersAndIgnoresCase) {
    // Each row in order: every name sorts before the next.
    const QList<QStringList> orders = {
        {"Class1.Txt", "Class2.Txt", "Class9.Txt", "Class10.Txt", "Class11.Txt", "Class100.Txt"},
        {"1班.Txt", "2班.Txt", "9班.Txt", "10班.Txt", "高一1班.Txt", "高一10班.Txt"},
        // Case is ignored between names, and decides only between names equal without it.
        {"a.txt", "B.txt", "c.txt", "CLASS1.txt", "Class1.txt", "class1.txt", "class2.TXT", "CLASS10.txt"},
        // Leading zeros: the value first, then fewer zeros.
        {"a1", "a01", "a001", "a2", "a010", "a11"},
        // A name before its own longer forms; full-width digits are digits.
        {"Exam", "Exam1", "Exam1b", "Exam2", "２班", "１０班"},
        // Numbers longer than any integer type still compare by value.
        {"x99999999999999999999", "x100000000000000000000"},
        // Chinese numerals are numbers too, with units or digit by digit.
        {"一班", "二班", "三班", "九班", "十班", "十一班", "十二班", "十九班", "二十班", "二十一班", "一百班",
         "一百零五班"},
        {"高一1班", "高一2班", "高一10班", "高二1班", "高三1班"},
        {"二〇二四届", "二〇二五届", "二〇二五届2班"},
        // Digits before numerals; numerals all where 一 stands among other characters, whatever their
        // codes, so that the order holds from name to name.
        {"2班", "3班", "10班", "两班", "二班", "三班", "十班"},
        {"A", "二", "三", "中", "乙"},
    };
    for (const QStringList &order : orders) {
        for (qsizetype i = 0; i < order.size(); ++i) {
            EXPECT_FALSE(NaturalLess(order.at(i), order.at(i))) << order.at(i).toStdString();
            for (qsizetype j = i + 1; j < order.size(); ++j) {
                EXPECT_TRUE(NaturalLess(order.at(i), order.at(j)))
                    << (order.at(i) + " < " + order.at(j)).toStdString();
                EXPECT_FALSE(NaturalLess(order.at(j), order.at(i)))
                    << (order.at(j) + " !< " + order.at(i)).toStdString();
            }
        }
    }
}

TEST(Files, ListsInNameOrder) {
    ProgramFolder folder;
    for (const char *name : {"Class10.Txt", "class2.txt", "Class1.TXT", "notes.doc", "Exam.DA"})
        folder.write(QString::fromUtf8(name), "x");
    EXPECT_EQ(ListFilesInNameOrder(folder.path(), kCardFileMask),
              QStringList({"Class1.TXT", "class2.txt", "Class10.Txt"}));
    EXPECT_EQ(ListFilesInNameOrder(folder.path(), kKeyFileMask), QStringList({"Exam.DA"}));
}
