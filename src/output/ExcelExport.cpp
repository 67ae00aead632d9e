#include "output/ExcelExport.h"

#include "common/AtomicFile.h"
#include "common/Files.h"
#include "output/WorkbookWriters.h"
#include "output/xlsx/XlsxTableWriter.h"
#include "store/ClassTables.h"
#include "store/PaperTables.h"
#include "store/ProgramDatabase.h"
#include "store/Schema.h"
#include "store/TableCounts.h"
#include "store/Tables.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Takes the captions (unless given) and reads the first row of rows just opened.
bool ReadFirstRow(ExportSource *source, QString *error) {
    if (source->captions.isEmpty())
        source->captions = source->rows.columnNames();
    QString readError;
    source->hasRow = source->rows.next(&readError);
    if (readError.isEmpty())
        return true;
    *error = readError;
    return false;
}

// Counts the job's rows for its progress: each record once as it is read, once as it is written (a
// writer that streams does both at once).
class ExportSteps {
public:
    ExportSteps(const WriteProgress &progress, qint64 total) : m_progress(progress), m_total(total) {}
    // False once the user has cancelled.
    bool reach(qint64 done) {
        m_done = done;
        m_stopped = m_stopped || (m_progress && !m_progress(done, m_total));
        return !m_stopped;
    }
    qint64 done() const { return m_done; }
    bool stopped() const { return m_stopped; }

private:
    const WriteProgress &m_progress;
    qint64 m_total;
    qint64 m_done = 0;
    bool m_stopped = false;
};

// A row read beforehand, as cells; its texts live in `texts`.
void HeldCells(const QList<QVariant> &row, std::vector<QByteArray> *texts, std::vector<TableCell> *cells) {
    texts->clear();
    texts->reserve(size_t(row.size()));
    cells->assign(size_t(row.size()), TableCell());
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QVariant &value = row.at(i);
        TableCell &cell = (*cells)[size_t(i)];
        if (value.isNull())
            continue;
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            cell.kind = TableCell::Kind::Integer;
            cell.integer = value.toLongLong();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            cell.kind = TableCell::Kind::Real;
            cell.real = value.toDouble();
            break;
        default:
            texts->push_back(value.toString().toUtf8());
            cell.kind = TableCell::Kind::Text;
            cell.text = std::string_view(texts->back().constData(), size_t(texts->back().size()));
        }
    }
}

// Hands every row of `source` to `writer`; false when cancelled or, with `*error`, when a read failed.
bool AppendRows(ExportSource &source, WorkbookWriter &writer, ExportSteps &steps, qint64 *records,
                QString *error) {
    std::vector<TableCell> cells;
    if (source.held) {
        std::vector<QByteArray> texts;
        for (const QList<QVariant> &row : std::as_const(source.heldRows)) {
            HeldCells(row, &texts, &cells);
            writer.appendRow(cells.data(), int(cells.size()));
            ++*records;
            if (!steps.reach(steps.done() + 1))
                return false;
        }
        return true;
    }
    const int columns = int(source.captions.size());
    cells.resize(size_t(columns));
    QString readError;
    for (bool more = source.hasRow; more; more = source.rows.next(&readError)) {
        for (int i = 0; i < columns; ++i)
            cells[size_t(i)] = source.rows.cell(i);
        writer.appendRow(cells.data(), columns);
        ++*records;
        if (!steps.reach(steps.done() + 1))
            return false;
    }
    if (readError.isEmpty())
        return true;
    *error = readError;
    return false;
}

// A workbook to write: its path and its tables, each with the name of its sheet (empty for a workbook of
// one table on "Sheet 1", …).
struct PlannedWorkbook {
    QString path;
    std::vector<std::pair<QString, ExportSource *>> tables;
};

