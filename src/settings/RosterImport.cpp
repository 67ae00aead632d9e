/*
 * Reads an Excel 97-2003 workbook two ways, through FreeXL for the cell values and through its raw
 * records for what FreeXL does not report, and puts the rows found in place of the stored roster.
 * A successful open has to come first: it keeps the FreeXL handle and the records, and readRoster
 * then compares the two cell by cell. The first failure stops the work and leaves a message in
 * *error. ImportRosterFile chains opening, reading and replacing, so the stored roster is touched
 * only once the whole sheet has passed.
 */
#include "settings/RosterImport.h"

#include "common/StringHelpers.h"
#include "exam/ExamNumber.h"
#include "settings/XlsRecordScan.h"
#include "store/ProgramDatabase.h"
#include "store/RosterTable.h"
#include "store/Tables.h"

#include <freexl.h>

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

using CellKind = WorkbookRecords::CellKind;
using CellRecord = WorkbookRecords::Cell;

// A cell as text. Exam numbers typed as numbers must read as the digits the teacher typed, so numbers
// are written in plain notation, never with an exponent.
QString CellText(const FreeXL_CellValue &cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: {
        const double value = cell.value.double_value + 0.0; // no "-0"
        // An infinity or NaN becomes empty text, which readRoster treats as a missing value.
        if (!std::isfinite(value))
            return {};
        // The shortest digits that read back as the same double: 20240001.0 becomes "20240001" and
        // 1e15 becomes "1000000000000000".
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    default:
        return {};
    }
}

bool CheckLength(const RosterRow &row, const QString &column, const QString &value, int limit,
                 QString *error) {
    if (CharacterCount(value) <= limit)
        return true;
    *error =
        QStringLiteral("第 %1 行的%2“%3”超过 %4 个字符。").arg(row.sheetRow).arg(column, value).arg(limit);
    return false;
}

QString DamagedText(const QString &path, const QString &what) {
    return QStringLiteral("工作簿 %1 已损坏：%2。").arg(path, what);
}

// Refuses the cells FreeXL would misread as empty or as 1.
bool CheckCellKind(const CellRecord &cell, int sheetRow, int column, QString *error) {
    const QString where = CellName(sheetRow, column);
    switch (cell.kind) {
    case CellKind::Value:
    case CellKind::Blank:
        return true;
    case CellKind::Formula:
        *error = where + QStringLiteral("是公式，不能导入；请先把公式换成它的值。");
        return false;
    case CellKind::Error:
        *error = where + QStringLiteral("是错误值 %1，不能导入。").arg(ErrorValueName(cell.code));
        return false;
    case CellKind::Logical:
        *error = where + QStringLiteral("是逻辑值 %1，不能导入。")
                             .arg(cell.code ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        return false;
    case CellKind::RichText:
        *error = where + QStringLiteral("是 FreeXL 不能读取的带格式文字，不能导入。");
        return false;
    }
    return true;
}

} // namespace

QString FreeXlVersion() {
    return QString::fromLatin1(freexl_version());
}

QString MissingSheetText(const QString &path, const QString &sheet) {
    return QStringLiteral("工作簿 %1 中没有名为 %2 的工作表。").arg(path, sheet);
}

RosterWorkbook::RosterWorkbook() = default;

RosterWorkbook::~RosterWorkbook() {
    if (m_handle)
        freexl_close(m_handle);
}

