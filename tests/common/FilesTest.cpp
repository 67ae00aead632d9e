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
