/*
 * Tests the small helpers that run a statement, delete rows and look up tables, on an in-memory
 * SQLite database with no program around it. The fixture's Exec sends statements through RunSql
 * itself, and each failure leaves its text in m_error. The SQL a helper has built is read back
 * with lastQuery.
 */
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
    // The query is created last because it needs the open connection; each test starts with an
    // empty database.
    void SetUp() override {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sql-helpers-test"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(m_db.open());
        m_command.emplace(m_db);
    }
    void TearDown() override {
        // The order matters: the query goes first, then the connection closes and the member lets
        // go of it, since Qt expects a connection to be unused when it is removed.
        m_command.reset();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("sql-helpers-test"));
    }

    // Runs a statement the test needs.
    bool Exec(const QString &sql) { return RunSql(*m_command, sql, &m_error); }

    RecordingDialogs m_dialogs;
    QSqlDatabase m_db;
    std::optional<QSqlQuery> m_command;
    QString m_error;
};

} // namespace

// The store shows nothing: the caller shows the text in the SQL error box.
TEST_F(SqlHelpersTest, FailedStatementGivesTheErrorBoxTextAndReturnsFalse) {
    EXPECT_FALSE(Exec(QStringLiteral("delete from Missing")));
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
    EXPECT_EQ(m_error, QStringLiteral(
                           "执行下列SQL语句时出现错误：\r\n\r\n delete from Missing\r\n\r\n错误信息:\r\n\r\n "
                           "no such table: Missing"));
}

TEST_F(SqlHelpersTest, DeleteRowsAddsTheConditionOnlyWhenItIsNotBlank) {
    ASSERT_TRUE(Exec(QStringLiteral("create table T (x integer)")));
    ASSERT_TRUE(Exec(QStringLiteral("insert into T values (1), (2), (3)")));

    EXPECT_TRUE(DeleteRows(*m_command, QStringLiteral("T"), QStringLiteral("x = 2"), &m_error));
    EXPECT_EQ(m_command->lastQuery(), QStringLiteral("delete from T where x = 2"));
    // Blanks and tabs count as no condition, so the where is left out and the statement deletes
    // all rows.
    EXPECT_TRUE(DeleteRows(*m_command, QStringLiteral("T"), QStringLiteral(" \t"), &m_error));
    EXPECT_EQ(m_command->lastQuery(), QStringLiteral("delete from T"));

    // The error text holds the whole statement as built, condition included.
    EXPECT_FALSE(DeleteRows(*m_command, QStringLiteral("Gone"), QStringLiteral("x = 1"), &m_error));
    EXPECT_TRUE(m_error.contains(QStringLiteral("\r\n\r\n delete from Gone where x = 1\r\n")));
}

TEST_F(SqlHelpersTest, RunSqlReadsRows) {
    ASSERT_TRUE(Exec(QStringLiteral("create table T (x integer)")));
    ASSERT_TRUE(Exec(QStringLiteral("insert into T values (7)")));
    // A second query on the same connection: an in-memory database belongs to its connection, so
    // another one would not see T.
    QSqlQuery query(m_db);
    ASSERT_TRUE(RunSql(query, QStringLiteral("select x from T"), &m_error));
    // RunSql leaves the query before the first row, so next must be called before a value is read.
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 7);
    EXPECT_FALSE(query.next());
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
}

TEST_F(SqlHelpersTest, TableExistsIgnoresAsciiCaseAndSystemTables) {
    // The autoincrement key makes SQLite create sqlite_sequence, so the check below refuses a
    // table that really exists.
    ASSERT_TRUE(Exec(QStringLiteral("create table ZdlTmp (id integer primary key autoincrement)")));
    ASSERT_TRUE(Exec(QStringLiteral("create table 考号表 (x integer)")));
    ASSERT_TRUE(Exec(QStringLiteral("insert into ZdlTmp default values")));

    EXPECT_TRUE(TableExists(m_db, QStringLiteral("zdltmp")));
    EXPECT_TRUE(TableExists(m_db, QStringLiteral("考号表")));
    EXPECT_FALSE(TableExists(m_db, QStringLiteral("sqlite_sequence")));
    EXPECT_FALSE(TableExists(m_db, QStringLiteral("sqlite_master")));
    // A name that is only the beginning of a table's name does not match.
    EXPECT_FALSE(TableExists(m_db, QStringLiteral("ZdlTm")));
    EXPECT_EQ(UserTableNames(m_db), QStringList({QStringLiteral("ZdlTmp"), QStringLiteral("考号表")}));
}
