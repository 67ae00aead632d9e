/*
 * Feeds the analysis with cards from CJK and writes its results into four tables. ClassTableWriter
 * has to be used in order: start makes the tables empty and prepares the inserts, addStats and
 * addBand store rows as they arrive, and finish adds the cards and checks. WriteClassTables runs
 * the same sequence over results already held in memory.
 */
#include "store/ClassTables.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"

bool ForEachAnalysisCard(ProgramDatabase &database, const QStringList &groupNames,
                         const AnalysisCardSink &take, QString *error) {
    QStringList columns = {kIdColumn, kExamNumberColumn, kTotalColumn};
    for (const QString &group : groupNames)
        columns.append(QuoteIdent(group));
    // One buffer serves every card, so the sink must copy any subtotals it wants to keep after its
    // call returns.
    std::vector<double> groups(size_t(groupNames.size()));
    return ReadRows(
        database,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 IS NOT NULL ORDER BY %4")
            .arg(columns.join(QLatin1Char(',')), kScoreTable, kExamNumberColumn, kIdColumn),
        [&](SqlStatement &row) {
            // The subtotals follow the ID, exam number and total, so group 0 is column 3.
            for (size_t g = 0; g < groups.size(); ++g)
                groups[g] = row.columnDouble(int(g) + 3);
            take(row.columnInt(0), row.columnText(1), row.columnDouble(2), groups.data());
        },
        error);
}

bool ClassTableWriter::start(ProgramDatabase &database, const QStringList &groupNames, QString *error) {
    // Kept for finish, so the database must outlive the writer's use.
    m_database = &database;
    for (const TableLayout &layout : {ClassCardTableLayout(), ClassStatsTableLayout(groupNames),
                                      ScoreBandTableLayout(), DataCheckTableLayout()})
        if (!ReplaceTable(database, layout, error))
            return false;
    // The inserts are prepared only after all tables are replaced, since they name the columns of
    // the new ones, group columns included.
    return m_stats.prepare(database, kClassStatsTable, ClassStatsColumns(groupNames), error) &&
           m_bands.prepare(database, kScoreBandTable, ScoreBandColumns(), error);
}

bool ClassTableWriter::finish(const ClassTables &tables, QString *error) {
    return WriteClassCards(*m_database, tables, error) &&
           WriteTableRows(*m_database, kDataCheckTable, DataCheckColumns(), tables.checks, error);
}

bool WriteClassTables(ProgramDatabase &database, const ClassTables &tables, QString *error) {
    ClassTableWriter writer;
    if (!writer.start(database, tables.groupNames, error))
        return false;
    for (const ClassStatsRow &row : tables.stats)
        if (!writer.addStats(row, error))
            return false;
    for (const ScoreBandRow &row : tables.bands)
        if (!writer.addBand(row, error))
            return false;
    return writer.finish(tables, error);
}