// Why a table cannot go into a workbook of `format`; empty when it can.
QString SheetLimitRefusal(const PlannedWorkbook &workbook, WorkbookFormat format) {
    const SheetLimits limits = SheetLimitsOf(format);
    for (const auto &[sheet, source] : workbook.tables) {
        const QString what =
            sheet.isEmpty()
                ? QDir::toNativeSeparators(workbook.path)
                : QStringLiteral("%1 的工作表“%2”").arg(QDir::toNativeSeparators(workbook.path), sheet);
        if (source->captions.size() > limits.columns)
            return QStringLiteral(
                       "无法写出 %1：它有 %2 列，而 Excel 97-2003 工作簿（.xls）一个工作表最多只能有 %3 "
                       "列。请改为导出 Excel 工作簿（.xlsx），它一个工作表可以有 %4 列。")
                .arg(what)
                .arg(source->captions.size())
                .arg(limits.columns)
                .arg(kXlsxMaxColumns);
        if (source->rowCount + 1 > limits.rows)
            return QStringLiteral(
                       "无法写出 %1：它有 %2 行（含标题行），而 Excel 工作簿（.xlsx）一个工作表最多只能有 "
                       "%3 行。请改为导出 CSV 文件（.csv）或 Excel 97-2003 工作簿（.xls）。")
                .arg(what)
                .arg(source->rowCount + 1)
                .arg(limits.rows);
    }
    return {};
}

// Writes every workbook to a temporary beside its target and only then gives them their names, so a
// failure in any of them, or a cancel, leaves every file of those names as it was and no temporary.
bool WriteWorkbooks(const std::vector<PlannedWorkbook> &workbooks, WorkbookFormat format,
                    const WriteProgress &progress, bool *cancelled, std::vector<WrittenWorkbook> *written,
                    QString *error) {
    // Refused before any file is made.
    for (const PlannedWorkbook &workbook : workbooks) {
        if (const QString refusal = SheetLimitRefusal(workbook, format); !refusal.isEmpty()) {
            *error = refusal;
            return false;
        }
    }
    // Read and write are one step when the writer streams; the .xls writer also counts its caption rows
    // as it encodes. A streaming workbook counts one step when it is complete.
    const bool streams = format != WorkbookFormat::Xls;
    qint64 total = 0;
    for (const PlannedWorkbook &workbook : workbooks) {
        for (const auto &[sheet, source] : workbook.tables)
            total += streams ? source->rowCount : 2 * source->rowCount + 1;
        total += streams ? 1 : 0;
    }
    ExportSteps steps(progress, total);
    std::vector<std::unique_ptr<AtomicFile>> files;
    for (const PlannedWorkbook &workbook : workbooks) {
        auto file = std::make_unique<AtomicFile>(workbook.path);
        if (!file->open(error))
            return false;
        const std::unique_ptr<WorkbookWriter> writer = MakeWorkbookWriter(format);
        QString reason;
        if (!writer->begin(*file, &reason)) {
            *error = CannotWriteFile(workbook.path, reason);
            return false;
        }
        WrittenWorkbook done{workbook.path, {}};
        for (const auto &[sheet, source] : workbook.tables) {
            writer->startTable(sheet, source->captions);
            qint64 records = 0;
            if (!AppendRows(*source, *writer, steps, &records, error)) {
                if (steps.stopped())
                    break;
                return false;
            }
            done.tables.push_back({sheet, records, writer->tableSheets()});
        }
        if (steps.stopped())
            break;
        const qint64 before = steps.done();
        const bool complete = writer->end([&](qint64 rows) { return steps.reach(before + rows); }, &reason) &&
                              (!streams || steps.reach(before + 1));
        if (steps.stopped())
            break;
        if (!file->finish(error))
            return false;
        if (!complete) {
            *error = CannotWriteFile(workbook.path, reason);
            return false;
        }
        written->push_back(done);
        files.push_back(std::move(file));
    }
    if (steps.stopped()) {
        *cancelled = true;
        written->clear();
        return false;
    }
    for (const std::unique_ptr<AtomicFile> &file : files) {
        if (!file->commit(error))
            return false;
    }
    return true;
}

// Rows read beforehand, with their captions.
void Hold(ExportSource *source, const QStringList &captions, QList<QList<QVariant>> rows) {
    source->captions = captions;
    source->held = true;
    source->rowCount = rows.size();
    source->heldRows = std::move(rows);
}

