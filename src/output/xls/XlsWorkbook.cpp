/*
 * Collects cells for one sheet at a time, encodes a finished sheet's rows into the spill and
 * assembles the file from there. Setters go through place, which keeps each row sorted by column,
 * and they note a failure on the sheet instead of returning it. Adding a sheet puts the one before
 * it aside, and write does the same for the last. Texts, number formats and the spill belong to
 * the workbook and are shared by its sheets.
 */
#include "output/xls/XlsWorkbook.h"

#include "common/AtomicFile.h"
#include "common/ControlCharacters.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

// Only the first problem is kept, and write reports it as the reason for failing.
void XlsWorksheet::fail(const QString &problem) {
    if (m_problem.isEmpty())
        m_problem = problem;
}

// Finds the cell or makes an empty one with its column set; returns null, with the problem noted,
// if the sheet cannot take it. The pointer holds only until the next cell is placed, as the
// vectors may move their contents.
XlsWorksheet::Cell *XlsWorksheet::place(int row, int column) {
    if (m_putAside) {
        fail(QStringLiteral("工作表“%1”已经写完，不能再写入单元格").arg(m_name));
        return nullptr;
    }
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns) {
        fail(QStringLiteral("工作表“%1”的单元格（第 %2 行，第 %3 列）超出了 Excel 97–2003 工作表的范围")
                 .arg(m_name)
                 .arg(row + 1)
                 .arg(column + 1));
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
    // With cells in columns 0, 2 and 5, column 2 finds its own cell, while column 3 stops at 5 and
    // is inserted before it, which keeps the order this search relies on.
    const auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const Cell &cell, int c) { return cell.column < c; });
    if (at != cells.end() && at->column == column)
        return &*at;
    Cell cell;
    cell.column = quint16(column);
    return &*cells.insert(at, cell);
}

void XlsWorksheet::setNumber(int row, int column, double value, bool bold, const QString &numberFormat) {
    if (!std::isfinite(value)) {
        setText(row, column, QString::number(value), bold);
        return;
    }
    // The number format is registered only once the cell has its place, so a refused cell does not
    // use up one of the limited formats.
    if (Cell *cell = place(row, column)) {
        *cell = Cell{value, 0, cell->column, false, bold, m_book->formatIndex(numberFormat)};
    }
}

void XlsWorksheet::setText(int row, int column, const QString &given, bool bold) {
    const QString text = WithoutStrayControls(given);
    if (text.size() > kMaxTextLength) {
        fail(QStringLiteral("工作表“%1”第 %2 行第 %3 列的文字超过 %4 个字符")
                 .arg(m_name)
                 .arg(row + 1)
                 .arg(column + 1)
                 .arg(kMaxTextLength));
        return;
    }
    if (text.isEmpty()) {
        remove(row, column);
        return;
    }
    // The text joins the shared strings only if the cell was accepted.
    if (Cell *cell = place(row, column)) {
        *cell = Cell{0, m_book->m_strings.add(text), cell->column, true, bold};
    }
}

void XlsWorksheet::remove(int row, int column) {
    if (row >= 0 && size_t(row) < m_rows.size())
        std::erase_if(m_rows[size_t(row)], [column](const Cell &cell) { return cell.column == column; });
}

void XlsWorksheet::setColumnWidth(int column, double characters) {
    // Unlike a cell outside the sheet, a width outside it is ignored and does not make saving
    // fail.
    if (column < 0 || column >= kMaxColumns)
        return;
    if (m_columnWidths.size() <= column)
        m_columnWidths.resize(column + 1);
    m_columnWidths[column] = XlsColumnWidth(characters);
}

void XlsWorkbook::setTemporaryPlace(const QString &target) {
    const QFileInfo info(target);
    m_spill.setPlace(info.absolutePath(), info.fileName());
}

quint8 XlsWorkbook::formatIndex(const QString &numberFormat) {
    if (numberFormat.isEmpty())
        return 0;
    qsizetype index = m_numberFormats.indexOf(numberFormat);
    if (index < 0) {
        // More formats than a cell can name show as General: the value is the same.
        if (m_numberFormats.size() == kXlsMaxNumberFormats)
            return 0;
        m_numberFormats.append(numberFormat);
        index = m_numberFormats.size() - 1;
    }
    // Shifted by one because 0 stands for General: the first format in the list gets 1.
    return quint8(index + 1);
}

