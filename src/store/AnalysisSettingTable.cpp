/*
 * Keeps the analysis settings as a single row of text: saving replaces the table's content with
 * one row, and loading reads one row back. Both address columns by position, so their order must
 * stay the same.
 */
#include "store/AnalysisSettingTable.h"

#include "common/StringHelpers.h"
#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/TableRows.h"
#include "store/Tables.h"

// A missing table is no failure: `*settings` then gets the defaults of AnalysisSettings. When
// reading fails it stays untouched, as the row goes into a local copy first.
bool LoadAnalysisSettings(ProgramDatabase &database, AnalysisSettings *settings, QString *error) {
    AnalysisSettings loaded;
    if (database.sql().tableExists(kAnalysisSettingTable) &&
        !ReadRows(
            database,
            QStringLiteral("%1 LIMIT 1")
                .arg(SelectSql(AnalysisSettingTableLayout(), database.sql().insertionOrder())),
            [&](SqlStatement &row) {
                loaded.passLine = Utf8(row.columnText(0));
                loaded.excellentLine = Utf8(row.columnText(1));
                loaded.lowLine = Utf8(row.columnText(2));
                loaded.bandWidth = Utf8(row.columnText(3));
                // Any text other than kClassSourceRoster counts as File.
                loaded.classSource =
                    Utf8(row.columnText(4)) == kClassSourceRoster ? ClassSource::Roster : ClassSource::File;
            },
            error))
        return false;
    *settings = loaded;
    return true;
}

bool SaveAnalysisSettings(ProgramDatabase &database, const AnalysisSettings &settings, QString *error) {
    const TableLayout layout = AnalysisSettingTableLayout();
    QSqlQuery command(database.connection());
    if (!RunSql(command, database.sql().createTableSql(layout, true), error) ||
        !RunSql(command, QStringLiteral("DELETE FROM %1").arg(QuoteIdent(layout.name)), error))
        return false;
    // Converted up front, so that the bytes outlive the whole insert.
    const QByteArray texts[] = {
        settings.passLine.toUtf8(), settings.excellentLine.toUtf8(), settings.lowLine.toUtf8(),
        settings.bandWidth.toUtf8(),
        (settings.classSource == ClassSource::Roster ? kClassSourceRoster : kClassSourceFile).toUtf8()};
    // The single element stands for the one row; its value is ignored.
    return InsertRows(
        database, layout, std::vector<int>{0},
        [&](SqlStatement &insert, int) {
            // Parameters count from 1, columns from 0: texts[4], the class source, is bound as 5
            // and read back as column 4.
            for (int i = 0; i < 5; ++i)
                insert.bindText(i + 1, View(texts[i]));
        },
        error);
}
