#include "output/xls/XlsWorkbook.h"

#include "common/AtomicFile.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Empty when `progress` stopped it; a sheet's encoding always holds at least its BOF.
std::string EncodeSheet(const XlsWorksheet &sheet, bool active, quint32 *textCells,
                        const XlsRowProgress &progress, qint64 *rowsDone) {
    XlsSheetExtent extent;
    for (int row = 0; row < sheet.RowCount(); ++row)
        extent.addRow(row, sheet.Row(row).data(), sheet.Row(row).size());
    std::string body = EncodeSheetHead(sheet.Footer(), sheet.ColumnWidths(), extent, sheet.PrintSetup());
    for (int block = 0; block < sheet.RowCount(); block += kXlsRowsPerBlock) {
        const int blockEnd = std::min(block + kXlsRowsPerBlock, sheet.RowCount());
        for (int row = block; row < blockEnd; ++row)
            AppendRowRecord(&body, row, sheet.Row(row).data(), sheet.Row(row).size());
        for (int row = block; row < blockEnd; ++row)
            *textCells += AppendRowCells(&body, row, sheet.Row(row).data(), sheet.Row(row).size());
        *rowsDone += blockEnd - block;
        if (progress && !progress(*rowsDone))
            return {};
    }
    body += EncodeSheetTail(active);
    return body;
}

} // namespace

XlsWorksheet::Cell *XlsWorksheet::Place(int row, int column) {
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns) {
        if (m_problem.isEmpty())
            m_problem =
                QStringLiteral("工作表“%1”的单元格（第 %2 行，第 %3 列）超出了 Excel 97–2003 工作表的范围")
                    .arg(m_name)
                    .arg(row + 1)
                    .arg(column + 1);
        return nullptr;
    }
    if (size_t(row) >= m_rows.size())
        m_rows.resize(size_t(row) + 1);
    std::vector<Cell> &cells = m_rows[size_t(row)];
    // Tables are filled left to right, so appending is the usual case.
    if (cells.empty() || cells.back().column < column) {
        cells.push_back(Cell{});
        cells.back().column = quint16(column);
        return &cells.back();
    }
    const auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const Cell &cell, int c) { return cell.column < c; });
    if (at != cells.end() && at->column == column)
        return &*at;
    Cell cell;
    cell.column = quint16(column);
    return &*cells.insert(at, cell);
}

void XlsWorksheet::SetNumber(int row, int column, double value, bool bold) {
    if (!std::isfinite(value)) {
        SetText(row, column, QString::number(value), bold);
        return;
    }
    if (Cell *cell = Place(row, column)) {
        *cell = Cell{value, 0, cell->column, false, bold};
    }
}

void XlsWorksheet::SetText(int row, int column, const QString &text, bool bold) {
    if (text.size() > kMaxTextLength) {
        if (m_problem.isEmpty())
            m_problem = QStringLiteral("工作表“%1”第 %2 行第 %3 列的文字超过 %4 个字符")
                            .arg(m_name)
                            .arg(row + 1)
                            .arg(column + 1)
                            .arg(kMaxTextLength);
        return;
    }
    if (text.isEmpty()) {
        Remove(row, column);
        return;
    }
    if (Cell *cell = Place(row, column)) {
        *cell = Cell{0, m_strings->Add(text), cell->column, true, bold};
    }
}

void XlsWorksheet::Remove(int row, int column) {
    if (row >= 0 && size_t(row) < m_rows.size())
        std::erase_if(m_rows[size_t(row)], [column](const Cell &cell) { return cell.column == column; });
}

void XlsWorksheet::SetValue(int row, int column, const QVariant &value, bool bold) {
    if (value.isNull()) {
        Remove(row, column);
        return;
    }
    if (IsXlsNumber(value))
        SetNumber(row, column, value.toDouble(), bold);
    else
        SetText(row, column, value.toString(), bold);
}

void XlsWorksheet::SetColumnWidth(int column, double characters) {
    if (column < 0 || column >= kMaxColumns)
        return;
    if (m_columnWidths.size() <= column)
        m_columnWidths.resize(column + 1);
    m_columnWidths[column] = XlsColumnWidth(characters);
}

XlsWorksheet &XlsWorkbook::AddSheet(const QString &name) {
    m_sheets.push_back(std::unique_ptr<XlsWorksheet>(new XlsWorksheet(name, &m_strings)));
    return *m_sheets.back();
}

bool XlsWorkbook::Save(const QString &path, QString *error) const {
    return WriteFileAtomically(
        path, [this](QIODevice &device, QString *reason) { return Write(device, reason); }, error);
}

bool XlsWorkbook::Write(QIODevice &device, QString *error, const XlsRowProgress &progress) const {
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (m_sheets.empty())
        return fail(QStringLiteral("工作簿中没有工作表"));
    QSet<QString> names;
    for (const auto &sheet : m_sheets) {
        if (const QString problem = SheetNameProblem(sheet->Name(), &names); !problem.isEmpty())
            return fail(problem);
        if (!sheet->Problem().isEmpty())
            return fail(sheet->Problem());
        if (const QString problem = FooterProblem(sheet->Name(), sheet->Footer()); !problem.isEmpty())
            return fail(problem);
    }

    quint32 textCells = 0;
    qint64 rowsDone = 0;
    std::vector<XlsSheetParts> sheets;
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        XlsSheetParts parts;
        parts.name = m_sheets[i]->Name();
        parts.head = EncodeSheet(*m_sheets[i], i == 0, &textCells, progress, &rowsDone);
        if (parts.head.empty())
            return fail(QStringLiteral("已取消"));
        sheets.push_back(std::move(parts));
    }
    return WriteXlsStream(
        device, sheets, m_strings, textCells, [](size_t, QString *) { return true; }, error);
}