// Encodes the sheet's rows into the spill, a block of 32 at a time, and lets go of its cells.
void XlsWorkbook::putAside(XlsWorksheet &sheet) {
    // A second write comes here again for the last sheet. Its cells are gone by then, so going on
    // would reset m_spilled to zero rows and lose the sheet.
    if (sheet.m_putAside)
        return;
    const auto &rows = sheet.m_rows;
    sheet.m_spilled.start = m_spill.size();
    sheet.m_spilled.rows = int(rows.size());
    std::string block;
    // 70 rows make three blocks: 0 to 31, 32 to 63 and 64 to 69.
    for (int first = 0; first < int(rows.size()); first += kXlsRowsPerBlock) {
        const int end = std::min(first + kXlsRowsPerBlock, int(rows.size()));
        block.clear();
        for (int row = first; row < end; ++row) {
            sheet.m_extent.addRow(row, rows[size_t(row)].data(), rows[size_t(row)].size());
            AppendRowRecord(&block, row, rows[size_t(row)].data(), rows[size_t(row)].size());
        }
        // A second pass over the same rows, because the ROW records of the whole block have to
        // stand before its cells.
        for (int row = first; row < end; ++row)
            m_textCells += AppendRowCells(&block, row, rows[size_t(row)].data(), rows[size_t(row)].size());
        m_spill.append(block);
        sheet.m_spilled.blockEnds.push_back(m_spill.size() - sheet.m_spilled.start);
    }
    // Swapping with an empty vector gives the memory back, whereas clear would keep the outer
    // vector's storage.
    std::vector<std::vector<XlsCell>>().swap(sheet.m_rows);
    sheet.m_putAside = true;
}

XlsWorksheet &XlsWorkbook::addSheet(const QString &name) {
    // Sheets reach the spill whole and in order, so each one's bytes form a single run from its
    // start.
    if (!m_sheets.empty())
        putAside(*m_sheets.back());
    // Each sheet is allocated separately so that references handed out earlier survive the growth
    // of m_sheets. The constructor is private, which rules out std::make_unique.
    m_sheets.push_back(std::unique_ptr<XlsWorksheet>(new XlsWorksheet(name, this)));
    return *m_sheets.back();
}

bool XlsWorkbook::save(const QString &path, QString *error) {
    return WriteFileAtomically(
        path, [this](QIODevice &device, QString *reason) { return write(device, reason); }, error);
}

bool XlsWorkbook::write(QIODevice &device, QString *error, const XlsRowProgress &progress) {
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (m_sheets.empty())
        return fail(QStringLiteral("工作簿中没有工作表"));
    // The last sheet still holds its cells. They must be encoded before the checks below, which
    // include failures of the spill, and before any size is worked out.
    putAside(*m_sheets.back());
    QSet<QString> names;
    for (const auto &sheet : m_sheets) {
        if (const QString problem = SheetNameProblem(sheet->m_name, &names); !problem.isEmpty())
            return fail(problem);
        if (!sheet->m_problem.isEmpty())
            return fail(sheet->m_problem);
        if (const QString problem = FooterProblem(sheet->m_name, sheet->m_footer); !problem.isEmpty())
            return fail(problem);
    }
    if (!m_spill.failure().isEmpty())
        return fail(m_spill.failure());

    // Encoded only now, since the widths, footer and print setup can still change after a sheet's
    // rows were put aside.
    const auto head = [](const XlsWorksheet &sheet) {
        return EncodeSheetHead(sheet.m_footer, sheet.m_columnWidths, sheet.m_extent, sheet.m_print);
    };
    std::vector<XlsSheetParts> parts;
    for (const auto &sheet : m_sheets)
        parts.push_back({sheet->m_name, SpilledSheetSize(head(*sheet), sheet->m_spilled)});
    qint64 rowsDone = 0;
    const auto writeSheet = [&](size_t i, QString *reason) {
        return WriteSpilledSheet(device, head(*m_sheets[i]), m_spill, m_sheets[i]->m_spilled, i == 0,
                                 &rowsDone, progress, reason);
    };
    return WriteXlsStream(device, parts, m_strings, m_textCells, m_numberFormats, writeSheet, error);
}
