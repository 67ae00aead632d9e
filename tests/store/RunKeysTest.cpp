#include "store/RunKeys.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

// Found by the comparisons of PaperKey, which look for it beside KeyEntry.
static bool operator==(const KeyEntry &a, const KeyEntry &b) {
    return a.number == b.number && a.answer == b.answer && a.score == b.score && a.kind == b.kind &&
           a.partialScore == b.partialScore;
}

// Whatever bytes and scores a key file holds come back exactly: a slip's marks must add up to the stored
// totals, to the last bit.
TEST(RunKeys, EveryByteAndScoreComesBackAsStored) {
    RecordingDialogs dialogs;
    StartedProgram program(dialogs);
    AnswerKeys keys;
    keys.paperA = {{1, 'B', 0.1, 'S', 0},
                   {2, '_', 1.0 / 3, 'M', 0.30000000000000004},
                   {3, '.', 2, 'S', 0},
                   {4, '\xB0', 1e-7, '\xA1', -2.5},
                   {5, '>', 6, 'X', 3}};
    keys.paperB = {{1, 'C', 2, 'S', 0},
                   {2, 'H', 4, 'M', 2},
                   {3, 'A', 2, 'S', 0},
                   {4, 'D', 2, 'S', 0},
                   {5, 'W', 4, 'M', 2}};
    QString error;
    ASSERT_TRUE(SaveRunKeys(program.database, keys, &error)) << error.toStdString();

    AnswerKeys read;
    bool present = false;
    ASSERT_TRUE(LoadRunKeys(program.database, &read, &present, &error)) << error.toStdString();
    EXPECT_TRUE(present);
    EXPECT_EQ(read.paperA, keys.paperA);
    EXPECT_EQ(read.paperB, keys.paperB);

    // A second save replaces the first.
    keys.paperA.resize(2);
    keys.paperB.clear();
    ASSERT_TRUE(SaveRunKeys(program.database, keys, &error)) << error.toStdString();
    ASSERT_TRUE(LoadRunKeys(program.database, &read, &present, &error)) << error.toStdString();
    EXPECT_EQ(read.paperA, keys.paperA);
    EXPECT_TRUE(read.paperB.empty());
}

TEST(RunKeys, ADatabaseWithoutTheTableHasNoKeyAndKeepsWhatWasThere) {
    RecordingDialogs dialogs;
    StartedProgram program(dialogs);
    AnswerKeys keys;
    keys.paperA = {{1, 'B', 2, 'S', 0}};
    bool present = true;
    QString error;
    ASSERT_TRUE(LoadRunKeys(program.database, &keys, &present, &error)) << error.toStdString();
    EXPECT_FALSE(present);
    ASSERT_EQ(keys.paperA.size(), 1u);
    EXPECT_EQ(keys.paperA[0].answer, 'B');
}

TEST(RunKeys, ARowNoKeyFileCanHaveIsRefusedAsDamage) {
    RecordingDialogs dialogs;
    StartedProgram program(dialogs);
    QString error;
    ASSERT_TRUE(SaveRunKeys(program.database, AnswerKeys{{{1, 'B', 2, 'S', 0}}, {}}, &error));
    // No key file loads a paper C: its row is as foreign as one of paper E.
    for (const char *paperType : {"E", "C"}) {
        Exec(program.database, QStringLiteral("delete from BZDA where 试卷类型 <> 'A'"));
        Exec(program.database,
             QStringLiteral("insert into BZDA values ('%1', 1, 'A', 1, 'S', 0)").arg(paperType));
        AnswerKeys keys;
        bool present = false;
        EXPECT_FALSE(LoadRunKeys(program.database, &keys, &present, &error));
        EXPECT_EQ(error, QStringLiteral("数据库中的标准答案表 BZDA 有无法识别的行（试卷类型“%1”，题号 1），"
                                        "可能已损坏。请重新统计。")
                             .arg(paperType));
        EXPECT_TRUE(keys.paperA.empty());
    }
}
