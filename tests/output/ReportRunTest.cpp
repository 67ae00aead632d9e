#include "output/ReportRun.h"

#include "app/NameCopyFlow.h"
#include "app/ReportFlow.h"
#include "output/ReportTemplate.h"

#include "RecordingDialogs.h"
#include "ReportFixtures.h"

#include <gtest/gtest.h>

namespace {

const QString kSqlBox = QStringLiteral("执行下列SQL语句时出现错误：\r\n\r\n %1\r\n\r\n错误信息:\r\n\r\n %2");

struct ReportRun : ::testing::Test {
    ReportRun() {
        QString error;
        EXPECT_TRUE(ReportTemplate::loadDefault(&reportTemplate, &error));
    }

    ReportOutcome preview() {
        document = PreparedReport();
        // The last run's reports only: a database without class tables would add a message.
        return BuildLastRunReport(program.database, dialogs, reportTemplate, {}, &document, {{}, {}});
    }

    QStringList columnTitles() const { return PageTexts(document, 0).mid(5, 10); }

    RecordingDialogs dialogs;
    ResultsProgram program{dialogs};
    ReportTemplate reportTemplate;
    PreparedReport document;
};

} // namespace

// Every preview starts from the template as the program carries it, whatever an earlier preview (of this
// folder or another) bound: its score table is headed by today's groups only, exactly as a first preview
// (and the command line, which loads the template afresh) heads it.
TEST_F(ReportRun, EachPreviewIsHeadedByTodaysGroupsOnly) {
    const QStringList five = {QStringLiteral("选择"), QStringLiteral("填空"), QStringLiteral("解答"),
                              QStringLiteral("附加"), QStringLiteral("作文")};
    program.createScores(five);
    program.addScore(QStringLiteral("K01"), QStringLiteral("张三"), 90, {10, 20, 30, 40, 0}, 1);
    program.createItemStats();
    program.addQuestion(1, QStringLiteral("A"), 50, 1);
    const auto templateTitles = [](int from) {
        QStringList titles;
        for (int k = from; k <= 10; ++k)
            titles.append(QStringLiteral("大题%1").arg(k));
        return titles;
    };
    const struct {
        QStringList groups;
        QStringList titles;
        QStringList values; // under the ten group titles
    } previews[] = {
        {five, five + templateTitles(6), {"10", "20", "30", "40", "0", "", "", "", "", ""}},
        {{QStringLiteral("作文"), QStringLiteral("选择")},
         QStringList({QStringLiteral("作文"), QStringLiteral("选择")}) + templateTitles(3),
         {"0", "10", "", "", "", "", "", "", "", ""}},
        {{}, templateTitles(1), {"", "", "", "", "", "", "", "", "", ""}},
    };
    for (const auto &c : previews) {
        SCOPED_TRACE(c.groups.join(QLatin1Char(',')).toStdString());
        program.setGroups(c.groups);
        ASSERT_EQ(preview(), ReportOutcome::Built);
        EXPECT_EQ(columnTitles(), c.titles);
        EXPECT_EQ(PageTexts(document, 0).mid(15 + 4, 10), c.values);

        // The same pages as a template loaded afresh gives.
        ReportTemplate fresh;
        QString error;
        ASSERT_TRUE(ReportTemplate::loadDefault(&fresh, &error));
        PreparedReport freshDocument;
        ASSERT_EQ(BuildLastRunReport(program.database, dialogs, fresh, {}, &freshDocument, {{}, {}}),
                  ReportOutcome::Built);
        EXPECT_EQ(PageTexts(document, 0), PageTexts(freshDocument, 0));
    }
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// A group's name is data: quotes, brackets and what looks like a field print as they stand, over the
// group's own scores.
TEST_F(ReportRun, GroupNamesPrintAsTheyStandOverTheirScores) {
    const QStringList names = {QStringLiteral("选\"择"), QStringLiteral("\""),
                               QStringLiteral("a\"]b"),  QStringLiteral("[x.\"考号\"]"),
                               QStringLiteral("]\"\"["), QStringLiteral("[RMDBDataSet1.\"考号\"]").left(10)};
    program.createScores(names);
    program.addScore(QStringLiteral("K01"), QStringLiteral("张三"), 21, {1, 2, 3, 4, 5, 6}, 1);
    program.createItemStats();
    program.setGroups(names);
    ASSERT_EQ(preview(), ReportOutcome::Built);
    EXPECT_EQ(columnTitles().mid(0, 6), names);
    EXPECT_EQ(PageTexts(document, 0).mid(15 + 4, 6), QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ReportRun, OnlyTheFirstTenGroupsGetColumns) {
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.append(QStringLiteral("组%1").arg(i));
    program.createScores(twelve);
    program.addScore(QStringLiteral("K01"), QStringLiteral("张三"), 90,
                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 1);
    program.createItemStats();
    program.setGroups(twelve);
    ASSERT_EQ(preview(), ReportOutcome::Built);
    EXPECT_EQ(columnTitles(), twelve.mid(0, 10));
    EXPECT_EQ(PageTexts(document, 0).mid(15 + 4, 10),
              QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(ReportRun, AColumnTheRunDidNotMakeOrLeftEmptyIsNamedAndNothingIsBuilt) {
    program.createScores({QStringLiteral("组1")});
    program.addScore(QStringLiteral("K01"), QStringLiteral("张三"), 90, {7}, 1);
    program.createItemStats();

    // A group added after the run has no column to print.
    program.setGroups({QStringLiteral("组1"), QStringLiteral("新组")});
    EXPECT_EQ(preview(), ReportOutcome::Failed);
    EXPECT_TRUE(document.pages.empty());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().icon, MessageIcon::Error);
    EXPECT_TRUE(dialogs.shown().first().text.contains(QStringLiteral("没有“新组”列")))
        << dialogs.texts().first().toStdString();

    // A damaged score table: a total, rank or group score the run would never leave empty, named with
    // the number of its empty rows.
    program.setGroups({QStringLiteral("组1")});
    program.addScore(QStringLiteral("K02"), QStringLiteral("李四"), 80, {6}, 2);
    program.addScore(QStringLiteral("K03"), QStringLiteral("王五"), 70, {5}, 3);
    const struct {
        const char *damage;
        const char *told;
    } damaged[] = {
        {"UPDATE CJK SET 成绩 = NULL WHERE 考号 = 'K02'", "有 1 行的“成绩”为空"},
        {"UPDATE CJK SET 名次 = NULL WHERE 考号 <> 'K01'", "有 2 行的“名次”为空"},
        {"UPDATE CJK SET 组1 = NULL", "有 3 行的“组1”为空"},
    };
    for (const auto &c : damaged) {
        SCOPED_TRACE(c.damage);
        dialogs.clear();
        Exec(program.database, QStringLiteral("UPDATE CJK SET 成绩 = 1, 名次 = 1, 组1 = 1"));
        Exec(program.database, QString::fromUtf8(c.damage));
        EXPECT_EQ(preview(), ReportOutcome::Failed);
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown().first().icon, MessageIcon::Error);
        EXPECT_TRUE(dialogs.shown().first().text.contains(QString::fromUtf8(c.told)))
            << dialogs.texts().first().toStdString();
    }
}

TEST_F(ReportRun, RosterNamesReplaceScoreNamesButNotTheAverageRow) {
    program.createScores({});
    program.addScore(QStringLiteral("K02"), QString(), 70, {}, 2);
    program.addScore(QString(), QStringLiteral("平均分"), 80, {}, 0);
    program.addScore(QStringLiteral("K01"), QStringLiteral("旧名"), 90, {}, 1);
    program.createItemStats();
    Exec(program.database,
         QStringLiteral("INSERT INTO XMK (考号, 姓名) VALUES ('K01', '王五'), ('K02', '赵六')"));
    ASSERT_EQ(preview(), ReportOutcome::Built);
    // The average row's empty exam number sorts first; its rank prints blank.
    EXPECT_EQ(PageTexts(document, 0).mid(15, 4),
              QStringList({QString(), QStringLiteral("平均分"), QStringLiteral("80"), QString()}));
    EXPECT_EQ(PageTexts(document, 0).mid(29, 4), QStringList({QStringLiteral("K01"), QStringLiteral("王五"),
                                                              QStringLiteral("90"), QStringLiteral("1")}));
    EXPECT_EQ(PageTexts(document, 0).mid(43, 4), QStringList({QStringLiteral("K02"), QStringLiteral("赵六"),
                                                              QStringLiteral("70"), QStringLiteral("2")}));
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("SELECT 姓名 FROM CJK WHERE 考号 = 'K02'")),
              QList<QVariantList>({{QStringLiteral("赵六")}}));
}

