#pragma once

#include "analysis/ClassAnalysis.h"
#include "paper/ClassRows.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ProgramDatabase;

// The analyzer of a run with the stored settings and roster: `origins` holds the card files (and,
// for a rebuild, each card's file and line). Fails on stored settings that are refused.
bool PrepareClassAnalyzer(ProgramDatabase &database, const QStringList &groupNames, CardOrigins origins,
                          std::unique_ptr<ClassAnalyzer> *analyzer, QString *error);
// Computes and writes the class tables once every card has been added, inside the caller's
// transaction; `*checks` sums up the data checks.
bool WriteClassAnalysis(ProgramDatabase &database, ClassAnalyzer &analyzer, double fullMarks,
                        DataCheckSummary *checks, QString *error);

// Builds the class tables (KSBJ, BJTJ, FSD, SJJC) from the cards stored in CJK with the stored
// analysis settings, inside the caller's transaction: `origins` tells each card's file and line,
// `fullMarks` the run's full marks, `groupNames` CJK's group columns. `*checks` sums up the data checks.
bool BuildClassTables(ProgramDatabase &database, const QStringList &groupNames, double fullMarks,
                      CardOrigins origins, DataCheckSummary *checks, QString *error);

// What the user is told when the database holds no run to analyse.
inline const QString kClassAnalysisNeedsRun =
    QStringLiteral("数据库中还没有班级分析所需的统计结果（上次统计之前的版本没有它们），请先统计。");

// Stores `settings` and rebuilds the class tables from the results of the last run, without scoring
// again, in one transaction: on failure the settings and the tables stay as they were. The analysis
// settings dialog and `quillmark analyze` both call this.
// `groupPercent`, when given, is the paper analysis's upper/lower group share in hundredths (one of
// kGroupPercents), stored in the same transaction.
bool RebuildClassAnalysis(ProgramDatabase &database, const AnalysisSettings &settings,
                          DataCheckSummary *checks, QString *error,
                          std::optional<int> groupPercent = std::nullopt);

// What the analysis settings dialog's OK did.
enum class SettingsApplied { Rebuilt, StoredForNextRun };
// Stores `settings` and rebuilds the class tables, as RebuildClassAnalysis does; when the database
// holds no run to rebuild from (none yet, or one of a version without the class analysis), only stores
// them, for the next run. One transaction: on failure nothing changes.
bool ApplyAnalysisSettings(ProgramDatabase &database, const AnalysisSettings &settings,
                           SettingsApplied *applied, DataCheckSummary *checks, QString *error,
                           std::optional<int> groupPercent = std::nullopt);