bool RosterWorkbook::open(const QString &path, QString *error) {
    if (m_handle)
        freexl_close(m_handle);
    // Stays null until every check has passed, so after a failed open no sheet is found and the
    // destructor has nothing left to close.
    m_handle = nullptr;
    m_path = path;
    m_records = std::make_unique<WorkbookRecords>();
    const void *handle = nullptr;
    const int status = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (status == FREEXL_FILE_NOT_FOUND) {
        // FreeXL wants the handle closed even when opening failed.
        freexl_close(handle);
        *error = QStringLiteral("找不到文件 %1。").arg(path);
        return false;
    }
    // The records are read even when FreeXL failed, because they tell a file of another type from
    // a damaged workbook and can name the damage.
    QString damage;
    const FileRead read = ReadWorkbookRecords(path, m_records.get(), &damage);
    // FreeXL answers some damaged workbooks with success and no handle.
    if (status != FREEXL_OK || !handle) {
        freexl_close(handle);
        if (read == FileRead::NotAWorkbook) {
            *error = QStringLiteral("不能打开 %1：它不是 Excel 97-2003 工作簿 (.xls)。").arg(path);
            return false;
        }
        // Damage found by the record reader itself comes first, then that of the first damaged
        // sheet; FreeXL's bare status is given only when neither says anything.
        for (const WorkbookRecords::Sheet &sheet : std::as_const(m_records->sheets))
            if (damage.isEmpty() && !SheetDamage(sheet).isEmpty())
                damage = QStringLiteral("工作表 %1 %2").arg(sheet.name, SheetDamage(sheet));
        if (damage.isEmpty())
            damage = status == FREEXL_OK ? QStringLiteral("FreeXL 没能读完它")
                                         : QStringLiteral("FreeXL 不能读取它（错误 %1）").arg(status);
        *error = DamagedText(path, damage);
        return false;
    }
    // Asked before the damage is reported, so a protected workbook that FreeXL opened is refused
    // for its password even when its records are damaged too.
    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        *error = QStringLiteral("不能打开 %1：工作簿有密码保护。").arg(path);
        return false;
    }
    // FreeXL opens many a damaged workbook and stops at the damage without a word.
    if (read == FileRead::Damaged) {
        freexl_close(handle);
        *error = DamagedText(path, damage);
        return false;
    }
    // FreeXL opens Excel 2.x–4.0 worksheets too, which are no compound files and have no records here:
    // FreeXL names their one sheet "Worksheet", never the roster's.
    m_handle = handle;
    return true;
}

// Without an open handle the answer is -1, so hasSheet is false; of several matching names the
// first wins.
int RosterWorkbook::sheetIndex(const QString &name) const {
    unsigned int sheetCount = 0;
    if (!m_handle || freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        return -1;
    for (unsigned int index = 0; index < sheetCount; ++index) {
        const char *sheetName = nullptr;
        // Sheet names compare without regard to case, as Excel's own do.
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(index), &sheetName) ==
                FREEXL_OK &&
            sheetName && SameNameIgnoringAsciiCase(QString::fromUtf8(sheetName), name))
            return int(index);
    }
    return -1;
}

bool RosterWorkbook::hasSheet(const QString &name) const {
    return sheetIndex(name) >= 0;
}

