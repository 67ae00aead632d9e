#pragma once

#include "paper/ClassRows.h"
#include "store/AnalysisSettingTable.h"
#include "store/ClassCardTable.h"
#include "store/ClassStatsTable.h"
#include "store/DataCheckTable.h"
#include "store/RosterClassTable.h"
#include "store/RowTables.h"
#include "store/ScoreBandTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

class ProgramDatabase;

// The class analysis's tables together: the cards it reads from CJK, and the writer of KSBJ, BJTJ, FSD
// and SJJC. Each table's own reads are in its header, included here. On failure `*error` is the SQL
// error box text.

// Calls `take` with every card of CJK in ID order (the average row, which has no exam number, left
// out): its ID, exam number (UTF-8), total and the subtotal of each of `groupNames`.
using AnalysisCardSink =
    std::function<void(qint64 id, std::string_view examNumber, double total, const double *groupScores)>;
bool ForEachAnalysisCard(ProgramDatabase &database, const QStringList &groupNames,
                         const AnalysisCardSink &take, QString *error);

// Writes the class tables while the analysis hands over the class table's rows and the bands one at a
// time (ClassAnalyzer::finish), then the cards and the data checks: a run of a million classes never
// holds their rows. The caller holds the transaction.
class ClassTableWriter {
public:
    // Drops and recreates KSBJ, BJTJ (with a column per group), FSD and SJJC.
    bool start(ProgramDatabase &database, const QStringList &groupNames, QString *error);
    bool addStats(const ClassStatsRow &row, QString *error) { return m_stats.add(row, error); }
    bool addBand(const ScoreBandRow &row, QString *error) { return m_bands.add(row, error); }
    // KSBJ's and SJJC's rows from `tables`.
    bool finish(const ClassTables &tables, QString *error);

private:
    ProgramDatabase *m_database = nullptr;
    RowWriter<ClassStatsRow> m_stats;
    RowWriter<ScoreBandRow> m_bands;
};

// Drops and recreates KSBJ, BJTJ, FSD and SJJC with `tables`; the caller holds the transaction.
bool WriteClassTables(ProgramDatabase &database, const ClassTables &tables, QString *error);
