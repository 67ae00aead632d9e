/*
 * Creates the score table CJK and the item statistics table ZdlTmp in a real SQLite database and
 * checks which group names may become column names. The table tests start a program, create a
 * table and read columns, rows and types back through SQL, so they judge what the engine stored
 * and not the text of a statement. The name check needs no database: it takes the groups and the
 * question count and gives a verdict with a message.
 */
#include "store/Schema.h"

#include "store/sqlite/Catalog.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

namespace {

// Gives T1 to Tn in the order in which they close the score table; for n = 0 the loop does not run
// and the list is empty.
QStringList Questions(int n) {
    QStringList names;
    for (int q = 1; q <= n; ++q)
        names.append(QStringLiteral("T%1").arg(q));
    return names;
}

} // namespace

TEST(Schema, ScoreTableColumnsFollowTheGroupsAndTheQuestionCount) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    QString error;
    const std::vector<QuestionGroup> groups = {{QStringLiteral("选择"), 1, 30},
                                               {QStringLiteral("填空"), 31, 40}};
    ASSERT_TRUE(CreateScoreTable(program.database, groups, 40, &error)) << error.toStdString();
    // The groups stand between 成绩 and 名次 in the order given, so two groups and 40 questions make 9
    // + 40 = 49 columns.
    QStringList expected = {"ID", "试卷类型", "考号", "姓名", "成绩", "选择", "填空", "名次", "答案"};
    expected += Questions(40);
    // The lower-case name reaches the same table, because SQLite ignores ASCII case in table
    // names.
    EXPECT_EQ(QueryColumns(program.database, QStringLiteral("select * from cjk")), expected);

    // A second creation replaces the table and its rows; no groups and no questions end at 答案.
    Exec(program.database, QStringLiteral("insert into CJK (考号) values ('1')"));
    ASSERT_TRUE(CreateScoreTable(program.database, {}, 0, &error));
    EXPECT_EQ(QueryColumns(program.database, QStringLiteral("select * from CJK")),
              QStringList({"ID", "试卷类型", "考号", "姓名", "成绩", "名次", "答案"}));
    EXPECT_TRUE(QueryRows(program.database, QStringLiteral("select * from CJK")).isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(Schema, ScoreTableKeepsTheColumnTypesAndLimits) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    QString error;
    ASSERT_TRUE(CreateScoreTable(program.database, {{QStringLiteral("选择"), 1, 2}}, 2, &error));
    // Both values sit exactly on their limit: 18 characters for 考号 and 5 for a question column.
    Exec(program.database,
         QStringLiteral("insert into CJK (考号, 答案, T1) values ('123456789012345678', 'AB', 'ABCDE')"));
    // None of these columns was given a value: the numeric ones fall back to 0, while 姓名 has no
    // default and stays null.
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("select ID, 成绩, 选择, 名次, 姓名 from CJK")),
              QList<QVariantList>({{1, 0.0, 0.0, 0, QVariant()}}));
    // QVariant compares 0.0 and 0 as equal numbers, so SQLite itself is asked how each value is
    // stored.
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("select typeof(成绩), typeof(名次) from CJK")),
              QList<QVariantList>({{QStringLiteral("real"), QStringLiteral("integer")}}));

    // Each insert is one character over its limit: 19 for 考号, 6 for T1 and 7 for 试卷类型.
    QSqlQuery insert(program.database.connection());
    EXPECT_FALSE(insert.exec(QStringLiteral("insert into CJK (考号) values ('1234567890123456789')")));
    EXPECT_FALSE(insert.exec(QStringLiteral("insert into CJK (T1) values ('ABCDEF')")));
    EXPECT_FALSE(insert.exec(QStringLiteral("insert into CJK (试卷类型) values ('ABCDEFG')")));
}