// An empty text (no name, no file) leaves its cell empty.
QVariant TextOrNull(const QString &text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QList<QList<QVariant>> ClassStatsCells(const std::vector<ClassStatsRow> &stats) {
    QList<QList<QVariant>> rows;
    for (const ClassStatsRow &s : stats) {
        QList<QVariant> row = {s.className,         s.count,    s.fullMarks,      s.mean,
                               s.standardDeviation, s.highest,  s.lowest,         s.median,
                               s.passCount,         s.passRate, s.excellentCount, s.excellentRate,
                               s.lowCount,          s.lowRate,  s.meanDifference};
        for (const double mean : s.groupMeans)
            row.append(mean);
        rows.append(row);
    }
    return rows;
}

QList<QList<QVariant>> ScoreBandCells(const std::vector<ScoreBandRow> &bands) {
    QList<QList<QVariant>> rows;
    for (const ScoreBandRow &b : bands)
        rows.append({b.className, b.lower, b.upper, b.count, b.share});
    return rows;
}

QList<QList<QVariant>> DataCheckCells(const std::vector<DataCheckRow> &checks, const QStringList &classes) {
    QList<QList<QVariant>> rows;
    for (size_t i = 0; i < checks.size(); ++i) {
        const DataCheckRow &c = checks[i];
        rows.append({TextOrNull(classes.value(qsizetype(i))), DataCheckKindText(c.kind), c.examNumber,
                     TextOrNull(c.name), TextOrNull(c.file), c.line == 0 ? QVariant() : QVariant(c.line),
                     c.length == 0 ? QVariant() : QVariant(c.length)});
    }
    return rows;
}

// An empty figure leaves its cell empty.
QVariant NumberOrNull(const std::optional<double> &value) {
    return value ? QVariant(*value) : QVariant();
}

// The paper quality analysis's tables as stored, one list of cells per table.
QList<QList<QVariant>> PaperFigureCells(const PaperFigures &p) {
    return {{p.itemCount, p.cardCount, p.fullMarks, NumberOrNull(p.mean), NumberOrNull(p.standardDeviation),
             NumberOrNull(p.reliability), NumberOrNull(p.measurementError), p.groupPercent / 100.0,
             p.groupSize}};
}

QList<QList<QVariant>> ItemFigureCells(const std::vector<ItemFigures> &items) {
    QList<QList<QVariant>> rows;
    for (const ItemFigures &i : items)
        rows.append({i.number, i.answer, i.fullMarks, NumberOrNull(i.mean), NumberOrNull(i.difficulty),
                     NumberOrNull(i.discrimination), TextOrNull(i.discriminationBand),
                     NumberOrNull(i.correlation), NumberOrNull(i.alphaIfDeleted), TextOrNull(i.warnings)});
    return rows;
}

QList<QList<QVariant>> OptionCountCells(const std::vector<OptionCount> &options) {
    QList<QList<QVariant>> rows;
    for (const OptionCount &o : options)
        rows.append({o.number, o.letter, o.count, o.upperCount, o.lowerCount});
    return rows;
}

QList<QList<QVariant>> ClassItemCells(const std::vector<ClassItemRate> &rates) {
    QList<QList<QVariant>> rows;
    for (const ClassItemRate &r : rates)
        rows.append({r.className, r.number, r.rate});
    return rows;
}

bool IsFixedName(const QString &path) {
    const QFileInfo chosen(path);
    for (const QString &fixed :
         {kRateWorkbookName, kWrongWorkbookName, kAnalysisWorkbookName, kPaperWorkbookName}) {
        const QString name = WithWorkbookSuffix(fixed, WorkbookFormatOf(path));
        if (chosen.absoluteFilePath() == QFileInfo(chosen.absoluteDir(), name).absoluteFilePath())
            return true;
    }
    return false;
}

QString ClashMessage(const QString &path) {
    return QStringLiteral("“%1”是随成绩表一起写出的统计表的名字，成绩表不能用这个名字，请另选一个文件名。")
        .arg(QFileInfo(path).fileName());
}

} // namespace

QString ExportTargetRefusal(const ProtectedFiles &protectedFiles, const QString &target) {
    if (IsFixedName(target))
        return ClashMessage(target);
    // The statistics workbooks beside it are written too, whichever of them the results hold.
    return protectedFiles.refusal(QStringList(target) + CompanionWorkbooks(target, true, true));
}

