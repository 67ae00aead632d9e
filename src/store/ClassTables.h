#pragma once

#include "paper/ClassRows.h"
#include "paper/RosterEntries.h"
#include "paper/RosterRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class ProgramDatabase;
class SqlStatement;

// Reads and writes of the class analysis's tables (KSBJ, BJTJ, FSD, SJJC), its settings (FXSet) and the
// roster's classes (XMBJ). On failure `*error` is the SQL error box text unless said otherwise.

// FXSet's row; the defaults when the table or its row is missing. A stored class source other than
// "roster" reads as by file.
bool LoadAnalysisSettings(ProgramDatabase &database, AnalysisSettings *settings, QString *error);
// Replaces FXSet's row (creating the table when missing); the caller holds the transaction.
bool SaveAnalysisSettings(ProgramDatabase &database, const AnalysisSettings &settings, QString *error);

// XMK's entries in ID order, each with its class from XMBJ (the first for its exam number; none when
// XMBJ is missing or has none).
bool LoadRosterClasses(ProgramDatabase &database, RosterEntries *roster, QString *error);

// What the last run left for the analysis: whether the class tables are there (a database of an
// older version, or without a run, lacks them), the run's full marks and its group columns.
struct StoredClassRun {
    bool present = false;
    double fullMarks = 0;
    QStringList groupNames;
};
bool LoadStoredClassRun(ProgramDatabase &database, StoredClassRun *run, QString *error);

// KSBJ's files and lines in ID order, as the run recorded them.
bool LoadCardOrigins(ProgramDatabase &database, CardOrigins *origins, QString *error);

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
    ClassTableWriter();
    ~ClassTableWriter();
    // Drops and recreates KSBJ, BJTJ (with a column per group), FSD and SJJC.
    bool start(ProgramDatabase &database, const QStringList &groupNames, QString *error);
    bool addStats(const ClassStatsRow &row, QString *error);
    bool addBand(const ScoreBandRow &row, QString *error);
    // KSBJ's and SJJC's rows from `tables`.
    bool finish(const ClassTables &tables, QString *error);

private:
    ProgramDatabase *m_database = nullptr;
    std::unique_ptr<SqlStatement> m_stats;
    std::unique_ptr<SqlStatement> m_bands;
    QByteArray m_className;
};

// Drops and recreates KSBJ, BJTJ, FSD and SJJC with `tables`; the caller holds the transaction.
bool WriteClassTables(ProgramDatabase &database, const ClassTables &tables, QString *error);

// The stored tables, for the reports, the slips and the workbook, in the order they were written:
// BJTJ's rows (classes in their order, ClassNameLess, 全体 last) with its group columns' names,
bool LoadClassStats(ProgramDatabase &database, std::vector<ClassStatsRow> *rows, QStringList *groupNames,
                    QString *error);
// FSD's rows (per class, top band first),
bool LoadScoreBands(ProgramDatabase &database, std::vector<ScoreBandRow> *rows, QString *error);
// SJJC's rows,
bool LoadDataChecks(ProgramDatabase &database, std::vector<DataCheckRow> *rows, QString *error);
// the class of each of SJJC's rows, in the same order: a card's from KSBJ (found by its file and line);
// a roster entry's, which has no card, from the roster when classes come from it (未分班 when it has
// none), otherwise empty.
bool LoadDataCheckClasses(ProgramDatabase &database, QStringList *classes, QString *error);
