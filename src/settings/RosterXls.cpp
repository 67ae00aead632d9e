/*
 * Reads a roster from an .xls workbook out of two sources: FreeXL, which gives the values, and the
 * workbook's own records, which show what FreeXL passes over. Opening runs both and picks the
 * source: normally the FreeXL handle, or the records alone when FreeXL fails on a workbook with
 * too many shared strings. m_valuesFromRecords keeps that choice, and sheetNames and readRoster
 * follow it. Either way an XlsSheet answers for single cells and ReadCells feeds them to
 * RosterRules in row order. A failed open leaves no sheet names, so a later readRoster reports the
 * sheet as missing.
 */
#include "settings/RosterXls.h"

#include "settings/RosterSheet.h"
#include "settings/XlsRecordScan.h"
#include "settings/XlsSheetValues.h"

#include <freexl.h>

#include <QFile>

#include <algorithm>

namespace {

using CellKind = WorkbookRecords::CellKind;
using CellRecord = WorkbookRecords::Cell;

// A FreeXL cell for the roster's rules.
RosterCell FromFreeXl(const FreeXL_CellValue &value) {
    RosterCell cell;
    switch (value.type) {
    case FREEXL_CELL_INT:
        cell.kind = RosterCell::Kind::Number;
        cell.number = value.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        cell.kind = RosterCell::Kind::Number;
        cell.number = value.value.double_value;
        break;
    // FreeXL hands dates and times over as text too, so they reach the roster as that text. The
    // string is copied here and does not depend on the handle afterwards.
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        cell.kind = RosterCell::Kind::Text;
        cell.text = QString::fromUtf8(value.value.text_value);
        break;
    // FREEXL_CELL_NULL ends here and stays Empty.
    default:
        break;
    }
    return cell;
}

// The active sheet of a FreeXL workbook, each cell checked against the records read beside FreeXL:
// formulas, error values and logical values FreeXL would misread as empty or as 1 are taken from the
// records instead. For a workbook FreeXL cannot open, the values come from the records too.
class XlsSheet {
public:
    XlsSheet(const void *handle, const QString &path, const QString &name,
             const WorkbookRecords::Sheet &records, unsigned int rowCount, unsigned short columnCount)
        : m_handle(handle), m_path(path), m_name(name), m_records(records), m_freeXlRows(int(rowCount)),
          m_columnCount(columnCount) {}
    // With m_values set, cell() does not get as far as FreeXL, so m_handle stays null. The width
    // comes from the sheet's declared size where there is one, capped before the cast to int, and
    // otherwise from the values found.
    XlsSheet(const XlsSheetValues &values, const QString &path, const QString &name,
             const WorkbookRecords::Sheet &records)
        : m_values(&values), m_path(path), m_name(name), m_records(records), m_freeXlRows(values.rowCount()),
          m_columnCount(records.declared ? int(std::min<quint32>(records.columnLimit, kXlsColumns))
                                         : values.columnCount()) {}

    // Cells FreeXL leaves out, such as formulas, count even past the rows it holds.
    int rowCount() const { return std::max(m_freeXlRows, m_records.lastCellRow + 1); }
    int columnCount() const { return m_columnCount; }

