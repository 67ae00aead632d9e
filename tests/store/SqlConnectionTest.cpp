/*
 * Runs the same checks on both ways a SqlConnection can reach SQLite: on the library's own handle,
 * and through Qt's driver. An environment variable read at program start chooses the way, so each
 * test first sets it, starts a program and then works on that program's connection. The tests
 * cover prepared statements, error texts, rollback, detection of foreign commits, the catalog and
 * the switching of length checks. A second, separately named connection to the same file plays the
 * other program where locks or commits matter.
 */
#include "store/SqlConnection.h"

#include "app/ProgramStart.h"
#include "store/InitDatabase.h"
#include "store/Transaction.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace {

// The connection on SQLite's own handle, or through Qt as when the two SQLite libraries differ.
enum class Path { Handle, ThroughQt };

// Connects on the path asked for, whatever the environment the tests run in says.
class ForcedPath {
public:
    // The old value is saved before the variable is touched. Whether it was set is kept apart,
    // because qgetenv gives an empty array both for an unset variable and for an empty one.
    explicit ForcedPath(Path path)
        : m_old(qgetenv(kVariable)), m_wasSet(qEnvironmentVariableIsSet(kVariable)) {
        if (path == Path::ThroughQt)
            qputenv(kVariable, "1");
        else
            qunsetenv(kVariable);
    }
    // An unset variable is removed again and not left empty, so later tests find the environment
    // as it was.
    ~ForcedPath() {
        if (m_wasSet)
            qputenv(kVariable, m_old);
        else
            qunsetenv(kVariable);
    }

private:
    static constexpr const char *kVariable = "QUILLMARK_NO_SQLITE_HANDLE";
    QByteArray m_old;
    bool m_wasSet;
};

// Starts a new program for each test and each path, with an empty table T to work on.
class SqlConnectionTest : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        // Must stand before the program starts and lasts until the end of SetUp; the connection
        // stays on its path after the variable has been restored.
        const ForcedPath forced(GetParam());
        program.emplace(dialogs);
        ASSERT_TRUE(program->database.isConnected());
        // AUTOINCREMENT makes SQLite create sqlite_sequence, which the catalog test relies on. The
        // column v has no declared type, so each value keeps the type it was bound with.
        Exec(program->database, QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, v)"));
    }
    SqlConnection &sql() { return program->database.sql(); }

    RecordingDialogs dialogs;
    // Optional because the program may only start once the path is forced; a plain member would be
    // constructed before SetUp runs.
    std::optional<StartedProgram> program;
    QString error;
};

// When the whole program runs through Qt because the variable asks for it (StoreTestsThroughQt), the user
// asked for that path: no start says anything about it, the first or a later one.
class AskedForPathSaysNothing : public ::testing::Environment {
public:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("QUILLMARK_NO_SQLITE_HANDLE"))
            return;
        // Each start has its own dialogs and folder, so a message from either round is seen by
        // itself.
        for (int start = 0; start < 2; ++start) {
            RecordingDialogs dialogs;
            ProgramFolder folder;
            ProgramDatabase database(folder.path());
            ASSERT_TRUE(StartProgramDatabase(database, dialogs));
            EXPECT_TRUE(database.isThroughQt());
            EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join('\n').toStdString();
        }
    }
};

// Registration happens while static objects are initialized, before the tests run. GoogleTest owns
// the environment and deletes it; the pointer only gives the call a place to stand.
const auto *const kAskedForPathSaysNothing = ::testing::AddGlobalTestEnvironment(new AskedForPathSaysNothing);

} // namespace