bool RosterWorkbook::readRoster(const QString &sheet, QList<RosterRow> *rows, QString *error) {
    const int found = sheetIndex(sheet);
    if (found < 0) {
        *error = MissingSheetText(m_path, sheet);
        return false;
    }
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    // The index found in FreeXL's list also picks the sheet in m_records, so both must count
    // sheets in the same order. The size check comes first and refuses a workbook that has no
    // records for that index.
    if (found >= m_records->sheets.size() ||
        freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(found)) != FREEXL_OK ||
        freexl_worksheet_dimensions(m_handle, &rowCount, &columnCount) != FREEXL_OK) {
        *error = QStringLiteral("不能读取工作簿 %1 的工作表 %2。").arg(m_path, sheet);
        return false;
    }
    const WorkbookRecords::Sheet &records = m_records->sheets.at(found);
    const auto damaged = [&](const QString &what) {
        *error = DamagedText(m_path, QStringLiteral("工作表 %1 %2").arg(sheet, what));
        return false;
    };
    if (!SheetDamage(records).isEmpty())
        return damaged(SheetDamage(records));
    // Cells FreeXL leaves out, such as formulas, count even past the rows it holds.
    const int lastRow = records.cells.isEmpty() ? 0 : records.cells.lastKey().first;
    // Rows count from 0 and the last key holds the greatest one. With rowCount 5 and a formula in
    // row 7, max(5, 8) makes the loop visit 8 rows and reach the formula's row instead of ending
    // before it.
    const int rowsToRead = std::max(int(rowCount), lastRow + 1);
    QList<RosterRow> result;
    // Tested before the column count, so a blank sheet gives an empty roster and success, not a
    // complaint about its columns.
    if (rowsToRead <= 1) { // nothing below the header row
        *rows = result;
        return true;
    }
    if (columnCount < 2) {
        *error = QStringLiteral("工作表 %1 只有 %2 列，应有 考号、姓名 两列。").arg(sheet).arg(columnCount);
        return false;
    }
    // The class column is there when its header says so.
    unsigned short columnsRead = 2;
    if (columnCount >= 3) {
        FreeXL_CellValue header;
        header.type = FREEXL_CELL_NULL;
        if (freexl_get_cell_value(m_handle, 0, 2, &header) == FREEXL_OK &&
            TrimControl(CellText(header)) == QStringLiteral("班级"))
            columnsRead = 3;
    }
    // `row` counts from 0 as FreeXL does and sheetRow from 1 as the user sees it, so the first
    // data row is 1 here and 2 in the messages.
    for (int row = 1; row < rowsToRead; ++row) {
        RosterRow entry;
        entry.sheetRow = row + 1;
        QString values[3];
        for (unsigned short column = 0; column < columnsRead; ++column) {
            const CellRecord record = records.cells.value({row, int(column)});
            // Checked before the test for empty values below, so a formula refuses the sheet even
            // in a row that would be left out for want of a name.
            if (!CheckCellKind(record, entry.sheetRow, column, error))
                return false;
            FreeXL_CellValue cell;
            cell.type = FREEXL_CELL_NULL;
            // Past rowCount only the records reach, so FreeXL is not asked and the cell stays
            // null.
            const int status =
                row < int(rowCount) ? freexl_get_cell_value(m_handle, row, column, &cell) : FREEXL_OK;
            if (status != FREEXL_OK) {
                *error = CellName(entry.sheetRow, column) +
                         QStringLiteral("不能读取（FreeXL 错误 %1）。").arg(status);
                return false;
            }
            // Both readers have to agree on whether there is a value. A Value record where FreeXL
            // has null, as past its last row, or a FreeXL value without a Value record is reported
            // as damage.
            if ((record.kind == CellKind::Value) != (cell.type != FREEXL_CELL_NULL))
                return damaged(CellName(entry.sheetRow, column) + QStringLiteral("读出的值与文件不符"));
            values[column] = TrimControl(CellText(cell));
        }
        entry.examNo = values[0];
        entry.name = values[1];
        entry.className = values[2];
        if (entry.examNo.isEmpty() || entry.name.isEmpty())
            continue;
        if (!CheckLength(entry, QStringLiteral("考号"), entry.examNo, kExamNumberLength, error) ||
            !CheckLength(entry, QStringLiteral("姓名"), entry.name, kCandidateNameLength, error) ||
            !CheckLength(entry, QStringLiteral("班级"), entry.className, kRosterClassLength, error))
            return false;
        result.append(entry);
    }
    *rows = result;
    // *rows is set only here or for a blank sheet, so a refused sheet leaves the caller's list as
    // it was.
    return true;
}

bool ReplaceRoster(ProgramDatabase &dm, const QList<RosterRow> &rows, int *count, QString *error) {
    // Checked here so that a closed database gets a message naming its path before any rows are
    // handed on.
    if (!dm.isConnected()) {
        *error = QStringLiteral("数据库 %1 没有打开，不能导入名单。").arg(dm.databasePath());
        return false;
    }
    return ReplaceRosterRows(dm, rows, count, error);
}

bool ImportRosterFile(ProgramDatabase &dm, const QString &path, int *count, QString *error) {
    RosterWorkbook workbook;
    QList<RosterRow> rows;
    return workbook.open(path, error) && workbook.readRoster(kRosterSheet, &rows, error) &&
           ReplaceRoster(dm, rows, count, error);
}