TEST(Schema, ItemStatsTableAlwaysHasItsTwentyFiveColumns) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    QString error;
    ASSERT_TRUE(CreateItemStatsTable(program.database, &error));
    // This row gives the second creation something to remove; without it the empty result below
    // would prove nothing.
    Exec(program.database, QStringLiteral("insert into ZdlTmp (题号) values (1)"));
    ASSERT_TRUE(CreateItemStatsTable(program.database, &error));
    QStringList expected = {"试卷类型", "题号", "答案", "正答率", "错答人数"};
    // Ten letters with a count and a rate each, after the five fixed columns, make 5 + 10 * 2 =
    // 25.
    for (char letter = 'A'; letter <= 'J'; ++letter) {
        expected << QStringLiteral("答%1人数").arg(QLatin1Char(letter))
                 << QStringLiteral("答%1率").arg(QLatin1Char(letter));
    }
    EXPECT_EQ(QueryColumns(program.database, QStringLiteral("select * from zdltmp")), expected);
    EXPECT_TRUE(QueryRows(program.database, QStringLiteral("select * from ZdlTmp")).isEmpty());
}

TEST(Schema, GroupNamesTheScoreTableCannotTakeAreRefused) {
    struct Case {
        std::vector<QuestionGroup> groups;
        const char *message; // empty when the names are fine
    };
    // With 40 questions T1 to T40 are taken, so t40 is refused and T41 is free. Names that differ
    // only in ASCII case count as the same, and the message quotes the name as it was typed.
    const Case cases[] = {
        {{{"选择", 1, 30}, {"填空", 31, 40}}, ""},
        {{{"选择", 1, 30}, {"选择", 31, 40}}, "大题名称“选择”重复"},
        {{{"Part", 1, 30}, {"PART", 31, 40}}, "大题名称“PART”重复"},
        {{{"成绩", 1, 30}}, "大题名称“成绩”与成绩表的固定列同名"},
        {{{"t40", 1, 30}}, "大题名称“t40”与成绩表的固定列同名"},
        {{{"id", 1, 30}}, "大题名称“id”与成绩表的固定列同名"},
        {{{"T41", 1, 30}}, ""},
        {{{"平均分", 1, 30}}, "大题名称“平均分”与班级分析表的固定列同名"},
        {{{"班级", 1, 30}}, "大题名称“班级”与班级分析表的固定列同名"},
        {{{"选择", 1, 30}, {" ", 31, 40}}, "第 2 个大题没有名称"},
        {{{"a\"]b", 1, 30}}, ""},
    };
    for (const Case &c : cases) {
        QString error;
        const bool accepted = CheckGroupNames(c.groups, 40, &error);
        EXPECT_EQ(accepted, *c.message == 0) << c.message;
        if (!accepted) {
            // Only the start is compared, so a message may go on with advice after the part given
            // in the case.
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.message))) << error.toStdString();
        }
    }
}

TEST(Schema, GroupNamesAreQuotedIdentifiers) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    QString error;
    // Put into the statement without quotes, the second name would close the column list and drop
    // XMK; the first holds the quote character itself, which must be doubled to survive.
    const std::vector<QuestionGroup> groups = {{QStringLiteral("a\"]b"), 1, 1},
                                               {QStringLiteral("x) ; drop table XMK; --"), 1, 1}};
    ASSERT_TRUE(CreateScoreTable(program.database, groups, 1, &error)) << error.toStdString();
    // Read from SQLite's own table description, which gives the names as stored. The five columns
    // ID to 成绩 come first, so the groups are at 5 and 6, and the size check guards both accesses.
    const QList<QVariantList> columns =
        QueryRows(program.database, QStringLiteral("select name from pragma_table_info('CJK')"));
    ASSERT_GE(columns.size(), 7);
    EXPECT_EQ(columns.at(5).at(0).toString(), QStringLiteral("a\"]b"));
    EXPECT_EQ(columns.at(6).at(0).toString(), QStringLiteral("x) ; drop table XMK; --"));
    EXPECT_TRUE(TableExists(program.database.connection(), QStringLiteral("XMK")));
}
