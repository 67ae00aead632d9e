/*
 * Tests the start of the program's database: a folder goes in, and an open DB.mdb with the tables
 * KHSet and XMK comes out, or one error dialog. A first start works from an embedded empty image,
 * while later starts must keep what the file holds. Several tests put each start in its own block,
 * so one ProgramDatabase is gone before the next opens the file or its bytes are compared. The
 * last test sets the image against a database made by SQL alone and needs the sqlite3 shell on the
 * machine.
 */
#include "store/InitDatabase.h"

#include "app/ProgramStart.h"
#include "store/ProgramDatabase.h"
#include "store/sqlite/Catalog.h"

#include "ProgramFolder.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Returns the rows of a query, each as its values in the order of the select. A statement that
// fails is recorded as a test failure and then gives an empty list, so an isEmpty() check on the
// result cannot hide it.
QList<QList<QVariant>> Rows(ProgramDatabase &database, const QString &sql) {
    QList<QList<QVariant>> rows;
    QSqlQuery query(database.connection());
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
    while (query.next()) {
        QList<QVariant> row;
        for (int i = 0; i < query.record().count(); ++i)
            row.append(query.value(i));
        rows.append(row);
    }
    return rows;
}

} // namespace

TEST(InitDatabase, FirstStartWritesTheImageAndEnsuresBothTables) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    const QByteArray image = EmptyDatabaseImage();
    ASSERT_FALSE(image.isEmpty());
    {
        ProgramDatabase database(folder.path());
        ASSERT_TRUE(StartProgramDatabase(database, dialogs));
        EXPECT_EQ(UserTableNames(database.connection()),
                  QStringList({QStringLiteral("KHSet"), QStringLiteral("XMK")}));
        // A new KHSet starts with a single row: mode 0 and a width of 9.
        EXPECT_EQ(Rows(database, QStringLiteral("select ModeIndex, Ws from KHSet")),
                  QList<QList<QVariant>>({{0, 9}}));
        EXPECT_TRUE(Rows(database, QStringLiteral("select * from XMK")).isEmpty());
    }
    // The header of an SQLite file is 15 characters and a zero byte. The length 16 is given
    // because QByteArray would otherwise stop at the zero and leave it out of the comparison.
    EXPECT_TRUE(image.startsWith(QByteArray("SQLite format 3\0", 16)));
    // 4096 bytes are exactly one page of SQLite's default size.
    EXPECT_EQ(image.size(), 4096);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(InitDatabase, LaterStartsKeepTheFileAndItsRows) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    {
        ProgramDatabase database(folder.path());
        ASSERT_TRUE(StartProgramDatabase(database, dialogs));
        QSqlQuery change(database.connection());
        // Both values differ from the 0 and 9 of a first start, so a start that wrote the defaults
        // again would show.
        ASSERT_TRUE(change.exec(QStringLiteral("update KHSet set ModeIndex = 1, Ws = 6")));
        ASSERT_TRUE(change.exec(QStringLiteral("insert into XMK (考号, 姓名) values ('20230001', '张三')")));
        // The start does not make this table itself; finding it later shows that the file was kept
        // and not replaced.
        ASSERT_TRUE(change.exec(QStringLiteral("create table CJK (x integer)")));
    }
    // Read after the block above has ended, so the bytes are those the first database object left
    // behind.
    const QByteArray before = FileBytes(folder.file(QStringLiteral("DB.mdb")));
    {
        ProgramDatabase database(folder.path());
        ASSERT_TRUE(StartProgramDatabase(database, dialogs));
        EXPECT_EQ(Rows(database, QStringLiteral("select ModeIndex, Ws from KHSet")),
                  QList<QList<QVariant>>({{1, 6}}));
        EXPECT_EQ(Rows(database, QStringLiteral("select 考号, 姓名 from XMK")),
                  QList<QList<QVariant>>({{QStringLiteral("20230001"), QStringLiteral("张三")}}));
        // Asked for in lower case although it was created as CJK: table names are matched without
        // regard to case.
        EXPECT_TRUE(TableExists(database.connection(), QStringLiteral("cjk")));
    }
    // A start that finds both tables must write nothing at all; even a changed header byte would
    // fail here.
    EXPECT_EQ(FileBytes(folder.file(QStringLiteral("DB.mdb"))), before);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(InitDatabase, DroppedRosterComesBackEmptyAndAnEmptySettingTableStaysEmpty) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    {
        ProgramDatabase database(folder.path());
        ASSERT_TRUE(StartProgramDatabase(database, dialogs));
        QSqlQuery change(database.connection());
        // The two tables are treated differently on purpose: XMK is missing at the next start,
        // while KHSet is there but has no rows. Only a missing table is made again, so the row
        // with 0 and 9 must not return to the emptied KHSet.
        ASSERT_TRUE(change.exec(QStringLiteral("drop table XMK")));
        ASSERT_TRUE(change.exec(QStringLiteral("delete from KHSet")));
    }
    ProgramDatabase database(folder.path());
    ASSERT_TRUE(StartProgramDatabase(database, dialogs));
    EXPECT_TRUE(TableExists(database.connection(), QStringLiteral("XMK")));
    EXPECT_TRUE(Rows(database, QStringLiteral("select * from XMK")).isEmpty());
    EXPECT_TRUE(Rows(database, QStringLiteral("select * from KHSet")).isEmpty());
}