    // The cell at `row` and `column` (from 0); false with `*error` when the file cannot be trusted for it.
    bool cell(int row, int column, RosterCell *cell, QString *error) const {
        const int sheetRow = row + 1;
        // The record decides first. A formula, error, logical value or rich text returns at once,
        // before FreeXL is asked for a value it would give wrongly or not at all.
        const CellRecord record = m_records.cellAt(row, column);
        *cell = RosterCell();
        switch (record.kind) {
        case CellKind::Value:
        case CellKind::Blank:
            break;
        case CellKind::Formula:
            cell->kind = RosterCell::Kind::Formula;
            return true;
        case CellKind::Error:
            cell->kind = RosterCell::Kind::Error;
            cell->text = ErrorValueName(record.code);
            return true;
        case CellKind::Logical:
            cell->kind = RosterCell::Kind::Logical;
            cell->logical = record.code != 0;
            return true;
        case CellKind::RichText:
            cell->kind = RosterCell::Kind::Unreadable;
            // CheckCellKind puts this text right after the cell's name, so it has to read as the
            // rest of that sentence.
            cell->text = QStringLiteral("是 FreeXL 不能读取的带格式文字");
            return true;
        }
        if (m_values) {
            XlsSheetValues::Value value;
            // False means no value here, and the cell stays Empty.
            if (m_values->value(row, column, &value)) {
                cell->kind = value.isText ? RosterCell::Kind::Text : RosterCell::Kind::Number;
                cell->text = value.text;
                cell->number = value.number;
            }
            return true;
        }
        // rowCount() may go past the rows FreeXL holds. Such a row is not asked for but counts as
        // null, so a record with a value there fails the comparison below: with 10 rows in FreeXL,
        // a value recorded in row 13 is reported as damage.
        FreeXL_CellValue value;
        value.type = FREEXL_CELL_NULL;
        const int status =
            row < m_freeXlRows ? freexl_get_cell_value(m_handle, row, column, &value) : FREEXL_OK;
        if (status != FREEXL_OK) {
            *error = CellName(sheetRow, column) + QStringLiteral("不能读取（FreeXL 错误 %1）。").arg(status);
            return false;
        }
        // Compares whether there is a value, not what it is, and in both directions: a value
        // FreeXL lost and a value without a record are refused alike.
        if ((record.kind == CellKind::Value) != (value.type != FREEXL_CELL_NULL)) {
            *error = DamagedText(
                m_path,
                QStringLiteral("工作表 %1 %2读出的值与文件不符").arg(m_name, CellName(sheetRow, column)));
            return false;
        }
        *cell = FromFreeXl(value);
        return true;
    }

private:
    const void *m_handle = nullptr;
    const XlsSheetValues *m_values = nullptr;
    QString m_path;
    QString m_name;
    // A reference, as m_values is a plain pointer: the records and the values must outlive this
    // object, which is therefore built for a single ReadCells call.
    const WorkbookRecords::Sheet &m_records;
    int m_freeXlRows;
    int m_columnCount;
};

// The roster's rows of `cells`, the sheet called `sheet`.
bool ReadCells(const XlsSheet &cells, const QString &sheet, const RosterRowSink &take, QString *error) {
    RosterRules rules(sheet, take);
    for (int row = 0; row < cells.rowCount(); ++row) {
        rules.startRow(row + 1);
        for (int column = 0; column < cells.columnCount(); ++column) {
            RosterCell cell;
            if (!rules.wants(column))
                continue;
            // An Empty cell must not be handed over: in the header row RosterRules would note it
            // as a value it cannot read, as it does a formula, and might accept a header that
            // names one column.
            if (!cells.cell(row, column, &cell, error) ||
                (cell.kind != RosterCell::Kind::Empty && !rules.take(column, cell, error)))
                return false;
        }
        // The sheet's width is all FreeXL tells of each row.
        if (!rules.endRow(cells.columnCount(), 1, error))
            return false;
    }
    // Needed even when the loop ran over no rows, since this is where an empty sheet is refused.
    return rules.finish(error);
}

} // namespace

QString FreeXlVersion() {
    return QString::fromLatin1(freexl_version());
}

// Defaulted here, where WorkbookRecords is a complete type; the header just declares it, and the
// unique_ptr needs the full type to delete it.
RosterWorkbook::RosterWorkbook() = default;

RosterWorkbook::~RosterWorkbook() {
    if (m_handle)
        freexl_close(m_handle);
}

