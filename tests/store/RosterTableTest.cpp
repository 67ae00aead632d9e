#include "store/RosterTable.h"

#include "store/RunInfo.h"
#include "store/sqlite/SqliteHandle.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSqlQuery>

namespace {

// Four cards and the average row, which has no exam number; K04's name is empty, not missing.
struct RosterTableTest : ::testing::Test {
    void SetUp() override { writeCards(); }

    void writeCards() {
        Exec(program.database, QStringLiteral("DROP TABLE IF EXISTS CJK"));
        Exec(program.database,
             QStringLiteral("CREATE TABLE CJK (ID INTEGER PRIMARY KEY AUTOINCREMENT, 考号 TEXT, "
                            "姓名 TEXT, 成绩 REAL)"));
        Exec(program.database,
             QStringLiteral("INSERT INTO CJK (考号, 姓名, 成绩) VALUES ('K01', '旧甲', 90), "
                            "('K02', NULL, 80), ('K03', '旧丙', 70), (NULL, '平均分', 72.5), "
                            "('K04', '', 40)"));
    }
    void setRoster(const QString &values) {
        Exec(program.database, QStringLiteral("DELETE FROM XMK"));
        if (!values.isEmpty())
            Exec(program.database, QStringLiteral("INSERT INTO XMK (考号, 姓名) VALUES ") + values);
    }
    QList<QVariantList> names() {
        return QueryRows(program.database, QStringLiteral("SELECT 考号, 姓名 FROM CJK ORDER BY ID"));
    }
    QByteArray databaseBytes() const { return FileBytes(program.database.databasePath()); }

    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
};

QList<QVariantList> Cards(const QVariant &k01, const QVariant &k02, const QVariant &k03,
                          const QVariant &k04) {
    return {{QStringLiteral("K01"), k01},
            {QStringLiteral("K02"), k02},
            {QStringLiteral("K03"), k03},
            {QVariant(), QStringLiteral("平均分")},
            {QStringLiteral("K04"), k04}};
}

} // namespace

// Every card gets the name of the first roster entry of its exam number, and no name where the roster has
// none (a roster replaced since); the average row keeps its own. Without a roster nothing is read.
TEST_F(RosterTableTest, EveryCardGetsTheCurrentRostersNameOrNone) {
    const QVariant none;
    struct Case {
        const char *roster;
        QList<QVariantList> cards;
        qint64 counted;
        qint64 named;
        qint64 renamed;
    };
    const Case cases[] = {
        {"('K01', '甲'), ('K02', '乙')", Cards("甲", "乙", none, none), 4, 2, 4},
        // Named twice: the first entry counts.
        {"('K03', '丙'), ('K03', '丁'), ('K09', '戊')", Cards(none, none, "丙", none), 4, 1, 3},
        // A roster entry without a name gives none; an empty name is a name.
        {"('K01', NULL), ('K04', '')", Cards(none, none, none, ""), 4, 2, 2},
        {"", Cards("旧甲", none, "旧丙", ""), 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.roster);
        writeCards();
        setRoster(QString::fromUtf8(c.roster));
        NameMatch match;
        QString error;
        ASSERT_TRUE(CopyRosterNames(program.database, &match, &error)) << error.toStdString();
        EXPECT_EQ(names(), c.cards);
        EXPECT_EQ(match.cards, c.counted);
        EXPECT_EQ(match.named, c.named);
        EXPECT_EQ(match.renamed, c.renamed);
    }
}

// Names that are the roster's already are only read: the file stays as it was, another program may hold
// the write lock meanwhile, and a database that can only be read serves. A name that must change is
// written, and where the database cannot be written the reason says so in words.
TEST_F(RosterTableTest, NamesThatAreTheRostersAlreadyAreNotWritten) {
    setRoster(QStringLiteral("('K01', '甲'), ('K02', '乙'), ('K03', '丙'), ('K04', '丁')"));
    NameMatch match;
    QString error;
    ASSERT_TRUE(CopyRosterNames(program.database, &match, &error)) << error.toStdString();
    ASSERT_EQ(match.renamed, 4);
    const QByteArray copied = databaseBytes();

    ProgramDatabase other(program.folder.path());
    ASSERT_TRUE(other.connect(&error)) << error.toStdString();
    Exec(other, QStringLiteral("BEGIN IMMEDIATE"));
    program.database.sql().setBusyTimeout(100);
    EXPECT_TRUE(CopyRosterNames(program.database, &match, &error)) << error.toStdString();
    EXPECT_EQ(match.renamed, 0);
    EXPECT_EQ(match.named, 4);
    Exec(other, QStringLiteral("ROLLBACK"));
    EXPECT_EQ(databaseBytes(), copied);

    program.database.disconnect();
    program.database.connection().setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    ASSERT_TRUE(program.database.connect(&error)) << error.toStdString();
    ASSERT_FALSE(QSqlQuery(program.database.connection()).exec(QStringLiteral("CREATE TABLE probe (a)")));
    EXPECT_TRUE(CopyRosterNames(program.database, &match, &error)) << error.toStdString();
    EXPECT_EQ(match.renamed, 0);

    // Imported again with one name changed.
    Exec(other, QStringLiteral("DELETE FROM XMK"));
    Exec(other,
         QStringLiteral("INSERT INTO XMK (考号, 姓名) VALUES ('K01', '甲'), ('K02', '乙二'), ('K03', '丙'), "
                        "('K04', '丁')"));
    const QByteArray renamed = databaseBytes();
    error.clear();
    EXPECT_FALSE(CopyRosterNames(program.database, &match, &error));
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("成绩表中有 1 张答题卡的姓名与姓名库不一致，需要写入数据库，但数据库 ")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("是只读的"))) << error.toStdString();
    EXPECT_EQ(databaseBytes(), renamed);
}

// What the names were copied from is noted with them: a new run's score table, however alike to the one
// before, is compared again and gets its names, and so does a new roster.
TEST_F(RosterTableTest, ANewRunOrANewRosterIsNamedAgain) {
    setRoster(QStringLiteral("('K01', '甲'), ('K02', '乙'), ('K03', '丙'), ('K04', '丁')"));
    QString error;
    NameMatch match;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        writeCards();
        ASSERT_TRUE(SaveRunTime(program.database, QDateTime::currentDateTime(), &error))
            << error.toStdString();
        ASSERT_TRUE(CopyRosterNames(program.database, &match, &error)) << error.toStdString();
        EXPECT_EQ(names(), Cards("甲", "乙", "丙", "丁"));
        EXPECT_EQ(match.renamed, 4);
        ASSERT_TRUE(CopyRosterNames(program.database, &match, &error)) << error.toStdString();
        EXPECT_EQ(match.renamed, 0);
        EXPECT_EQ(match.cards, 4);
        EXPECT_EQ(match.named, 4);
    }
    setRoster(QStringLiteral("('K01', '甲'), ('K02', '乙二'), ('K03', '丙'), ('K04', '丁')"));
    ASSERT_TRUE(CopyRosterNames(program.database, &match, &error)) << error.toStdString();
    EXPECT_EQ(names(), Cards("甲", "乙二", "丙", "丁"));
    EXPECT_EQ(match.renamed, 1);
}