TEST_P(SqlConnectionTest, TheChosenPathIsTheOneAskedForAndNeitherWarns) {
    // This machine's Qt driver runs on the SQLite library the program links, and the path through Qt is
    // taken only when the variable asks for it: nothing to warn about either way.
    EXPECT_EQ(program->database.isThroughQt(), GetParam() == Path::ThroughQt);
    EXPECT_TRUE(program->database.sqlWarning().isEmpty()) << program->database.sqlWarning().toStdString();
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

TEST_P(SqlConnectionTest, StatementsBindStepResetAndGiveEachValueItsType) {
    // One statement serves four inserts. Parameters count from 1, and after execute the next value
    // can be bound without a reset.
    const std::unique_ptr<SqlStatement> insert =
        sql().prepare(QStringLiteral("INSERT INTO T (v) VALUES (?)"), &error);
    ASSERT_TRUE(insert) << error.toStdString();
    const QByteArray text = QStringLiteral("张三").toUtf8();
    // The view only points into text, which therefore has to outlive the execute that follows.
    insert->bindText(1, std::string_view(text.constData(), size_t(text.size())));
    ASSERT_TRUE(insert->execute(&error)) << error.toStdString();
    EXPECT_EQ(insert->lastInsertId(), 1);
    insert->bindInt(1, -7);
    ASSERT_TRUE(insert->execute(&error));
    insert->bindDouble(1, 2.5);
    ASSERT_TRUE(insert->execute(&error));
    insert->bindNull(1);
    ASSERT_TRUE(insert->execute(&error));
    EXPECT_EQ(insert->lastInsertId(), 4);
    Exec(program->database, QStringLiteral("INSERT INTO T (v) VALUES (x'00ff')"));

    // Prepared once and run three times with different first IDs, which shows that reset allows
    // new values and a fresh read.
    const std::unique_ptr<SqlStatement> select =
        sql().prepare(QStringLiteral("SELECT ID, v FROM T WHERE ID >= ? ORDER BY ID"), &error);
    ASSERT_TRUE(select) << error.toStdString();
    for (const qint64 first : {1, 3}) {
        select->bindInt(1, first);
        QList<SqlValueType> types;
        QStringList texts;
        // step returns false at the end of the rows and on failure alike, so the error text is
        // checked after the loop.
        while (select->step(&error)) {
            EXPECT_EQ(select->columnCount(), 2);
            EXPECT_EQ(select->columnName(1), QStringLiteral("v"));
            types.append(select->columnType(1));
            // Turned into hex while the row is still current. Hex also keeps a zero byte visible,
            // which a comparison as text could lose.
            const std::string_view value = select->columnText(1);
            texts.append(QString::fromUtf8(QByteArray(value.data(), qsizetype(value.size())).toHex()));
        }
        select->reset();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const QList<SqlValueType> all = {SqlValueType::Text, SqlValueType::Integer, SqlValueType::Float,
                                         SqlValueType::Null, SqlValueType::Blob};
        // The rows hold the five types in ID order: from ID 3 on, mid(2) leaves Float, Null and
        // Blob.
        EXPECT_EQ(types, all.mid(first - 1));
        EXPECT_EQ(texts.last(), QStringLiteral("00ff"));
    }
    // Row 2 holds -7 and row 3 holds 2.5; the reset at the end drops the read with rows 4 and 5
    // still to come.
    select->bindInt(1, 2);
    ASSERT_TRUE(select->step(&error));
    EXPECT_EQ(select->columnInt(1), -7);
    EXPECT_FALSE(select->columnIsNull(1));
    ASSERT_TRUE(select->step(&error));
    EXPECT_EQ(select->columnDouble(1), 2.5);
    select->reset();
}

TEST_P(SqlConnectionTest, AFailedStatementGivesTheSqlBoxText) {
    // SQLite looks up table names when it prepares a statement, so the missing table shows here,
    // before any step, and the result is null.
    EXPECT_FALSE(sql().prepare(QStringLiteral("SELECT x FROM Missing"), &error));
    EXPECT_EQ(error, QStringLiteral("执行下列SQL语句时出现错误：\r\n\r\n SELECT x FROM Missing\r\n\r\n"
                                    "错误信息:\r\n\r\n no such table: Missing"));
}

// A failed run must leave no transaction open on any path, or the next write would wait for itself.
TEST_P(SqlConnectionTest, AFailedTransactionIsRolledBackThroughTheConnection) {
    EXPECT_FALSE(RunInTransaction(
        sql(), QStringLiteral("名单"),
        [&](QString *failure) {
            // Written inside the transaction, so the rollback has a row to take back.
            Exec(program->database, QStringLiteral("INSERT INTO T (v) VALUES ('lost')"));
            EXPECT_TRUE(sql().inTransaction());
            *failure = QStringLiteral("中途失败");
            return false;
        },
        &error));
    // The text set by the callback reaches the caller unchanged, with no SQL error wrapped around
    // it.
    EXPECT_EQ(error, QStringLiteral("中途失败"));
    EXPECT_FALSE(sql().inTransaction());
    EXPECT_TRUE(QueryRows(program->database, QStringLiteral("SELECT v FROM T")).isEmpty());

    // Another program can write at once: no lock is left behind.
    QSqlDatabase other =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rollback-other"));
    other.setDatabaseName(program->database.databasePath());
    ASSERT_TRUE(other.open());
    {
        // The inner scope ends the query before its connection is closed and removed.
        QSqlQuery query(other);
        // Without a waiting time a lock left behind makes BEGIN IMMEDIATE fail at once instead of
        // holding up the test.
        EXPECT_TRUE(query.exec(QStringLiteral("PRAGMA busy_timeout = 0")));
        EXPECT_TRUE(query.exec(QStringLiteral("BEGIN IMMEDIATE"))) << query.lastError().text().toStdString();
        EXPECT_TRUE(query.exec(QStringLiteral("ROLLBACK")));
    }
    other.close();
    // Qt wants no QSqlDatabase object left on a connection when it is removed, so this copy is
    // emptied first.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("rollback-other"));

    // The same connection must take a new transaction after the failed one, and only its row may
    // remain.
    EXPECT_TRUE(RunInTransaction(
        sql(), QStringLiteral("名单"),
        [&](QString *) {
            Exec(program->database, QStringLiteral("INSERT INTO T (v) VALUES ('kept')"));
            return true;
        },
        &error));
    EXPECT_EQ(QueryRows(program->database, QStringLiteral("SELECT v FROM T")),
              QList<QVariantList>({{QStringLiteral("kept")}}));
}

TEST_P(SqlConnectionTest, TheChangeVersionMovesOnlyWhenAnotherConnectionCommits) {
    qint64 before = 0, same = 0, after = 0;
    ASSERT_TRUE(sql().changeVersion(&before, &error)) << error.toStdString();
    // A commit of its own: the version must stay, or a reader would take the program's writes for
    // foreign ones.
    Exec(program->database, QStringLiteral("INSERT INTO T (v) VALUES (1)"));
    ASSERT_TRUE(sql().changeVersion(&same, &error));
    EXPECT_EQ(same, before);

    QSqlDatabase other =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("version-other"));
    other.setDatabaseName(program->database.databasePath());
    ASSERT_TRUE(other.open());
    // The query is a temporary that ends with this line, so nothing is still using the connection
    // when it closes.
    QSqlQuery(other).exec(QStringLiteral("INSERT INTO T (v) VALUES (2)"));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("version-other"));
    ASSERT_TRUE(sql().changeVersion(&after, &error));
    EXPECT_NE(after, before);
}