bool RosterWorkbook::open(const QString &path, QString *error) {
    if (m_handle)
        freexl_close(m_handle);
    // Cleared at once, so that a failure below leaves no closed handle for the destructor to close
    // again.
    m_handle = nullptr;
    m_valuesFromRecords = false;
    m_path = path;
    m_records = std::make_unique<WorkbookRecords>();
    // The handle stays local until the checks have passed. The failing paths close it themselves,
    // and the last step gives it to m_handle, which then owns it.
    const void *handle = nullptr;
    const int status = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (status == FREEXL_FILE_NOT_FOUND) {
        // FreeXL wants the handle closed even when opening failed.
        freexl_close(handle);
        *error = QStringLiteral("找不到文件 %1。").arg(path);
        return false;
    }
    QString damage;
    // Read whatever FreeXL answered, because its success does not prove the file whole and its
    // failure does not prove it damaged.
    const FileRead read = ReadWorkbookRecords(path, m_records.get(), &damage);
    // FreeXL answers some damaged workbooks with success and no handle, and so a sound one with more
    // shared texts than it takes: that one is read from its records alone.
    if (status != FREEXL_OK || !handle) {
        freexl_close(handle);
        if (read == FileRead::Workbook && m_records->sharedStringCount > kFreeXlSharedStringLimit) {
            // Without a handle FreeXL cannot be asked about a password, so the records have to
            // tell.
            if (m_records->encrypted) {
                *error = QStringLiteral("不能打开 %1：工作簿有密码保护。").arg(path);
                return false;
            }
            m_valuesFromRecords = true;
            return true;
        }
        if (read == FileRead::NotAWorkbook) {
            *error = QStringLiteral("不能打开 %1：它不是 Excel 97-2003 工作簿 (.xls)。").arg(path);
            return false;
        }
        // The first damage found is the one reported: what the record reader said, else the first
        // sheet with damage, else FreeXL's own status.
        for (const WorkbookRecords::Sheet &sheet : std::as_const(m_records->sheets))
            if (damage.isEmpty() && !SheetDamage(sheet).isEmpty())
                damage = QStringLiteral("工作表 %1 %2").arg(sheet.name, SheetDamage(sheet));
        if (damage.isEmpty())
            damage = status == FREEXL_OK ? QStringLiteral("FreeXL 没能读完它")
                                         : QStringLiteral("FreeXL 不能读取它（错误 %1）").arg(status);
        *error = DamagedText(path, damage);
        return false;
    }
    // Asked before the damage is looked at, so a protected workbook is reported as protected even
    // if its records also count as damaged.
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

QStringList RosterWorkbook::sheetNames() const {
    QStringList names;
    if (m_valuesFromRecords) {
        for (const WorkbookRecords::Sheet &sheet : std::as_const(m_records->sheets))
            names.append(sheet.name);
        return names;
    }
    unsigned int sheetCount = 0;
    if (!m_handle || freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        return names;
    // Stops at a name that cannot be read instead of skipping it: a name's place in the list is
    // also FreeXL's sheet index, and a gap would shift the sheets after it.
    for (unsigned int index = 0; index < sheetCount; ++index) {
        const char *sheetName = nullptr;
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(index), &sheetName) !=
                FREEXL_OK ||
            !sheetName)
            break;
        names.append(QString::fromUtf8(sheetName));
    }
    return names;
}

bool RosterWorkbook::readRoster(const QString &sheet, const RosterRowSink &take, QString *error) {
    const int found = SheetIndex(sheetNames(), sheet);
    if (found < 0) {
        *error = MissingSheetText(m_path, sheet);
        return false;
    }
    if (m_valuesFromRecords)
        return readFromRecords(sheet, found, take, error);
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    // The records may list fewer sheets than FreeXL, or none, so the index is checked before use.
    // The sheet must be selected first, because the dimensions and the cell values are those of
    // the active sheet.
    if (found >= m_records->sheets.size() ||
        freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(found)) != FREEXL_OK ||
        freexl_worksheet_dimensions(m_handle, &rowCount, &columnCount) != FREEXL_OK) {
        *error = QStringLiteral("不能读取工作簿 %1 的工作表 %2。").arg(m_path, sheet);
        return false;
    }
    const WorkbookRecords::Sheet &records = m_records->sheets.at(found);
    // Just the sheet asked for is judged, so damage confined to another sheet does not stop the
    // import.
    if (!SheetDamage(records).isEmpty()) {
        *error = DamagedText(m_path, QStringLiteral("工作表 %1 %2").arg(sheet, SheetDamage(records)));
        return false;
    }
    return ReadCells(XlsSheet(m_handle, m_path, sheet, records, rowCount, columnCount), sheet, take, error);
}

bool RosterWorkbook::readFromRecords(const QString &sheet, int index, const RosterRowSink &take,
                                     QString *error) {
    // The index comes from sheetNames, which in this mode lists these same records, so it is in
    // range.
    const WorkbookRecords::Sheet &records = m_records->sheets.at(index);
    QString damage = SheetDamage(records);
    // Lives until ReadCells returns, as the XlsSheet below keeps a pointer to it.
    XlsSheetValues values;
    if (damage.isEmpty())
        values.read(m_path, index, &damage);
    if (!damage.isEmpty()) {
        *error = DamagedText(m_path, QStringLiteral("工作表 %1 %2").arg(sheet, damage));
        return false;
    }
    return ReadCells(XlsSheet(values, m_path, sheet, records), sheet, take, error);
}
