/*
 * Describes the class table as one list of columns, from which its layout is made and its rows are
 * read, and reads back what a run stored. The fixed columns come first and one column per group
 * follows. A load recovers the group names from the stored table's own columns, then builds the
 * matching list to read the rows, so the column order is part of the stored format.
 */
#include "store/ClassStatsTable.h"

#include "store/ProgramDatabase.h"
#include "store/RowTables.h"
#include "store/Tables.h"

namespace {

// The mean of group `group`'s subtotal, in the groups' order.
RowField<ClassStatsRow> GroupMeanField(size_t group) {
    // The group is captured by value because the field outlives this call. Reading a row through
    // it needs a mean for that group to be present already.
    return {[group](const ClassStatsRow &row) { return QVariant(row.groupMeans.at(group)); },
            [group](ClassStatsRow &row, const QVariant &value) {
                // A fresh row may have no means yet, so the list grows to fit: group 2 on an empty
                // row makes three entries, with the first two 0 until they are set.
                if (row.groupMeans.size() <= group)
                    row.groupMeans.resize(group + 1);
                row.groupMeans[group] = value.toDouble();
            }};
}

} // namespace

RowColumns<ClassStatsRow> ClassStatsColumns(const QStringList &groupNames) {
    using R = ClassStatsRow;
    using F = FigureFormat;
    const ColumnType number = ColumnType::Integer, figure = ColumnType::Float;
    RowColumns<R> columns = {
        {{kClassColumn, ColumnType::Varchar, kClassNameLength}, Field(&R::className), F::Text},
        {{kCountColumn, number}, Field(&R::count), F::Count},
        {{kFullMarksColumn, figure}, Field(&R::fullMarks), F::Points},
        {{QStringLiteral("平均分"), figure}, Field(&R::mean), F::Hundredths},
        {{QStringLiteral("标准差"), figure}, Field(&R::standardDeviation), F::Hundredths},
        {{QStringLiteral("最高分"), figure}, Field(&R::highest), F::Points},
        {{QStringLiteral("最低分"), figure}, Field(&R::lowest), F::Points},
        {{QStringLiteral("中位数"), figure}, Field(&R::median), F::Hundredths},
        {{QStringLiteral("及格人数"), number}, Field(&R::passCount), F::Count},
        {{QStringLiteral("及格率"), figure}, Field(&R::passRate), F::Percent},
        {{QStringLiteral("优秀人数"), number}, Field(&R::excellentCount), F::Count},
        {{QStringLiteral("优秀率"), figure}, Field(&R::excellentRate), F::Percent},
        {{QStringLiteral("低分人数"), number}, Field(&R::lowCount), F::Count},
        {{QStringLiteral("低分率"), figure}, Field(&R::lowRate), F::Percent},
        {{QStringLiteral("均分差"), figure}, Field(&R::meanDifference), F::Hundredths},
    };
    // The groups must stay behind the fixed columns, because LoadStoredClassRun takes every column
    // after those for a group.
    for (qsizetype g = 0; g < groupNames.size(); ++g)
        columns.push_back({{groupNames.at(g), figure}, GroupMeanField(size_t(g)), F::Hundredths});
    return columns;
}

TableLayout ClassStatsTableLayout(const QStringList &groupNames) {
    return LayoutOf(kClassStatsTable, ClassStatsColumns(groupNames));
}

bool LoadStoredClassRun(ProgramDatabase &database, StoredClassRun *run, QString *error) {
    StoredClassRun stored;
    // A missing table is no error: the caller gets a run that is not present, with no groups.
    if (!database.sql().tableExists(kClassStatsTable) || !database.sql().tableExists(kClassCardTable)) {
        *run = stored;
        return true;
    }
    // The group columns by their own names: Qt's driver drops the quotes from a name such as 选"择.
    const QStringList names = database.sql().columnNames(kClassStatsTable);
    // There are 15 fixed columns, so a table of 17 has two groups, at positions 15 and 16.
    stored.groupNames = names.mid(qsizetype(ClassStatsColumns({}).size()));
    bool hasRow = false;
    if (!ReadRows(
            database,
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT 1")
                .arg(kFullMarksColumn, kClassStatsTable, database.sql().insertionOrder()),
            [&](SqlStatement &row) {
                stored.fullMarks = row.columnDouble(0);
                hasRow = true;
            },
            error))
        return false;
    // A table without rows still gives its group names but does not count as a run.
    stored.present = hasRow;
    *run = stored;
    return true;
}

bool LoadClassStats(ProgramDatabase &database, std::vector<ClassStatsRow> *rows, QStringList *groupNames,
                    QString *error) {
    StoredClassRun run;
    if (!LoadStoredClassRun(database, &run, error))
        return false;
    std::vector<ClassStatsRow> read;
    // The run loads successfully even without the table, so it is checked again here and its
    // absence gives no rows. When only KSBJ is missing, the rows are read without their group
    // means.
    if (database.sql().tableExists(kClassStatsTable) &&
        !ReadTableRows(
            database, kClassStatsTable, ClassStatsColumns(run.groupNames),
            [&](ClassStatsRow &&row) { read.push_back(std::move(row)); }, error))
        return false;
    *rows = std::move(read);
    // A caller that does not need the names may pass null.
    if (groupNames)
        *groupNames = run.groupNames;
    return true;
}