// An exam number of 18 characters is taken and one of 19 is refused. The name of twenty Chinese
// characters takes 60 bytes in UTF-8, so a limit counted in bytes would refuse it.
TEST(InitDatabase, RosterRefusesOverLongValues) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    ProgramDatabase database(folder.path());
    ASSERT_TRUE(StartProgramDatabase(database, dialogs));
    QSqlQuery insert(database.connection());
    EXPECT_TRUE(
        insert.exec(QStringLiteral("insert into XMK (考号, 姓名) values ('123456789012345678', '欧阳')")));
    EXPECT_FALSE(
        insert.exec(QStringLiteral("insert into XMK (考号, 姓名) values ('1234567890123456789', '欧阳')")));
    // Lengths count characters: twenty Chinese characters fit a name.
    EXPECT_TRUE(insert.exec(
        QStringLiteral("insert into XMK (考号, 姓名) values ('1', '%1')").arg(QString(20, QChar(0x738B)))));
}

TEST(InitDatabase, AFileThatIsNoDatabaseGivesOneErrorAndIsLeftAlone) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    // 200 times 32 bytes make 6400, more than one 4096-byte page, so there is plenty of content
    // where SQLite looks for its header.
    folder.write(QStringLiteral("DB.mdb"), QByteArray("Standard Jet DB, but not really\n").repeated(200));
    const QByteArray before = FileBytes(folder.file(QStringLiteral("DB.mdb")));

    ProgramDatabase database(folder.path());
    EXPECT_FALSE(StartProgramDatabase(database, dialogs));
    // A failed start must not leave a connection open on the foreign file.
    EXPECT_FALSE(database.isConnected());
    // An assertion, not an expectation, because first() below needs a list that is not empty.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().icon, MessageIcon::Error);
    EXPECT_TRUE(dialogs.shown().first().text.contains(folder.file(QStringLiteral("DB.mdb"))));
    EXPECT_TRUE(dialogs.shown().first().text.contains(QStringLiteral("file is not a database")));
    EXPECT_EQ(FileBytes(folder.file(QStringLiteral("DB.mdb"))), before);
}

TEST(InitDatabase, AFolderThatCannotTakeTheFileGivesOneError) {
    RecordingDialogs dialogs;
    ProgramDatabase database(QStringLiteral("/nonexistent/quillmark/exam"));
    EXPECT_FALSE(StartProgramDatabase(database, dialogs));
    // The start must not create the missing folders to make room for its file.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nonexistent/quillmark/exam/DB.mdb")));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().icon, MessageIcon::Error);
    EXPECT_TRUE(dialogs.shown().first().text.contains(QStringLiteral("/nonexistent/quillmark/exam/DB.mdb")));
}

namespace {

// What the sqlite3 shell, a reader of its own, says about a database file.
QString ShellSays(const QString &file, const QString &command) {
    QProcess shell;
    // Opened read-only, so that asking about a file cannot change what the next question finds.
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file, command});
    // Waits up to 30 seconds; this also fails if the shell could not be started.
    EXPECT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    return QString::fromUtf8(shell.readAllStandardOutput());
}

} // namespace

// The empty image holds no table: it is the first page SQLite writes for a database of its default
// settings, so a DB.mdb started from it is the one SQLite makes from nothing and the start tables' DDL.
TEST(InitDatabase, TheImageMakesTheSameDatabaseAsTheDdlAlone) {
    RecordingDialogs dialogs;
    ProgramFolder fromImage;
    ProgramFolder fromDdl;
    // The image goes into a file of its own beside DB.mdb, so the start below still finds no
    // database in the folder.
    QFile image(fromImage.path() + QStringLiteral("image.sqlite"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write(EmptyDatabaseImage());
    image.close();
    EXPECT_EQ(ShellSays(image.fileName(), QStringLiteral("SELECT count(*) FROM sqlite_master")),
              QStringLiteral("0\n"));
    {
        ProgramDatabase database(fromImage.path());
        ASSERT_TRUE(StartProgramDatabase(database, dialogs));
    }
    {
        ProgramDatabase database(fromDdl.path());
        QString error;
        // Connects and ensures the tables directly instead of going through StartProgramDatabase,
        // so this file comes from the DDL.
        ASSERT_TRUE(database.connect(&error)) << error.toStdString();
        ASSERT_TRUE(EnsureStartTables(database.sql(), &error)) << error.toStdString();
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
    const QString made = fromImage.file(QStringLiteral("DB.mdb"));
    const QString built = fromDdl.file(QStringLiteral("DB.mdb"));
    const QString schema = ShellSays(made, QStringLiteral(".schema"));
    // The shell may print a quoted table name with IF NOT EXISTS added, so either form is
    // accepted.
    EXPECT_TRUE(schema.contains(QStringLiteral("CREATE TABLE IF NOT EXISTS \"KHSet\"")) ||
                schema.contains(QStringLiteral("CREATE TABLE \"KHSet\"")))
        << schema.toStdString();
    EXPECT_EQ(ShellSays(built, QStringLiteral(".schema")), schema);
    // Equal schemas do not prove equal files: these settings live in the file itself, and the two
    // page counts would reveal extra or freed pages.
    for (const char *pragma : {"page_size", "encoding", "auto_vacuum", "journal_mode", "user_version",
                               "application_id", "page_count", "freelist_count"}) {
        const QString sql = QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma));
        EXPECT_EQ(ShellSays(built, sql), ShellSays(made, sql)) << pragma;
    }
    EXPECT_EQ(ShellSays(built, QStringLiteral("SELECT * FROM KHSet")),
              ShellSays(made, QStringLiteral("SELECT * FROM KHSet")));
}
