/*
 * Runs the class analysis over cards held in the database. PrepareClassAnalyzer loads the stored
 * settings and the roster, the analyzer takes the cards one by one, and WriteClassAnalysis
 * finishes it and stores the tables. BuildClassTables chains these steps; RebuildClassAnalysis
 * puts them in one transaction with the saving of new settings, so that settings and tables change
 * together.
 */
#include "app/ClassAnalysis.h"

#include "scoring/Ranking.h"
#include "store/ClassTables.h"
#include "store/ProgramDatabase.h"
#include "store/Transaction.h"

bool PrepareClassAnalyzer(ProgramDatabase &dm, const QStringList &groupNames, CardOrigins origins,
                          std::unique_ptr<ClassAnalyzer> *analyzer, QString *error) {
    AnalysisSettings settings;
    AnalysisLines lines;
    std::vector<RosterClassEntry> roster;
    if (!LoadAnalysisSettings(dm, &settings, error) || !ParseAnalysisSettings(settings, &lines, error) ||
        !LoadRosterClasses(dm, &roster, error))
        return false;
    *analyzer = std::make_unique<ClassAnalyzer>(lines, groupNames, std::move(origins), std::move(roster),
                                                &CompetitionRanks);
    return true;
}

bool WriteClassAnalysis(ProgramDatabase &dm, ClassAnalyzer &analyzer, double fullMarks,
                        DataCheckSummary *checks, QString *error) {
    ClassTables tables;
    if (!analyzer.finish(fullMarks, &tables, error) || !WriteClassTables(dm, tables, error))
        return false;
    // A caller that wants no summary passes null.
    if (checks)
        *checks = SummarizeDataChecks(tables.checks);
    return true;
}

bool BuildClassTables(ProgramDatabase &dm, const QStringList &groupNames, double fullMarks,
                      CardOrigins origins, DataCheckSummary *checks, QString *error) {
    std::unique_ptr<ClassAnalyzer> analyzer;
    // The chain stops at the first false, so no table is written unless the pass over the cards
    // has succeeded.
    return PrepareClassAnalyzer(dm, groupNames, std::move(origins), &analyzer, error) &&
           ForEachAnalysisCard(
               dm, groupNames,
               [&](qint64 id, std::string_view examNumber, double total, const double *groups) {
                   analyzer->addCard(id, examNumber, total, groups);
               },
               error) &&
           WriteClassAnalysis(dm, *analyzer, fullMarks, checks, error);
}

bool RebuildClassAnalysis(ProgramDatabase &dm, const AnalysisSettings &settings, DataCheckSummary *checks,
                          QString *error) {
    if (!dm.isConnected()) {
        *error = QStringLiteral("数据库 %1 没有打开，无法分析。").arg(dm.databasePath());
        return false;
    }
    AnalysisLines lines;
    // Parsed before the transaction, so settings that cannot be used fail without a write.
    if (!ParseAnalysisSettings(settings, &lines, error))
        return false;
    DataCheckSummary found;
    const bool done = RunInTransaction(
        dm.connection(), QStringLiteral("班级分析"),
        [&](QString *failure) {
            StoredClassRun run;
            CardOrigins origins;
            if (!LoadStoredClassRun(dm, &run, failure))
                return false;
            if (!run.present) {
                *failure = kClassAnalysisNeedsRun;
                return false;
            }
            // The settings have to be saved first: BuildClassTables gets none passed, and
            // PrepareClassAnalyzer reads them back from the database.
            return SaveAnalysisSettings(dm, settings, failure) && LoadCardOrigins(dm, &origins, failure) &&
                   BuildClassTables(dm, run.groupNames, run.fullMarks, std::move(origins), &found, failure);
        },
        error);
    // Kept in found until the transaction has succeeded, so a failed run leaves *checks untouched.
    if (done && checks)
        *checks = found;
    return done;
}
