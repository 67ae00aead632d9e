#include "output/xls/XlsTable.h"

#include <algorithm>

namespace {

constexpr int kMinColumnWidth = 8;  // Excel's default width
constexpr int kMaxColumnWidth = 60; // long texts wrap off screen rather than make huge columns
constexpr int kColumnPadding = 2;   // room for the bold captions and the cell margins

// East Asian wide characters take about two widths of a digit.
bool IsWide(char16_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6);
}

} // namespace

int DisplayWidth(const QString &text) {
    int width = 0;
    for (QChar c : text)
        width += IsWide(c.unicode()) ? 2 : 1;
    return width;
}

int ColumnWidthFor(int displayWidth) {
    return std::clamp(displayWidth + kColumnPadding, kMinColumnWidth, kMaxColumnWidth);
}

XlsTableWriter::XlsTableWriter(const QStringList &captions) : m_captions(captions) {
    for (int column = 0; column < m_captions.size(); ++column)
        Measure(column, m_captions[column]);
    StartSheet();
}

void XlsTableWriter::StartSheet() {
    m_sheet = &m_book.AddSheet(QStringLiteral("Sheet %1").arg(m_book.SheetCount() + 1));
    m_sheet->SetFooter(QStringLiteral("Page &P of &N"));
    for (int column = 0; column < m_captions.size(); ++column)
        m_sheet->SetText(0, column, m_captions[column], true);
    m_nextRow = 1;
}

void XlsTableWriter::Measure(int column, const QString &text) {
    if (m_widths.size() <= column)
        m_widths.resize(column + 1);
    m_widths[column] = std::max(m_widths[column], DisplayWidth(text));
}

void XlsTableWriter::AppendRow(const QList<QVariant> &values) {
    if (m_nextRow == XlsWorksheet::kMaxRows)
        StartSheet();
    for (int column = 0; column < values.size(); ++column) {
        const QVariant &value = values[column];
        m_sheet->SetValue(m_nextRow, column, value);
        if (value.typeId() == QMetaType::QString)
            Measure(column, value.toString());
    }
    ++m_nextRow;
    ++m_records;
}

void XlsTableWriter::SetColumnWidths() {
    for (int i = 0; i < m_book.SheetCount(); ++i) {
        for (int column = 0; column < m_widths.size(); ++column)
            m_book.Sheet(i).SetColumnWidth(column, ColumnWidthFor(m_widths[column]));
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