// The warning that no exam number of the roster matches comes only when there is a roster and none of the
// cards finds a name in it; a card the roster does not hold has no name, and without a roster the names
// stay as they are.
TEST_F(ReportRun, ARosterThatMatchesNoCardIsToldWithTheCounts) {
    program.createScores({});
    program.addScore(QStringLiteral("K01"), QStringLiteral("旧名"), 90, {}, 1);
    program.addScore(QStringLiteral("K02"), QString(), 70, {}, 2);
    program.addScore(QString(), QStringLiteral("平均分"), 80, {}, 0);
    program.createItemStats();
    struct Case {
        const char *roster; // the rows inserted into XMK, or empty
        bool warned;
        const char *k01Name; // null: no name
    };
    const Case cases[] = {
        {"", false, "旧名"},
        {"('X01', '甲'), ('X02', '乙'), ('X03', '丙')", true, nullptr},
        {"('X01', '甲'), ('K01', '王五')", false, "王五"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.roster);
        Exec(program.database, QStringLiteral("DELETE FROM XMK"));
        if (*c.roster)
            Exec(program.database,
                 QStringLiteral("INSERT INTO XMK (考号, 姓名) VALUES ") + QString::fromUtf8(c.roster));
        dialogs.clear();
        ASSERT_EQ(preview(), ReportOutcome::Built);
        if (c.warned) {
            ASSERT_EQ(dialogs.shown().size(), 1);
            EXPECT_TRUE(
                dialogs.shown().first().text.contains(QStringLiteral("2 张答题卡中有 0 张找到了姓名")))
                << dialogs.texts().first().toStdString();
        } else {
            EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join('\n').toStdString();
        }
        EXPECT_EQ(QueryRows(program.database, QStringLiteral("SELECT 姓名 FROM CJK WHERE 考号 = 'K01'")),
                  QList<QVariantList>({{c.k01Name ? QVariant(QString::fromUtf8(c.k01Name)) : QVariant()}}));
    }
}

