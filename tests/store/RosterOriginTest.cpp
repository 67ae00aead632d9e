/*
 * Tests the record of which file the roster was last imported from, kept as a single row in
 * RosterOrigin. Saving replaces the earlier path, and loading gives it back or leaves it empty if
 * there is no record. Both report a failure through the error text.
 */
#include "store/RosterOrigin.h"

#include "store/Tables.h"
#include "store/sqlite/Catalog.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

namespace {

// Google Test builds this anew for each test, so no record carries over from one to the next.
struct RosterOriginTest : ::testing::Test {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    QString error;
};

} // namespace

// Before any import that kept it: no file, no failure, and reading adds no table (a read-only database
// is read as it is).
TEST_F(RosterOriginTest, ADatabaseWithoutTheRecordHasNoFile) {
    // Starts with a text so that the load has to clear it, not just leave it alone.
    QString path = QStringLiteral("left over");
    ASSERT_TRUE(LoadRosterOrigin(program.database, &path, &error)) << error.toStdString();
    EXPECT_TRUE(path.isEmpty());
    EXPECT_FALSE(TableExists(program.database.connection(), kRosterOriginTable));
}

TEST_F(RosterOriginTest, TheLastImportsFileIsTheOneRow) {
    const QString first = QStringLiteral("/学校/名单/高一.xls");
    // A space and quotes in the path must come back unchanged.
    const QString second = QStringLiteral("/学校/名单/高一 \"新\".csv");
    ASSERT_TRUE(SaveRosterOrigin(program.database, first, &error)) << error.toStdString();
    ASSERT_TRUE(SaveRosterOrigin(program.database, second, &error)) << error.toStdString();
    QString path;
    ASSERT_TRUE(LoadRosterOrigin(program.database, &path, &error)) << error.toStdString();
    EXPECT_EQ(path, second);
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("SELECT 文件 FROM RosterOrigin")),
              QList<QVariantList>({{second}}));
    EXPECT_EQ(QueryColumns(program.database, QStringLiteral("SELECT * FROM RosterOrigin")),
              RosterOriginTableLayout().columnNames());
}

TEST_F(RosterOriginTest, AnUnreadableTableGivesTheSqlBoxText) {
    // The table exists but lacks the 文件 column, so this is a failure and not the case of no
    // record.
    Exec(program.database, QStringLiteral("CREATE TABLE RosterOrigin (ID INTEGER)"));
    QString path;
    EXPECT_FALSE(LoadRosterOrigin(program.database, &path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no such column: 文件"))) << error.toStdString();
    // The load's message names 文件 as well; without clearing it, the check after the save could
    // pass on the old text.
    error.clear();
    EXPECT_FALSE(SaveRosterOrigin(program.database, QStringLiteral("/a.xls"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("文件"))) << error.toStdString();
}
