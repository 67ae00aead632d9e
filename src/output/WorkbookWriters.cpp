/*
 * Keeps one table of the workbook types and answers every question about a format from it:
 * extension, dialog caption, sheet limits and how to make its writer. The lookups by format or by
 * file name scan that table and fall back to its first entry, so the order of the entries matters.
 * XlsWriter adapts the .xls encoder to the common writer interface; the other two writers are used
 * as they are.
 */
#include "output/WorkbookWriters.h"

#include "common/AtomicFile.h"
#include "output/CsvTableWriter.h"
#include "output/xls/XlsTableWriter.h"
#include "output/xlsx/XlsxTableWriter.h"

#include <QFileInfo>

#include <limits>

namespace {

// The .xls writer behind the common interface: it encodes the rows as they come, beside the file, and
// puts the workbook together in end().
class XlsWriter : public WorkbookWriter {
public:
    bool begin(AtomicFile &file, QString *) override {
        // Only the pointer is kept, so `file` has to stay open until end() has written through it.
        m_device = file.device();
        m_book.setTemporaryPlace(file.target());
        return true;
    }
    void startTable(const QString &sheet, const QStringList &captions) override {
        m_book.startTable(sheet, captions);
    }
    void appendRow(const TableCell *cells, int count) override { m_book.appendCells(cells, count); }
    int tableSheets() const override { return m_book.tableSheetCount(); }
    bool end(const EncodeProgress &progress, QString *error) override {
        // Dereferences the device begin() stored, so begin() must have been called before.
        return m_book.write(*m_device, error, progress);
    }
    bool streams() const override { return false; }

private:
    XlsTableWriter m_book;
    QIODevice *m_device = nullptr;
};

// Gives each writer class a plain function of the same signature, whose address fits the `make`
// field of a table entry.
template <class Writer> std::unique_ptr<WorkbookWriter> Make() {
    return std::make_unique<Writer>();
}

// A CSV file has no limit; what a spreadsheet opens of it is the reader's business.
constexpr SheetLimits kUnlimited = {std::numeric_limits<qint64>::max(), std::numeric_limits<int>::max()};

} // namespace

const std::vector<WorkbookType> &WorkbookTypes() {
    // Built on the first call and kept for the rest of the program, so references to its entries
    // can be handed out and held.
    static const std::vector<WorkbookType> types = {
        // The .xls writer continues on further sheets, so only its columns are limited.
        {WorkbookFormat::Xls,
         QStringLiteral("xls"),
         QStringLiteral("Excel 文件(*.xls)"),
         {std::numeric_limits<qint64>::max(), XlsWorksheet::kMaxColumns},
         false,
         &Make<XlsWriter>},
        {WorkbookFormat::Xlsx,
         QStringLiteral("xlsx"),
         QStringLiteral("Excel 工作簿 (*.xlsx)"),
         {kXlsxMaxRows, kXlsxMaxColumns},
         false,
         &Make<XlsxTableWriter>},
        {WorkbookFormat::Csv, QStringLiteral("csv"), QStringLiteral("CSV 文件 (*.csv)"), kUnlimited, true,
         &Make<CsvTableWriter>},
    };
    return types;
}

const WorkbookType &WorkbookTypeOf(WorkbookFormat format) {
    for (const WorkbookType &type : WorkbookTypes()) {
        if (type.format == format)
            return type;
    }
    return WorkbookTypes().front();
}

WorkbookFormat WorkbookFormatOf(const QString &path) {
    // The table's suffixes are lower case, so the name's is lowered before they are compared:
    // "A.XLSX" finds xlsx.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const WorkbookType &type : WorkbookTypes()) {
        if (type.suffix == suffix)
            return type.format;
    }
    return WorkbookTypes().front().format;
}

QString WorkbookSuffix(WorkbookFormat format) {
    return QLatin1Char('.') + WorkbookTypeOf(format).suffix;
}

QString WithWorkbookSuffix(const QString &name, WorkbookFormat format) {
    return QFileInfo(name).completeBaseName() + WorkbookSuffix(format);
}

QString WorkbookFileFilter() {
    QStringList parts;
    // Caption and pattern alternate, separated by bars: the first entry gives "Excel
    // 文件(*.xls)|*.xls", and the next pair follows after another bar.
    for (const WorkbookType &type : WorkbookTypes())
        parts.append(type.caption + QStringLiteral("|*.") + type.suffix);
    return parts.join(QLatin1Char('|'));
}

QString WorkbookFileUsage() {
    QStringList paths;
    for (const WorkbookType &type : WorkbookTypes())
        paths.append(QStringLiteral("PATH.") + type.suffix);
    return paths.join(QLatin1Char('|'));
}

SheetLimits SheetLimitsOf(WorkbookFormat format) {
    return WorkbookTypeOf(format).limits;
}

bool LeavesAnalysesOut(WorkbookFormat format) {
    return WorkbookTypeOf(format).oneTable;
}

std::unique_ptr<WorkbookWriter> MakeWorkbookWriter(WorkbookFormat format) {
    // Each call makes a new writer, which the caller owns.
    return WorkbookTypeOf(format).make();
}
