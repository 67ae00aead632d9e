/*
 * Turns cards, the stored settings and the roster into the class analysis tables, and stores
 * changed settings together with tables rebuilt from the last run. PrepareClassAnalyzer makes the
 * analyzer, cards are then added to it, and WriteClassAnalysis finishes it and writes the results;
 * BuildClassTables runs these steps over the stored cards. StoreAndRebuild wraps that in one
 * transaction and saves the settings first, because the analyzer gets its settings from the
 * database and not from the caller.
 */
#include "app/ClassAnalysisFlow.h"

#include "app/PaperAnalysisFlow.h"
#include "scoring/Ranking.h"
#include "store/RunKeys.h"
#include "store/ClassTables.h"
#include "store/PaperTables.h"
#include "store/ProgramDatabase.h"
#include "store/Transaction.h"

bool PrepareClassAnalyzer(ProgramDatabase &database, const QStringList &groupNames, CardOrigins origins,
                          std::unique_ptr<ClassAnalyzer> *analyzer, QString *error) {
    AnalysisSettings settings;
    AnalysisLines lines;
    RosterEntries roster;
    // Each step runs only when the one before it succeeded, so `*error` tells of the first failure
    // and `*analyzer` is left as it was.
    if (!LoadAnalysisSettings(database, &settings, error) ||
        !ParseAnalysisSettings(settings, &lines, error) || !LoadRosterClasses(database, &roster, error))
        return false;
    *analyzer = std::make_unique<ClassAnalyzer>(lines, groupNames, std::move(origins), std::move(roster),
                                                &CompetitionRanks);
    return true;
}

bool WriteClassAnalysis(ProgramDatabase &database, ClassAnalyzer &analyzer, double fullMarks,
                        DataCheckSummary *checks, QString *error) {
    ClassTables tables;
    ClassTableWriter writer;
    // Statistics and score band rows go to the writer one at a time through these callbacks, while
    // the other results come back together in `tables`.
    const ClassRowSink rows{
        [&](const ClassStatsRow &row, QString *failure) { return writer.addStats(row, failure); },
        [&](const ScoreBandRow &row, QString *failure) { return writer.addBand(row, failure); }};
    // The order matters: the writer must be started before analyzer.finish() can send it rows, and
    // writer.finish() needs the `tables` that analyzer.finish() has filled.
    if (!writer.start(database, analyzer.groupNames(), error) ||
        !analyzer.finish(fullMarks, &tables, rows, error) || !writer.finish(tables, error))
        return false;
    if (checks)
        *checks = SummarizeDataChecks(tables.checks, qint64(tables.cards.ids.size()));
    return true;
}

bool BuildClassTables(ProgramDatabase &database, const QStringList &groupNames, double fullMarks,
                      CardOrigins origins, DataCheckSummary *checks, QString *error) {
    // The lines that were no cards are not in CJK: the run's findings about them stay.
    std::vector<DataCheckRow> found;
    // Read before the class tables are written, while the findings of the run are still there to
    // be carried over.
    if (!LoadDataChecks(database, &found, error))
        return false;
    std::unique_ptr<ClassAnalyzer> analyzer;
    if (!PrepareClassAnalyzer(database, groupNames, std::move(origins), &analyzer, error))
        return false;
    for (DataCheckRow &row : found) {
        // Only findings of this kind are handed on; rows of other kinds are dropped here.
        if (row.kind == DataCheckKind::ShortLine)
            analyzer->addShortLine(std::move(row));
    }
    // Each card goes straight from the reader into the analyzer. Writing starts only after the
    // whole pass succeeded, so a read error never leads to tables made from part of the cards.
    return ForEachAnalysisCard(
               database, groupNames,
               [&](qint64 id, std::string_view examNumber, double total, const double *groups) {
                   analyzer->addCard(id, examNumber, total, groups);
               },
               error) &&
           WriteClassAnalysis(database, *analyzer, fullMarks, checks, error);
}

namespace {

// Stores `settings` and rebuilds the tables in one transaction; without a run to rebuild from it stores
// them alone when `storeWithoutRun`, and otherwise fails. `*rebuilt` tells which happened.
bool StoreAndRebuild(ProgramDatabase &database, const AnalysisSettings &settings,
                     std::optional<int> groupPercent, bool storeWithoutRun, bool *rebuilt,
                     DataCheckSummary *checks, QString *error) {
    if (!database.isConnected()) {
        *error = QStringLiteral("数据库 %1 没有打开，无法分析。").arg(database.databasePath());
        return false;
    }
    AnalysisLines lines;
    // Settings that do not parse are refused here, before a transaction is begun.
    if (!ParseAnalysisSettings(settings, &lines, error))
        return false;
    DataCheckSummary found;
    // Declared outside the lambda because the run itself is local to it, and the code after the
    // transaction must still know whether there was one.
    bool present = false;
    const bool done = RunInTransaction(
        database.sql(), QStringLiteral("班级分析"),
        [&](QString *failure) {
            StoredClassRun run;
            CardOrigins origins;
            if (!LoadStoredClassRun(database, &run, failure))
                return false;
            present = run.present;
            // Failing here comes before the first save, so a caller that insists on a rebuild gets
            // the message with nothing stored.
            if (!present && !storeWithoutRun) {
                *failure = kClassAnalysisNeedsRun;
                return false;
            }
            // Lines are checked against the full marks of the results they will be used on.
            if (!CheckAnalysisLines(lines, present ? std::optional<double>(run.fullMarks) : std::nullopt,
                                    failure))
                return false;
            // Must precede BuildClassTables, which reads the settings back from the database and
            // would otherwise compute with the old ones. Likewise BuildPaperTables is not passed
            // the group share. Without a `groupPercent` the stored share is left alone.
            if (!SaveAnalysisSettings(database, settings, failure) ||
                (groupPercent && !SaveGroupPercent(database, *groupPercent, failure)))
                return false;
            // Success with nothing built: the transaction keeps the settings, and `found` stays as
            // it was default constructed.
            if (!present)
                return true;
            AnswerKeys keys;
            bool keysKept = false;
            // Results of a version without BZDA get the class analysis only: the paper analysis needs
            // the key they were scored with.
            return LoadCardOrigins(database, &origins, failure) &&
                   BuildClassTables(database, run.groupNames, run.fullMarks, std::move(origins), &found,
                                    failure) &&
                   LoadRunKeys(database, &keys, &keysKept, failure) &&
                   (!keysKept || BuildPaperTables(database, keys, failure));
        },
        error);
    // The outputs are set only below this point, so after a failure `*rebuilt` and `*checks` keep
    // the caller's values.
    if (!done)
        return false;
    *rebuilt = present;
    if (checks)
        *checks = found;
    return true;
}

} // namespace

bool RebuildClassAnalysis(ProgramDatabase &database, const AnalysisSettings &settings,
                          DataCheckSummary *checks, QString *error, std::optional<int> groupPercent) {
    bool rebuilt = false;
    // With `storeWithoutRun` false, success implies that the tables were rebuilt, so `rebuilt`
    // needs no look.
    return StoreAndRebuild(database, settings, groupPercent, false, &rebuilt, checks, error);
}

bool ApplyAnalysisSettings(ProgramDatabase &database, const AnalysisSettings &settings,
                           SettingsApplied *applied, DataCheckSummary *checks, QString *error,
                           std::optional<int> groupPercent) {
    bool rebuilt = false;
    if (!StoreAndRebuild(database, settings, groupPercent, true, &rebuilt, checks, error))
        return false;
    *applied = rebuilt ? SettingsApplied::Rebuilt : SettingsApplied::StoredForNextRun;
    return true;
}
