/*
 * Exercises RunInTransaction and RunReading on a database file whose roster holds one row. The
 * tests that write do so through ChangeRoster, so a saved change leaves two rows and a refused or
 * undone one leaves the fixture's single row. They cover work that reports failure, a lock held by
 * another connection, and a database opened read-only; one further test checks how double-quoted
 * names are read.
 */
#include "store/Transaction.h"

#include "store/SqlHelpers.h"
#include "store/sqlite/SqliteHandle.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <thread>

namespace {

struct TransactionTest : ::testing::Test {
    void SetUp() override {
        Exec(program.database, QStringLiteral("INSERT INTO XMK (考号, 姓名) VALUES ('K1', '张三')"));
    }

    QList<QVariantList> roster() {
        return QueryRows(program.database, QStringLiteral("SELECT 考号, 姓名 FROM XMK"));
    }
    // In SQLite's rollback mode the journal lies beside the database under this name while a
    // change is under way, so finding it afterwards means the transaction was not finished.
    bool journalLeft() const {
        return QFileInfo::exists(program.database.databasePath() + QStringLiteral("-journal"));
    }

    // Members are built in the order they are declared, and program's constructor uses dialogs, so
    // dialogs must come first.
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
};

// Makes two changes, so a rollback has both an update and an insert to undo. The update has no
// WHERE and renames every row: K1 张三 becomes K1 李四, then K2 王五 is added. The insert is skipped
// when the update fails.
bool ChangeRoster(ProgramDatabase &database, QString *error) {
    QSqlQuery query(database.connection());
    return RunSql(query, QStringLiteral("UPDATE XMK SET 姓名 = '李四'"), error) &&
           RunSql(query, QStringLiteral("INSERT INTO XMK (考号, 姓名) VALUES ('K2', '王五')"), error);
}

} // namespace

TEST_F(TransactionTest, FailedWorkIsRolledBackBeforeItReturnsAndLeavesNoJournal) {
    QString error;
    EXPECT_FALSE(RunInTransaction(
        program.database.sql(), QStringLiteral("名单"),
        [&](QString *failure) {
            // Both statements succeed here; the false returned below is the only thing that makes
            // the transaction fail.
            EXPECT_TRUE(ChangeRoster(program.database, failure));
            *failure = QStringLiteral("第 3 行有错");
            // The message is read while nothing of the change is left.
            return false;
        },
        &error));
    // The work's own message arrives unchanged, without the prefix given when a transaction cannot
    // begin.
    EXPECT_EQ(error, QStringLiteral("第 3 行有错"));
    EXPECT_FALSE(journalLeft());
    EXPECT_EQ(roster(), QList<QVariantList>({{"K1", "张三"}}));

    // A second transaction on the same connection succeeds only if the failed one has really
    // ended.
    EXPECT_TRUE(RunInTransaction(
        program.database.sql(), QStringLiteral("名单"),
        [&](QString *failure) { return ChangeRoster(program.database, failure); }, &error));
    EXPECT_EQ(roster(), QList<QVariantList>({{"K1", "李四"}, {"K2", "王五"}}));
}