TEST_F(ReportRun, NoScoreTableSaysToRunFirstAndBuildsNoDocument) {
    EXPECT_EQ(preview(), ReportOutcome::Failed);
    EXPECT_TRUE(document.pages.empty());
    EXPECT_EQ(dialogs.texts(), QStringList({kNoResultsYet}));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().at(0).caption, kErrorCaption);
}

TEST_F(ReportRun, AnEmptyScoreTableEndsSilently) {
    program.createScores({});
    EXPECT_EQ(preview(), ReportOutcome::Empty);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(ReportRun, NoItemStatsTableShowsItsSqlBoxesAndBuildsNothing) {
    program.createScores({});
    program.addScore(QStringLiteral("K01"), QStringLiteral("张三"), 90, {}, 1);
    EXPECT_EQ(preview(), ReportOutcome::Failed);
    EXPECT_TRUE(document.pages.empty());
    ASSERT_EQ(dialogs.shown().size(), 3);
    EXPECT_EQ(dialogs.texts().mid(0, 2),
              QStringList({kSqlBox.arg(QStringLiteral("Select * from zdltmp order by 题号"),
                                       QStringLiteral("no such table: zdltmp")),
                           kSqlBox.arg(QStringLiteral("Select 题号, 错答人数 from zdltmp order by 题号"),
                                       QStringLiteral("no such table: zdltmp"))}));
    EXPECT_EQ(dialogs.shown().at(2).icon, MessageIcon::Error);
    EXPECT_TRUE(dialogs.shown().at(2).text.contains(QStringLiteral("RMDBDataSet2")));
}
