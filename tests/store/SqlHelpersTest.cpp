#include "store/SqlHelpers.h"
#include "store/sqlite/Catalog.h"

#include "ProgramFolder.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// An in-memory database on a connection of its own.
class SqlHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sql-helpers-test"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(m_db.open());
        m_command.emplace(m_db);
    }
    void TearDown() override {
        m_command.reset();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("sql-helpers-test"));
    }

    RecordingDialogs m_dialogs;
    QSqlDatabase m_db;
    std::optional<QSqlQuery> m_command;
};

} // namespace

TEST_F(SqlHelpersTest, FailedStatementShowsTheErrorBoxOnceAndReturnsFalse) {
    EXPECT_FALSE(ExecSql(*m_command, QStringLiteral("delete from Missing")));
    ASSERT_EQ(m_dialogs.shown().size(), 1);
    const RecordingDialogs::Shown &box = m_dialogs.shown().first();
    EXPECT_EQ(box.caption, QStringLiteral("警告信息"));
    EXPECT_EQ(box.icon, MessageIcon::Warning);
    EXPECT_EQ(
        box.text,
        QStringLiteral("执行下列SQL语句时出现错误：\r\n\r\n delete from Missing\r\n\r\n错误信息:\r\n\r\n "
                       "no such table: Missing"));
}

TEST_F(SqlHelpersTest, DeleteRowsAddsTheConditionOnlyWhenItIsNotBlank) {
    ASSERT_TRUE(ExecSql(*m_command, QStringLiteral("create table T (x integer)")));
    ASSERT_TRUE(ExecSql(*m_command, QStringLiteral("insert into T values (1), (2), (3)")));

    EXPECT_TRUE(DeleteRows(*m_command, QStringLiteral("T"), QStringLiteral("x = 2")));
    EXPECT_EQ(m_command->lastQuery(), QStringLiteral("delete from T where x = 2"));
    EXPECT_TRUE(DeleteRows(*m_command, QStringLiteral("T"), QStringLiteral(" \t")));
    EXPECT_EQ(m_command->lastQuery(), QStringLiteral("delete from T"));

    EXPECT_FALSE(DeleteRows(*m_command, QStringLiteral("Gone"), QStringLiteral("x = 1")));
    ASSERT_EQ(m_dialogs.shown().size(), 1);
    EXPECT_TRUE(
        m_dialogs.shown().first().text.contains(QStringLiteral("\r\n\r\n delete from Gone where x = 1\r\n")));
}

TEST_F(SqlHelpersTest, OpenQueryReadsRowsAndReopenRunsTheSameStatement) {
    ASSERT_TRUE(ExecSql(*m_command, QStringLiteral("create table T (x integer)")));
    ASSERT_TRUE(ExecSql(*m_command, QStringLiteral("insert into T values (7)")));
    QSqlQuery query(m_db);
    ASSERT_TRUE(OpenQuery(query, QStringLiteral("select x from T")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 7);

    ASSERT_TRUE(ExecSql(*m_command, QStringLiteral("insert into T values (8)")));
    ASSERT_TRUE(ReopenQuery(query));
    int rows = 0;
    while (query.next())
        ++rows;
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
}

TEST_F(SqlHelpersTest, TableExistsIgnoresAsciiCaseAndSystemTables) {
    ASSERT_TRUE(
        ExecSql(*m_command, QStringLiteral("create table ZdlTmp (id integer primary key autoincrement)")));
    ASSERT_TRUE(ExecSql(*m_command, QStringLiteral("create table 考号表 (x integer)")));
    ASSERT_TRUE(ExecSql(*m_command, QStringLiteral("insert into ZdlTmp default values")));

    EXPECT_TRUE(TableExists(m_db, QStringLiteral("zdltmp")));
    EXPECT_TRUE(TableExists(m_db, QStringLiteral("考号表")));
    EXPECT_FALSE(TableExists(m_db, QStringLiteral("sqlite_sequence")));
    EXPECT_FALSE(TableExists(m_db, QStringLiteral("sqlite_master")));
    EXPECT_FALSE(TableExists(m_db, QStringLiteral("ZdlTm")));
    EXPECT_EQ(UserTableNames(m_db), QStringList({QStringLiteral("ZdlTmp"), QStringLiteral("考号表")}));
}