TEST_F(TransactionTest, ASecondWriterWaitsForTheLockAndSaysWhoHoldsItWhenItWaitsTooLong) {
    ProgramDatabase other(program.folder.path());
    QString error;
    ASSERT_TRUE(other.connect(&error)) << error.toStdString();
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without anything having to be written.
    Exec(other, QStringLiteral("BEGIN IMMEDIATE"));

    // A short wait lets the refusal come quickly, as this lock is not released until after the
    // checks.
    program.database.sql().setBusyTimeout(200);
    EXPECT_FALSE(RunInTransaction(
        program.database.sql(), QStringLiteral("名单"),
        [&](QString *failure) { return ChangeRoster(program.database, failure); }, &error));
    EXPECT_EQ(error, QStringLiteral("无法开始保存名单：") + DatabaseBusyText(program.database.connection()));
    EXPECT_TRUE(error.contains(QStringLiteral("正被另一个程序使用")));
    // The first lock has to go before the second half, or the holder thread could not take its
    // own.
    Exec(other, QStringLiteral("COMMIT"));
    other.disconnect();

    // A lock released while the writer waits: the writer goes on after it.
    std::atomic<bool> locked{false};
    // The thread opens its own database because a Qt SQL connection may be used only in the thread
    // that created it.
    std::thread holder([&] {
        ProgramDatabase third(program.folder.path());
        QString ignored;
        const bool connected = third.connect(&ignored);
        EXPECT_TRUE(connected);
        if (connected)
            Exec(third, QStringLiteral("BEGIN IMMEDIATE"));
        // Set even when the connection failed, since the main thread would otherwise spin forever.
        locked = true;
        if (!connected)
            return;
        // The 300 ms are longer than the 200 ms timeout used above, and must stay well below
        // kBusyTimeoutMs for the waiting writer to succeed.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Exec(third, QStringLiteral("COMMIT"));
    });
    // The writer starts only once the lock is held; starting earlier, it could finish first and
    // never wait.
    while (!locked)
        std::this_thread::yield();
    program.database.sql().setBusyTimeout(kBusyTimeoutMs);
    const bool saved = RunInTransaction(
        program.database.sql(), QStringLiteral("名单"),
        [&](QString *failure) { return ChangeRoster(program.database, failure); }, &error);
    // The thread is joined before the test leaves, because it refers to local variables and
    // destroying a joinable std::thread ends the process.
    holder.join();
    EXPECT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(roster(), QList<QVariantList>({{"K1", "李四"}, {"K2", "王五"}}));
}

TEST_F(TransactionTest, ADoubleQuotedUnknownNameIsAnErrorNotAString) {
    // Through Qt, SQLite reads an unknown double-quoted name as a string: only the handle can turn that off.
    if (program.database.isThroughQt())
        GTEST_SKIP() << "double-quoted names read as strings through Qt";
    QSqlQuery query(program.database.connection());
    EXPECT_FALSE(query.exec(QStringLiteral("SELECT \"新组\" FROM XMK")));
    EXPECT_TRUE(query.lastError().databaseText().contains(QStringLiteral("no such column: 新组")))
        << query.lastError().databaseText().toStdString();
    // Read as a string, "K9" would be stored as an exam number; the single row left shows that
    // nothing was inserted.
    EXPECT_FALSE(query.exec(QStringLiteral("INSERT INTO XMK (考号) VALUES (\"K9\")")));
    EXPECT_EQ(roster(), QList<QVariantList>({{"K1", "张三"}}));
}

// A database that can only be read is read under one lock as ever; a change to it is refused saying so,
// not with the engine's English.
TEST_F(TransactionTest, AReadOnlyDatabaseIsReadAndItsChangesAreRefusedInWords) {
    // Connect options take effect only when a connection is opened, so it is closed first and
    // connected again afterwards. The fixture has already added its row while the database was
    // writable.
    program.database.disconnect();
    program.database.connection().setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QString error;
    ASSERT_TRUE(program.database.connect(&error)) << error.toStdString();
    QList<QVariantList> read;
    EXPECT_TRUE(RunReading(
        program.database.sql(),
        [&](QString *) {
            read = roster();
            return true;
        },
        &error))
        << error.toStdString();
    EXPECT_EQ(read, QList<QVariantList>({{"K1", "张三"}}));

    EXPECT_FALSE(RunInTransaction(
        program.database.sql(), QStringLiteral("名单"),
        [&](QString *failure) { return ChangeRoster(program.database, failure); }, &error));
    EXPECT_EQ(error, QStringLiteral("无法开始保存名单：数据库 %1 是只读的，不能写入。")
                         .arg(QDir::toNativeSeparators(program.database.databasePath())));
    // Reading the roster again also shows that the connection still works after the refusal.
    EXPECT_EQ(roster(), QList<QVariantList>({{"K1", "张三"}}));
}
