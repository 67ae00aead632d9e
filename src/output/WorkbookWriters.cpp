#include "output/WorkbookWriters.h"

#include "common/AtomicFile.h"
#include "output/CsvTableWriter.h"
#include "output/xls/XlsTable.h"
#include "output/xlsx/XlsxTableWriter.h"

#include <QList>
#include <QVariant>

#include <limits>

namespace {

// The .xls writer behind the common interface: it keeps the rows until end(), where it encodes them.
class XlsWriter : public WorkbookWriter {
public:
    bool begin(AtomicFile &file, QString *) override {
        m_device = file.device();
        return true;
    }
    void startTable(const QString &sheet, const QStringList &captions) override {
        m_book.StartTable(sheet, captions);
    }
    void appendRow(const TableCell *cells, int count) override {
        m_row.clear();
        for (int i = 0; i < count; ++i) {
            const TableCell &cell = cells[i];
            switch (cell.kind) {
            case TableCell::Kind::Null:
                m_row.append(QVariant());
                break;
            case TableCell::Kind::Integer:
                m_row.append(QVariant(cell.integer));
                break;
            case TableCell::Kind::Real:
                m_row.append(QVariant(cell.real));
                break;
            case TableCell::Kind::Text:
                m_row.append(QString::fromUtf8(cell.text.data(), qsizetype(cell.text.size())));
                break;
            }
        }
        m_book.AppendRow(m_row);
    }
    int tableSheets() const override { return m_book.TableSheetCount(); }
    bool end(const EncodeProgress &progress, QString *reason) override {
        return m_book.Write(*m_device, reason, progress);
    }
    bool streams() const override { return false; }

private:
    XlsTableWriter m_book;
    QIODevice *m_device = nullptr;
    QList<QVariant> m_row;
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

std::unique_ptr<WorkbookWriter> MakeWorkbookWriter(WorkbookFormat format, qint64 cells) {
    switch (format) {
    case WorkbookFormat::Xlsx:
        return std::make_unique<XlsxTableWriter>(cells);
    case WorkbookFormat::Csv:
        return std::make_unique<CsvTableWriter>();
    case WorkbookFormat::Xls:
        break;
    }
    return std::make_unique<XlsWriter>();
}
