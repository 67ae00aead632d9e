/*
 * States the score band table's columns once, tying each name and stored type to a struct field
 * and a display format, and derives both the table layout and the reading of rows from that list.
 */
#include "store/ScoreBandTable.h"

#include "store/ProgramDatabase.h"
#include "store/RowTables.h"
#include "store/Tables.h"

RowColumns<ScoreBandRow> ScoreBandColumns() {
    using R = ScoreBandRow;
    return {
        {{kClassColumn, ColumnType::Varchar, kClassNameLength}, Field(&R::className), FigureFormat::Text},
        {{QStringLiteral("下限"), ColumnType::Float}, Field(&R::lower), FigureFormat::Points},
        {{QStringLiteral("上限"), ColumnType::Float}, Field(&R::upper), FigureFormat::Points},
        {{kCountColumn, ColumnType::Integer}, Field(&R::count), FigureFormat::Count},
        {{QStringLiteral("比例"), ColumnType::Float}, Field(&R::share), FigureFormat::Percent},
    };
}

TableLayout ScoreBandTableLayout() {
    return LayoutOf(kScoreBandTable, ScoreBandColumns());
}

// A database without the table gives an empty list and success. Rows are collected locally, so a
// failed read leaves `*rows` as it was.
bool LoadScoreBands(ProgramDatabase &database, std::vector<ScoreBandRow> *rows, QString *error) {
    std::vector<ScoreBandRow> read;
    if (database.sql().tableExists(kScoreBandTable) &&
        !ReadTableRows(
            database, kScoreBandTable, ScoreBandColumns(),
            [&](ScoreBandRow &&row) { read.push_back(std::move(row)); }, error))
        return false;
    *rows = std::move(read);
    return true;
}
