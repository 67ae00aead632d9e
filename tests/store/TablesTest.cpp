/*
 * Checks that the tables created in a freshly started program folder agree with the layouts that
 * describe them. The first test creates the tables that start-up leaves out, compares SQLite's own
 * account of each table with its layout, then tries text at and just past each width. The second
 * test only prepares statements that spell the table names themselves, so a name that differs from
 * the layout's shows up as a failed prepare.
 */
#include "store/Tables.h"

#include "paper/ExamNumber.h"
#include "store/GroupTable.h"
#include "store/RunInfo.h"
#include "store/Schema.h"
#include "store/sqlite/Catalog.h"
#include "store/sqlite/Dialect.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

namespace {

// What each column type is declared as in the file, written down here rather than taken from the dialect.
QString DeclaredType(ColumnType type) {
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a column type is added; until it is handled, it yields a null string.
    switch (type) {
    case ColumnType::Counter:
    case ColumnType::Key:
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case ColumnType::Varchar:
        return QStringLiteral("TEXT");
    case ColumnType::Float:
        return QStringLiteral("REAL");
    }
    return {};
}

// Placeholders can stand only for values, so the names go into the text through QuoteIdent and the
// value is bound. The other columns are left to their defaults. False covers a failed prepare as
// well as a refused insert.
bool InsertText(ProgramDatabase &database, const QString &table, const QString &column,
                const QString &value) {
    QSqlQuery insert(database.connection());
    if (!insert.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(QuoteIdent(table), QuoteIdent(column))))
        return false;
    insert.addBindValue(value);
    return insert.exec();
}

} // namespace

// Every table as the program creates it has the layout's name, columns, order, declared types, defaults
// and widths.
TEST(Tables, TheCreatedTablesAreTheLayouts) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    // The second name holds a double quote, so SQL built from the group names has to escape it.
    const std::vector<QuestionGroup> groups = {{QStringLiteral("选择"), 1, 2},
                                               {QStringLiteral("a\"b"), 3, 3}};
    QString error;
    // The exam number setting and roster tables are not created here but are expected below, so
    // start-up must have made them.
    ASSERT_TRUE(CreateGroupTable(program.database, &error)) << error.toStdString();
    ASSERT_TRUE(CreateScoreTable(program.database, groups, 3, &error)) << error.toStdString();
    ASSERT_TRUE(CreateItemStatsTable(program.database, &error)) << error.toStdString();
    ASSERT_TRUE(SaveRunTime(program.database, QDateTime::currentDateTime(), &error)) << error.toStdString();

    const TableLayout layouts[] = {ExamNoSettingTableLayout(), RosterTableLayout(),
                                   GroupTableLayout(),         ScoreTableLayout(GroupNames(groups), 3),
                                   ItemStatsTableLayout(),     RunInfoTableLayout()};
    EXPECT_EQ(UserTableNames(program.database.connection()),
              QStringList({kExamNoSettingTable, kRosterTable, kGroupTable, kScoreTable, kItemStatsTable,
                           kRunInfoTable}));
    for (const TableLayout &layout : layouts) {
        SCOPED_TRACE(layout.name.toStdString());
        const QList<QVariantList> info = QueryRows(
            program.database, QStringLiteral("SELECT name, type, dflt_value, pk FROM pragma_table_info(%1)")
                                  .arg(QStringLiteral("'%1'").arg(layout.name)));
        // The sizes must agree before the loop, which uses the same index for both lists.
        ASSERT_EQ(info.size(), layout.columns.size());
        for (qsizetype i = 0; i < info.size(); ++i) {
            const ColumnDef &column = layout.columns.at(i);
            SCOPED_TRACE(column.name.toStdString());
            EXPECT_EQ(info.at(i).at(0).toString(), column.name);
            EXPECT_EQ(info.at(i).at(1).toString(), DeclaredType(column.type));
            // SQLite reports a default as the text of its expression, so a zero default is the
            // string "0"; a column without one gives NULL, which QueryRows returns as an invalid
            // QVariant.
            EXPECT_EQ(info.at(i).at(2), column.defaultZero ? QVariant(QStringLiteral("0")) : QVariant());
            // pk is the column's position in the primary key counted from 1, or 0 outside it, so
            // these checks also rule out a key of several columns.
            EXPECT_EQ(info.at(i).at(3).toInt(),
                      column.type == ColumnType::Counter || column.type == ColumnType::Key ? 1 : 0);
            if (column.type != ColumnType::Varchar)
                continue;
            // Widths count characters.
            EXPECT_TRUE(InsertText(program.database, layout.name, column.name,
                                   QString(column.length, QChar(0x738B))));
            // With a width of 10, the ten characters above take thirty bytes in UTF-8 and must
            // fit, while eleven one-byte characters must not. A limit counted in bytes would
            // refuse the first.
            EXPECT_FALSE(InsertText(program.database, layout.name, column.name,
                                    QString(column.length + 1, QLatin1Char('x'))));
        }
    }
    // The exam number is as wide in the roster as in the score table, and as the run's check allows.
    for (const TableLayout &layout : {RosterTableLayout(), ScoreTableLayout({}, 0)}) {
        // indexOf gives -1 for a missing column, so the assertion has to come before at().
        const qsizetype at = layout.columnNames().indexOf(kExamNumberColumn);
        ASSERT_GE(at, 0);
        EXPECT_EQ(layout.columns.at(at).length, kExamNumberLength);
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The statements that keep their old spelling of a table name find the tables of the layout.
TEST(Tables, StatementsWithTheirOwnSpellingNameTheLayoutsTables) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    QString error;
    ASSERT_TRUE(CreateGroupTable(program.database, &error)) << error.toStdString();
    ASSERT_TRUE(CreateItemStatsTable(program.database, &error)) << error.toStdString();
    for (const QString &sql :
         {ExamNoSettingReadSql(), GroupTableDropSql(), ItemStatsReportSql(), WrongCountReportSql()}) {
        // Preparing compiles a statement against the schema without running it, so the drop
        // statement removes nothing that the statements after it need.
        QSqlQuery query(program.database.connection());
        EXPECT_TRUE(query.prepare(sql)) << sql.toStdString();
    }
}
