#include "output/WorkbookWriters.h"

#include "common/AtomicFile.h"
#include "output/CsvTableWriter.h"
#include "output/xls/XlsTable.h"
#include "output/xlsx/XlsxTableWriter.h"

#include <limits>

namespace {

// The .xls writer behind the common interface: it encodes the rows as they come, beside the file, and
// puts the workbook together in end().
class XlsWriter : public WorkbookWriter {
public:
    bool begin(AtomicFile &file, QString *) override {
        m_device = file.device();
        m_book.SetTemporaryPlace(file.target());
        return true;
    }
    void startTable(const QString &sheet, const QStringList &captions) override {
        m_book.StartTable(sheet, captions);
    }
    void appendRow(const TableCell *cells, int count) override { m_book.AppendCells(cells, count); }
    int tableSheets() const override { return m_book.TableSheetCount(); }
    bool end(const EncodeProgress &progress, QString *reason) override {
        return m_book.Write(*m_device, reason, progress);
    }
    bool streams() const override { return false; }

private:
    XlsTableWriter m_book;
    QIODevice *m_device = nullptr;
};

} // namespace

SheetLimits SheetLimitsOf(WorkbookFormat format) {
    switch (format) {
    case WorkbookFormat::Xlsx:
        return {kXlsxMaxRows, kXlsxMaxColumns};
    case WorkbookFormat::Csv:
        // A CSV file has no limit; what a spreadsheet opens of it is the reader's business.
        return {std::numeric_limits<qint64>::max(), std::numeric_limits<int>::max()};
    case WorkbookFormat::Xls:
        break;
    }
    // The .xls writer continues on further sheets, so only its columns are limited.
    return {std::numeric_limits<qint64>::max(), XlsWorksheet::kMaxColumns};
}

std::unique_ptr<WorkbookWriter> MakeWorkbookWriter(WorkbookFormat format) {
    switch (format) {
    case WorkbookFormat::Xlsx:
        return std::make_unique<XlsxTableWriter>();
    case WorkbookFormat::Csv:
        return std::make_unique<CsvTableWriter>();
    case WorkbookFormat::Xls:
        break;
    }
    return std::make_unique<XlsWriter>();
}