TEST_P(SqlConnectionTest, TheCatalogAndTheDialectSpeakForTheEngine) {
    // KHSet and XMK exist from the program's start, and T was added by SetUp. sqlite_sequence
    // exists too but belongs to SQLite, so neither the list nor tableExists reports it.
    EXPECT_EQ(sql().userTableNames(),
              QStringList({QStringLiteral("KHSet"), QStringLiteral("XMK"), QStringLiteral("T")}));
    EXPECT_TRUE(sql().tableExists(QStringLiteral("t")));
    EXPECT_FALSE(sql().tableExists(QStringLiteral("sqlite_sequence")));
    const QString identity = sql().tableIdentity(QStringLiteral("T"));
    EXPECT_FALSE(identity.isEmpty());
    Exec(program->database, QStringLiteral("INSERT INTO T (v) VALUES (1)"));
    // One inserted row is enough to change the identity, so it stands for the table's state and
    // not just for its name.
    EXPECT_NE(sql().tableIdentity(QStringLiteral("T")), identity);
    EXPECT_TRUE(sql().tableIdentity(QStringLiteral("Missing")).isEmpty());
    QString problem;
    EXPECT_TRUE(sql().checkFile(&problem)) << problem.toStdString();
    EXPECT_FALSE(sql().isReadOnly());

    // Width checks off for a bulk writer that checks lengths itself, on again afterwards.
    Exec(program->database, QStringLiteral("CREATE TABLE W (s TEXT CHECK(length(s) <= 2))"));
    ASSERT_TRUE(sql().setLengthChecks(false, &error)) << error.toStdString();
    const std::unique_ptr<SqlStatement> insert =
        sql().prepare(QStringLiteral("INSERT INTO W VALUES (?)"), &error);
    ASSERT_TRUE(insert);
    // Three characters against a limit of two: the insert can only succeed while the checks are
    // off.
    insert->bindText(1, "abc");
    EXPECT_TRUE(insert->execute(&error)) << error.toStdString();
    ASSERT_TRUE(sql().setLengthChecks(true, &error));
    // The first three bytes are one Chinese character, so with the a the length is 2. The literal
    // is split because an a directly after \xa0 would be read as another hex digit.
    EXPECT_EQ(sql().textLength("\xe5\xbc\xa0"
                               "a"),
              2);
    EXPECT_EQ(sql().lengthCheckFailure(QStringLiteral("s"), 2),
              QStringLiteral("CHECK constraint failed: length(\"s\") <= 2"));
    QSqlQuery checked(program->database.connection());
    EXPECT_FALSE(checked.exec(QStringLiteral("INSERT INTO W VALUES ('abc')")));
    EXPECT_TRUE(checked.lastError().databaseText().contains(QStringLiteral("CHECK constraint failed")));
}

INSTANTIATE_TEST_SUITE_P(BothPaths, SqlConnectionTest, ::testing::Values(Path::Handle, Path::ThroughQt),
                         [](const ::testing::TestParamInfo<Path> &param) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // suffixes; they tell which path failed.
                             return param.param == Path::Handle ? "Handle" : "ThroughQt";
                         });