bool WorkbookExport::openScores(ProgramDatabase &database, const QStringList &groupNames, int questionCount,
                                QString *error) {
    // Captions from the names themselves: the driver drops quote characters from column names.
    m_scores.captions = ScoreExportColumns(groupNames, questionCount);
    // Groups or a key that changed since the run would otherwise give columns the run never filled.
    if (!CheckScoreTable(database, m_scores.captions, QStringList({kTotalColumn, kRankColumn}) + groupNames,
                         error) ||
        !OpenScoreCells(database, groupNames, questionCount, &m_scores.rows, error) ||
        !CountTableRows(database, kScoreTable, &m_scores.rowCount, error))
        return false;
    return ReadFirstRow(&m_scores, error);
}

bool WorkbookExport::openStatistics(ProgramDatabase &database, QString *error) {
    if (!OpenResultCells(database, ResultRows::ItemRatesExport, &m_rates.rows, error) ||
        !ReadFirstRow(&m_rates, error) ||
        !OpenResultCells(database, ResultRows::WrongCountsExport, &m_wrong.rows, error) ||
        !ReadFirstRow(&m_wrong, error))
        return false;
    qint64 questions = 0;
    if (!CountTableRows(database, kItemStatsTable, &questions, error))
        return false;
    m_rates.rowCount = m_wrong.rowCount = questions;

    StoredClassRun run;
    if (!LoadStoredClassRun(database, &run, error))
        return false;
    m_hasAnalysis = run.present;
    m_hasPaperAnalysis = false;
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
    Hold(&m_classStats, ClassStatsTableLayout(groupNames).columnNames(), ClassStatsCells(stats));
    Hold(&m_scoreBands, ScoreBandTableLayout().columnNames(), ScoreBandCells(bands));
    Hold(&m_dataChecks, QStringList(kClassColumn) + DataCheckTableLayout().columnNames(),
         DataCheckCells(checks, checkClasses));

    PaperAnalysisTables paper;
    if (!LoadPaperTables(database, &paper, &m_hasPaperAnalysis, error))
        return false;
    if (!m_hasPaperAnalysis)
        return true;
    Hold(&m_paperFigures, PaperFiguresTableLayout().columnNames(), PaperFigureCells(paper.paper));
    Hold(&m_itemFigures, ItemFiguresTableLayout().columnNames(), ItemFigureCells(paper.items));
    Hold(&m_optionCounts, OptionCountTableLayout().columnNames(), OptionCountCells(paper.options));
    Hold(&m_classItemRates, ClassItemTableLayout().columnNames(), ClassItemCells(paper.classRates));
    return true;
}

QStringList CompanionWorkbooks(const QString &target, bool withAnalysis, bool withPaperAnalysis) {
    const QDir folder = QFileInfo(target).absoluteDir();
    const WorkbookFormat format = WorkbookFormatOf(target);
    const auto beside = [&](const QString &name) {
        return folder.filePath(WithWorkbookSuffix(name, format));
    };
    QStringList companions = {beside(kRateWorkbookName), beside(kWrongWorkbookName)};
    if (LeavesAnalysesOut(format))
        return companions;
    if (withAnalysis)
        companions.append(beside(kAnalysisWorkbookName));
    if (withPaperAnalysis)
        companions.append(beside(kPaperWorkbookName));
    return companions;
}

bool LeavesAnalysesOut(WorkbookFormat format) {
    return format == WorkbookFormat::Csv;
}

bool WorkbookExport::write(const QString &target, const WriteProgress &progress,
                           std::vector<WrittenWorkbook> *written, QString *error) {
    const WorkbookFormat format = WorkbookFormatOf(target);
    const QStringList companions = CompanionWorkbooks(target, m_hasAnalysis, m_hasPaperAnalysis);
    std::vector<PlannedWorkbook> workbooks = {{target, {{QString(), &m_scores}}},
                                              {companions.at(0), {{QString(), &m_rates}}},
                                              {companions.at(1), {{QString(), &m_wrong}}}};
    const bool analyses = !LeavesAnalysesOut(format);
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
    m_cancelled = false;
    return WriteWorkbooks(workbooks, format, progress, &m_cancelled, written, error);
}
