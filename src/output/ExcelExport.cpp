/*
 * Gathers the stored results as tables of cells and writes them out as a set of workbooks.
 * openScores prepares the score table, openStatistics the question rates, wrong counts and
 * whatever analyses are stored, and write assigns these tables to files. Both open calls must have
 * succeeded before write, which relies on the tables and on the two flags openStatistics sets.
 */
#include "output/ExcelExport.h"

#include "output/ExportCells.h"
#include "store/ClassTables.h"
#include "store/PaperTables.h"
#include "store/ProgramDatabase.h"
#include "store/Schema.h"
#include "store/TableCounts.h"
#include "store/Tables.h"

// The steps run in order and the first to fail ends the call with its error. The table is checked
// against the captions before its cells are opened.
bool WorkbookExport::openScores(ProgramDatabase &database, const QStringList &groupNames, int questionCount,
                                QString *error) {
    // Captions from the names themselves: the driver drops quote characters from column names.
    m_scores.captions = ScoreExportColumns(groupNames, questionCount);
    // Groups or a key that changed since the run would otherwise give columns the run never filled.
    if (!CheckScoreTable(database, m_scores.captions, QStringList({kTotalColumn, kRankColumn}) + groupNames,
                         error) ||
        !openScoreCells(database, groupNames, questionCount, &m_scores.rows, error) ||
        !CountTableRows(database, kScoreTable, &m_scores.rowCount, error))
        return false;
    return ReadFirstRow(&m_scores, error);
}

bool WorkbookExport::openStatistics(ProgramDatabase &database, QString *error) {
    // Each table's cells are opened and its first row read before the next table is begun.
    if (!openResultCells(database, ResultRows::ItemRatesExport, &m_rates.rows, error) ||
        !ReadFirstRow(&m_rates, error) ||
        !openResultCells(database, ResultRows::WrongCountsExport, &m_wrong.rows, error) ||
        !ReadFirstRow(&m_wrong, error))
        return false;
    qint64 questions = 0;
    if (!CountTableRows(database, kItemStatsTable, &questions, error))
        return false;
    // Both tables take their row count from the item statistics table.
    m_rates.rowCount = m_wrong.rowCount = questions;

    StoredClassRun run;
    if (!LoadStoredClassRun(database, &run, error))
        return false;
    m_hasAnalysis = run.present;
    // Cleared before the early return, so that a repeated call cannot keep the flag of an earlier
    // one. It can therefore be true only when m_hasAnalysis is.
    m_hasPaperAnalysis = false;
    // Results without a stored class run are no error: the rates and wrong counts are still
    // exported.
    if (!m_hasAnalysis)
        return true;
    std::vector<ClassStatsRow> stats;
    QStringList groupNames;
    std::vector<ScoreBandRow> bands;
    std::vector<DataCheckRow> checks;
    QStringList checkClasses;
    if (!LoadClassStats(database, &stats, &groupNames, error) || !LoadScoreBands(database, &bands, error) ||
        !LoadDataChecks(database, &checks, error) || !LoadDataCheckClasses(database, &checkClasses, error))
        return false;
    Hold(&m_classStats, ClassStatsTableLayout(groupNames).columnNames(),
         ColumnCells(ClassStatsColumns(groupNames), stats));
    Hold(&m_scoreBands, ScoreBandTableLayout().columnNames(), ColumnCells(ScoreBandColumns(), bands));
    // The class comes from a list of its own and not from the check rows' layout, so its caption
    // is put in front here.
    Hold(&m_dataChecks, QStringList(kClassColumn) + DataCheckTableLayout().columnNames(),
         DataCheckCells(checks, checkClasses));

    PaperAnalysisTables paper;
    if (!LoadPaperTables(database, &paper, &m_hasPaperAnalysis, error))
        return false;
    if (!m_hasPaperAnalysis)
        return true;
    // The whole paper has a single set of figures; an array of one lets it pass through
    // ColumnCells like the tables of many rows.
    const PaperFigures figures[] = {paper.paper};
    Hold(&m_paperFigures, PaperFiguresTableLayout().columnNames(),
         ColumnCells(PaperFiguresColumns(), figures));
    Hold(&m_itemFigures, ItemFiguresTableLayout().columnNames(),
         ColumnCells(ItemFiguresColumns(), paper.items));
    Hold(&m_optionCounts, OptionCountTableLayout().columnNames(),
         ColumnCells(OptionCountColumns(), paper.options));
    Hold(&m_classItemRates, ClassItemTableLayout().columnNames(),
         ColumnCells(ClassItemColumns(), paper.classRates));
    return true;
}

bool WorkbookExport::write(const QString &target, const WriteProgress &progress,
                           std::vector<WrittenWorkbook> *written, QString *error) {
    const WorkbookFormat format = WorkbookFormatOf(target);
    // The positions matter below: the first two companions are used in every case, the third for
    // the class analysis and the last for the paper analysis. Since a paper analysis implies a
    // class analysis, the two do not claim the same name.
    const QStringList companions = CompanionWorkbooks(target, m_hasAnalysis, m_hasPaperAnalysis);
    std::vector<PlannedWorkbook> workbooks = {{target, {{QString(), &m_scores}}},
                                              {companions.at(0), {{QString(), &m_rates}}},
                                              {companions.at(1), {{QString(), &m_wrong}}}};
    const bool analyses = !LeavesAnalysesOut(format);
    // A format that leaves the analyses out still gets the scores, rates and wrong counts, even
    // when analyses are stored.
    if (m_hasAnalysis && analyses)
        workbooks.push_back({companions.at(2),
                             {{kClassStatsSheet, &m_classStats},
                              {kScoreBandSheet, &m_scoreBands},
                              {kDataCheckSheet, &m_dataChecks}}});
    if (m_hasPaperAnalysis && analyses)
        workbooks.push_back({companions.back(),
                             {{kPaperFiguresSheet, &m_paperFigures},
                              {kItemFiguresSheet, &m_itemFigures},
                              {kOptionCountSheet, &m_optionCounts},
                              {kClassItemSheet, &m_classItemRates}}});
    // Reset for each write, so that an earlier cancellation does not carry over into this one.
    m_cancelled = false;
    return WriteWorkbooks(workbooks, format, progress, &m_cancelled, written, error);
}
