/*
 * Encodes table rows as they arrive, puts them aside in blocks and joins them into a workbook at
 * the end. Cells gather in m_row, endRow turns them into records of the current block, and
 * flushBlock moves a full block to the spill, noting where it ends. Cells that do not fit leave a
 * problem on their sheet, which write reports before it touches the device. A table must be
 * started before rows are appended, and write closes the last sheet, so rows cannot follow it.
 */
#include "output/xls/XlsTableWriter.h"

#include "common/AtomicFile.h"
#include "common/ControlCharacters.h"
#include "common/StringHelpers.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinColumnWidth = 8;  // Excel's default width
constexpr int kMaxColumnWidth = 60; // long texts wrap off screen rather than make huge columns
constexpr int kColumnPadding = 2;   // room for the bold captions and the cell margins

const QString kFooter = QStringLiteral("Page &P of &N");

} // namespace

// The padding is added before the limits apply: 6 gives 8, 30 gives 32, and from 58 on the result
// stays 60.
int ColumnWidthFor(int displayWidth) {
    return std::clamp(displayWidth + kColumnPadding, kMinColumnWidth, kMaxColumnWidth);
}

XlsTableWriter::XlsTableWriter(const QStringList &captions) {
    startTable(QString(), captions);
}

void XlsTableWriter::setTemporaryPlace(const QString &target) {
    const QFileInfo info(target);
    m_spill.setPlace(info.absolutePath(), info.fileName());
}

void XlsTableWriter::startTable(const QString &sheetName, const QStringList &captions) {
    Table table;
    table.name = sheetName;
    table.captions = captions;
    table.firstSheet = sheetCount();
    m_tables.push_back(table);
    for (int column = 0; column < captions.size(); ++column)
        measure(column, DisplayWidth(captions[column]));
    startSheet();
}

void XlsTableWriter::startSheet() {
    // The earlier sheet must be closed while it is still the last in m_sheets, because endSheet
    // and flushBlock work on the last one.
    if (!m_sheets.empty())
        endSheet();
    Table &table = m_tables.back();
    ++table.sheets;
    Sheet sheet;
    sheet.name = table.name.isEmpty() ? QStringLiteral("Sheet %1").arg(table.sheets)
                 : table.sheets == 1  ? table.name
                                      : QStringLiteral("%1 %2").arg(table.name).arg(table.sheets);
    sheet.table = int(m_tables.size()) - 1;
    // The earlier sheet's rows are all in the spill by now, so its size is where this sheet's
    // bytes begin. The block ends are counted from here.
    sheet.rows.start = m_spill.size();
    m_sheets.push_back(sheet);
    m_nextRow = 0;
    m_blockStart = 0;
    m_row.clear();
    for (int column = 0; column < table.captions.size(); ++column)
        addText(column, table.captions[column], true);
    // The captions pass through the same path as records and become row 0, which leaves m_nextRow
    // at 1.
    endRow();
}

void XlsTableWriter::measure(int column, int width) {
    QList<int> &widths = m_tables.back().widths;
    if (widths.size() <= column)
        widths.resize(column + 1);
    widths[column] = std::max(widths[column], width);
}

void XlsTableWriter::addText(int column, const QString &given, bool bold) {
    const QString text = WithoutStrayControls(given);
    Sheet &sheet = m_sheets.back();
    // The cell is dropped and appending goes on; the first problem of the sheet is kept and makes
    // write fail later.
    if (text.size() > XlsWorksheet::kMaxTextLength) {
        if (sheet.problem.isEmpty())
            sheet.problem = QStringLiteral("工作表“%1”第 %2 行第 %3 列的文字超过 %4 个字符")
                                .arg(sheet.name)
                                .arg(m_nextRow + 1)
                                .arg(column + 1)
                                .arg(XlsWorksheet::kMaxTextLength);
        return;
    }
    if (text.isEmpty())
        return;
    if (!fits(column))
        return;
    const quint32 index = m_strings.add(text);
    // A new string gets the next free index, which equals the number of widths stored so far.
    // Adding its width at once keeps m_stringWidths in step with the shared strings; a gap would
    // give later strings the wrong width.
    if (index == m_stringWidths.size())
        m_stringWidths.push_back(DisplayWidth(text));
    m_row.push_back(XlsCell{0, index, quint16(column), true, bold});
}

bool XlsTableWriter::fits(int column) {
    if (column < XlsWorksheet::kMaxColumns)
        return true;
    Sheet &sheet = m_sheets.back();
    if (sheet.problem.isEmpty())
        sheet.problem =
            QStringLiteral("工作表“%1”的单元格（第 %2 行，第 %3 列）超出了 Excel 97–2003 工作表的范围")
                .arg(sheet.name)
                .arg(m_nextRow + 1)
                .arg(column + 1);
    return false;
}

void XlsTableWriter::addNumber(int column, double value) {
    if (!std::isfinite(value)) {
        addText(column, QString::number(value), false);
        return;
    }
    if (fits(column))
        m_row.push_back(XlsCell{value, 0, quint16(column), false, false});
}

