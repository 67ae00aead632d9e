/*
 * Lays out tables row by row on the sheets of one workbook, moving to a further sheet whenever the
 * current one is full. StartTable records a table and opens its first sheet; AppendRow then fills
 * the sheet that m_sheet points to, and both note the widest text of each column in the table's
 * entry. Column widths are set only on saving, since a later row can still widen a column. Rows go
 * to the table started last, so one must be started before the first row.
 */
#include "output/xls/XlsTable.h"

#include "common/StringHelpers.h"

#include <algorithm>

namespace {

constexpr int kMinColumnWidth = 8;  // Excel's default width
constexpr int kMaxColumnWidth = 60; // long texts wrap off screen rather than make huge columns
constexpr int kColumnPadding = 2;   // room for the bold captions and the cell margins

} // namespace

// A display width of 3 gives 5, raised to 8; 20 gives 22; 70 gives 72, cut to 60.
int ColumnWidthFor(int displayWidth) {
    return std::clamp(displayWidth + kColumnPadding, kMinColumnWidth, kMaxColumnWidth);
}

XlsTableWriter::XlsTableWriter(const QStringList &captions) {
    StartTable(QString(), captions);
}

void XlsTableWriter::StartTable(const QString &sheetName, const QStringList &captions) {
    Table table;
    table.name = sheetName;
    table.captions = captions;
    // Read before StartSheet adds a sheet, so the count so far is the index of this table's first
    // one.
    table.firstSheet = m_book.SheetCount();
    m_tables.push_back(table);
    for (int column = 0; column < captions.size(); ++column)
        Measure(column, captions[column]);
    StartSheet();
}

void XlsTableWriter::StartSheet() {
    Table &table = m_tables.back();
    ++table.sheets;
    const QString name = table.name.isEmpty() ? QStringLiteral("Sheet %1").arg(table.sheets)
                         : table.sheets == 1  ? table.name
                                              : QStringLiteral("%1 %2").arg(table.name).arg(table.sheets);
    m_sheet = &m_book.AddSheet(name);
    m_sheet->SetFooter(QStringLiteral("Page &P of &N"));
    for (int column = 0; column < table.captions.size(); ++column)
        m_sheet->SetText(0, column, table.captions[column], true);
    m_nextRow = 1;
}

void XlsTableWriter::Measure(int column, const QString &text) {
    QList<int> &widths = m_tables.back().widths;
    if (widths.size() <= column)
        widths.resize(column + 1);
    widths[column] = std::max(widths[column], DisplayWidth(text));
}

void XlsTableWriter::AppendRow(const QList<QVariant> &values) {
    // Rows count from 0, so kMaxRows is one past the last. Checking before the row is written
    // opens a continuation only when there is a record to put on it.
    if (m_nextRow == XlsWorksheet::kMaxRows)
        StartSheet();
    for (int column = 0; column < values.size(); ++column) {
        const QVariant &value = values[column];
        m_sheet->SetValue(m_nextRow, column, value);
        if (value.typeId() == QMetaType::QString)
            Measure(column, value.toString());
    }
    ++m_nextRow;
    ++m_tables.back().records;
}

void XlsTableWriter::SetColumnWidths() {
    for (const Table &table : m_tables) {
        // A table's sheets lie side by side, as the next table starts only after them, and all
        // take the same widths.
        for (int i = table.firstSheet; i < table.firstSheet + table.sheets; ++i) {
            for (int column = 0; column < table.widths.size(); ++column)
                m_book.Sheet(i).SetColumnWidth(column, ColumnWidthFor(table.widths[column]));
        }
    }
}

bool XlsTableWriter::Save(const QString &path, QString *error) {
    SetColumnWidths();
    return m_book.Save(path, error);
}

bool XlsTableWriter::Write(QIODevice &device, QString *error, const XlsRowProgress &progress) {
    SetColumnWidths();
    return m_book.Write(device, error, progress);
}

bool WriteXlsTable(const QString &path, const QStringList &captions, const QList<QList<QVariant>> &rows,
                   int *sheetCount, QString *error) {
    XlsTableWriter table(captions);
    for (const QList<QVariant> &row : rows)
        table.AppendRow(row);
    if (!table.Save(path, error))
        return false;
    if (sheetCount)
        *sheetCount = table.SheetCount();
    return true;
}
