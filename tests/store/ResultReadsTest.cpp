/*
 * Checks that the cursors over the score table and the item statistics give column names exactly
 * as the tables hold them. The tables are made from the program's own layouts and then opened
 * through the row and cell cursors, whose names must agree.
 */
#include "store/ResultReads.h"

#include "store/ProgramDatabase.h"
#include "store/Tables.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

namespace {

// The dialogs are declared before the program that refers to them, so they are built first and
// destroyed last.
struct ResultReadsTest : ::testing::Test {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    QString error;
};

} // namespace

// The cursors name their columns as the table does, quotes and all, though a result's names through Qt's
// driver lose them: the score workbook's group columns, and a ZdlTmp with a column another program added.
TEST_F(ResultReadsTest, CursorsNameTheirColumnsAsTheTableDoes) {
    // A quote inside a name, a name that is only a quote, and a quote next to a bracket: each
    // breaks if quoting or unquoting is done carelessly.
    const QStringList groups = {QStringLiteral("选\"择"), QStringLiteral("\""), QStringLiteral("a\"]b")};
    Exec(program.database, program.database.sql().createTableSql(ScoreTableLayout(groups, 2)));
    CellCursor scores;
    ASSERT_TRUE(openScoreCells(program.database, groups, 2, &scores, &error)) << error.toStdString();
    EXPECT_EQ(scores.columnNames(), ScoreExportColumns(groups, 2));
    // Four fixed columns come first, so the three groups stand at indexes 4 to 6.
    EXPECT_EQ(scores.columnNames().mid(4, 3), groups);

    Exec(program.database, program.database.sql().createTableSql(ItemStatsTableLayout()));
    // The doubled quote is SQL's way to write one, so the column is named 备"注. SQLite appends it
    // after the layout's columns.
    Exec(program.database, QStringLiteral("ALTER TABLE ZdlTmp ADD COLUMN \"备\"\"注\" TEXT"));
    const QStringList everyColumn =
        ItemStatsTableLayout().columnNames() + QStringList(QStringLiteral("备\"注"));
    const QStringList wrongCounts = {kQuestionNumberColumn, kWrongCountColumn};
    // The item rates show the added column too, while the wrong counts keep to their two.
    const struct {
        ResultRows which;
        QStringList columns;
    } cases[] = {
        {ResultRows::ItemRatesReport, everyColumn},
        {ResultRows::ItemRatesExport, everyColumn},
        {ResultRows::WrongCountsReport, wrongCounts},
        {ResultRows::WrongCountsExport, wrongCounts},
    };
    for (const auto &read : cases) {
        SCOPED_TRACE(int(read.which));
        RowCursor rows;
        ASSERT_TRUE(openResultRows(program.database, read.which, &rows, &error)) << error.toStdString();
        EXPECT_EQ(rows.columnNames(), read.columns);
        CellCursor cells;
        ASSERT_TRUE(openResultCells(program.database, read.which, &cells, &error)) << error.toStdString();
        EXPECT_EQ(cells.columnNames(), read.columns);
    }
}