void XlsTableWriter::appendCells(const TableCell *cells, int count) {
    // This must come before the cells are gathered, since startSheet clears m_row and uses it for
    // the captions.
    if (m_nextRow == XlsWorksheet::kMaxRows)
        startSheet();
    for (int column = 0; column < count; ++column) {
        const TableCell &cell = cells[column];
        switch (cell.kind) {
        case TableCell::Kind::Null:
            break;
        case TableCell::Kind::Integer:
            addNumber(column, double(cell.integer));
            break;
        case TableCell::Kind::Real:
            addNumber(column, cell.real);
            break;
        case TableCell::Kind::Text: {
            const std::string_view text = WithoutStrayControlsUtf8(cell.text, &m_kept);
            // A text longer than a cell holds, or one outside the sheet, takes the slow way to its message.
            if (text.size() > size_t(XlsWorksheet::kMaxTextLength) || column >= XlsWorksheet::kMaxColumns ||
                text.empty()) {
                // The limit counts UTF-16 units but the test above counts UTF-8 bytes, which are
                // never fewer. So 20,000 Chinese characters of three bytes each (60,000 bytes)
                // come this way too, and addText, counting 20,000 units, still stores them as an
                // ordinary cell.
                const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
                measure(column, DisplayWidth(decoded));
                addText(column, decoded, false);
                break;
            }
            // Each distinct text is measured once, when it joins the shared strings.
            const quint32 index = m_strings.addUtf8(text);
            if (index == m_stringWidths.size()) {
                const XlsSharedStrings::Entry entry = m_strings.at(index);
                // Characters below U+0100 are all one column wide.
                m_stringWidths.push_back(entry.compressed ? int(entry.length())
                                                          : DisplayWidth(m_strings.text(index)));
            }
            // Repeated texts are noted here as well, because a known string may be new to this
            // column or table.
            measure(column, m_stringWidths[index]);
            m_row.push_back(XlsCell{0, index, quint16(column), true, false});
            break;
        }
        }
    }
    endRow();
}

void XlsTableWriter::endRow() {
    const int row = m_nextRow++;
    // A full block is flushed only when the first row after it arrives, and before that row is
    // encoded. With blocks of 32, rows 0 to 31 gather, then row 32 flushes them and m_blockStart
    // becomes 32.
    if (row >= m_blockStart + kXlsRowsPerBlock) {
        flushBlock();
        m_blockStart = row - row % kXlsRowsPerBlock;
    }
    m_sheets.back().extent.addRow(row, m_row.data(), m_row.size());
    AppendRowRecord(&m_blockRows, row, m_row.data(), m_row.size());
    m_textCells += AppendRowCells(&m_blockCells, row, m_row.data(), m_row.size());
    m_row.clear();
}

// Excel wants a block's ROW records before its cells.
void XlsTableWriter::flushBlock() {
    Sheet &sheet = m_sheets.back();
    m_spill.append(m_blockRows);
    m_spill.append(m_blockCells);
    m_blockRows.clear();
    m_blockCells.clear();
    // Ends are relative to the sheet: if it starts at byte 1000 and the spill now holds 1600, the
    // entry is 600.
    sheet.rows.blockEnds.push_back(m_spill.size() - sheet.rows.start);
}

void XlsTableWriter::endSheet() {
    if (m_nextRow > m_blockStart)
        flushBlock();
    // Blocks after the last row with cells are not in the file, nor in the progress.
    Sheet &sheet = m_sheets.back();
    // Rows without cells at the end are left out. If 70 rows were appended but the last cell is in
    // row 33, 34 rows remain, (34 + 31) / 32 gives 2 blocks, and the third block's end is dropped.
    sheet.rows.rows = sheet.extent.lastRow + 1;
    sheet.rows.blockEnds.resize(size_t((sheet.rows.rows + kXlsRowsPerBlock - 1) / kXlsRowsPerBlock));
}

bool XlsTableWriter::save(const QString &path, QString *error) {
    return WriteFileAtomically(
        path, [this](QIODevice &device, QString *reason) { return write(device, reason); }, error);
}

bool XlsTableWriter::write(QIODevice &device, QString *error, const XlsRowProgress &progress) {
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // startSheet closes only the sheet before it, so the last one is still open here. m_ended
    // keeps a second call from closing it again.
    if (!m_ended && !m_sheets.empty())
        endSheet();
    m_ended = true;
    if (m_sheets.empty())
        return fail(QStringLiteral("工作簿中没有工作表"));
    QSet<QString> names;
    for (const Sheet &sheet : m_sheets) {
        if (const QString problem = SheetNameProblem(sheet.name, &names); !problem.isEmpty())
            return fail(problem);
        if (!sheet.problem.isEmpty())
            return fail(sheet.problem);
    }
    // flushBlock does not check its appends, so a failure of the spill comes to light here. The
    // test has to follow endSheet, which may append the last block.
    if (!m_spill.failure().isEmpty())
        return fail(m_spill.failure());

    // Built once to work out the size and again when the sheet is written. Both must give the same
    // bytes, which holds because nothing changes the widths or extent in between.
    const auto head = [&](const Sheet &sheet) {
        QList<quint16> widths;
        for (const int width : m_tables[size_t(sheet.table)].widths)
            widths.append(XlsColumnWidth(ColumnWidthFor(width)));
        return EncodeSheetHead(kFooter, widths, sheet.extent);
    };
    std::vector<XlsSheetParts> parts;
    // All sizes are needed before the first sheet is written, since a BIFF8 workbook starts with a
    // directory giving the position of each sheet.
    for (const Sheet &sheet : m_sheets)
        parts.push_back({sheet.name, SpilledSheetSize(head(sheet), sheet.rows)});
    // Shared by the calls for all sheets, so the count runs on through the workbook instead of
    // starting again with each sheet.
    qint64 rowsDone = 0;
    const auto writeSheet = [&](size_t i, QString *reason) {
        return WriteSpilledSheet(device, head(m_sheets[i]), m_spill, m_sheets[i].rows, i == 0, &rowsDone,
                                 progress, reason);
    };
    // The list of number formats is empty because addNumber gives its cells none.
    return WriteXlsStream(device, parts, m_strings, m_textCells, {}, writeSheet, error);
}
