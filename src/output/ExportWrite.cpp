#include "output/ExportWrite.h"

#include "common/AtomicFile.h"
#include "common/Files.h"
#include "output/ExportCells.h"
#include "output/WorkbookWriters.h"
#include "output/xlsx/XlsxTableWriter.h"

#include <QDir>

#include <memory>

namespace {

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

} // namespace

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

// Rows read beforehand, with their captions.
void Hold(ExportSource *source, const QStringList &captions, QList<QList<QVariant>> rows) {
    source->captions = captions;
    source->held = true;
    source->rowCount = rows.size();
    source->heldRows = std::move(rows);
}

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
    const bool streams = MakeWorkbookWriter(format)->streams();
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
