#include "settings/RosterImport.h"

#include "common/Dialogs.h"
#include "common/SqlHelpers.h"
#include "common/StringHelpers.h"
#include "store/DataModule.h"
#include "store/Transaction.h"

#include <freexl.h>

#include <QFile>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

// A cell as text. Exam numbers typed as numbers must read as the digits the teacher typed, so numbers
// are written in plain notation, never with an exponent.
QString CellText(const FreeXL_CellValue &cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: {
        const double value = cell.value.double_value + 0.0; // no "-0"
        if (!std::isfinite(value))
            return {};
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

// Characters as the database's length() counts them.
qsizetype CharacterCount(const QString &text) {
    return text.toUcs4().size();
}

bool CheckLength(const RosterRow &row, const QString &column, const QString &value, int limit,
                 QString *error) {
    if (CharacterCount(value) <= limit)
        return true;
    *error =
        QStringLiteral("第 %1 行的%2“%3”超过 %4 个字符。").arg(row.sheetRow).arg(column, value).arg(limit);
    return false;
}

bool WriteRoster(TDM &dm, const QList<RosterRow> &rows, int *count, QString *error) {
    QSqlQuery &command = dm.ADOC();
    if (!RunSql(command, QStringLiteral("delete from XMK"), error))
        return false;
    const QString insert = QStringLiteral("insert into XMK (考号, 姓名) values (:kh, :xm)");
    if (!command.prepare(insert)) {
        *error = SqlErrorText(insert, command.lastError());
        return false;
    }
    for (const RosterRow &row : rows) {
        command.bindValue(QStringLiteral(":kh"), row.examNo);
        command.bindValue(QStringLiteral(":xm"), row.name);
        if (!command.exec()) {
            *error = QStringLiteral("第 %1 行不能写入名单。\r\n").arg(row.sheetRow) +
                     SqlErrorText(insert, command.lastError());
            command.finish();
            return false;
        }
    }
    command.finish();

    const QString countSql = QStringLiteral("select count(*) from XMK");
    QSqlQuery counter(dm.ADOcon());
    if (!RunSql(counter, countSql, error))
        return false;
    if (!counter.next()) {
        *error = SqlErrorText(countSql, counter.lastError());
        return false;
    }
    *count = counter.value(0).toInt();
    return true;
}

// The busy cursor for a scope; `end` switches it off earlier, before a message box.
class BusyCursor {
public:
    BusyCursor() { SetBusyCursor(true); }
    ~BusyCursor() { end(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
    void end() {
        if (m_on)
            SetBusyCursor(false);
        m_on = false;
    }

private:
    bool m_on = true;
};

QString MissingSheetText(const QString &path, const QString &sheet) {
    return QStringLiteral("工作簿 %1 中没有名为 %2 的工作表。").arg(path, sheet);
}

} // namespace

RosterWorkbook::~RosterWorkbook() {
    if (m_handle)
        freexl_close(m_handle);
}

bool RosterWorkbook::open(const QString &path, QString *error) {
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_path = path;
    const void *handle = nullptr;
    const int status = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (status != FREEXL_OK) {
        // FreeXL wants the handle closed even when opening failed.
        freexl_close(handle);
        *error = status == FREEXL_FILE_NOT_FOUND
                     ? QStringLiteral("找不到文件 %1。").arg(path)
                     : QStringLiteral("不能打开 %1：它不是 Excel 97-2003 工作簿 (.xls)。").arg(path);
        return false;
    }
    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        *error = QStringLiteral("不能打开 %1：工作簿有密码保护。").arg(path);
        return false;
    }
    m_handle = handle;
    return true;
}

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
    if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(found)) != FREEXL_OK ||
        freexl_worksheet_dimensions(m_handle, &rowCount, &columnCount) != FREEXL_OK) {
        *error = QStringLiteral("不能读取工作簿 %1 的工作表 %2。").arg(m_path, sheet);
        return false;
    }
    QList<RosterRow> result;
    if (rowCount <= 1) { // nothing below the header row
        *rows = result;
        return true;
    }
    if (columnCount < 2) {
        *error = QStringLiteral("工作表 %1 只有 %2 列，应有 考号、姓名 两列。").arg(sheet).arg(columnCount);
        return false;
    }
    for (unsigned int row = 1; row < rowCount; ++row) {
        RosterRow entry;
        entry.sheetRow = int(row) + 1;
        QString values[2];
        for (unsigned short column = 0; column < 2; ++column) {
            FreeXL_CellValue cell;
            const int status = freexl_get_cell_value(m_handle, row, column, &cell);
            if (status != FREEXL_OK) {
                *error = QStringLiteral("第 %1 行第 %2 列不能读取（FreeXL 错误 %3）。")
                             .arg(entry.sheetRow)
                             .arg(column + 1)
                             .arg(status);
                return false;
            }
            values[column] = TrimControl(CellText(cell));
        }
        entry.examNo = values[0];
        entry.name = values[1];
        if (entry.examNo.isEmpty() || entry.name.isEmpty())
            continue;
        if (!CheckLength(entry, QStringLiteral("考号"), entry.examNo, kExamNoLength, error) ||
            !CheckLength(entry, QStringLiteral("姓名"), entry.name, kNameLength, error))
            return false;
        result.append(entry);
    }
    *rows = result;
    return true;
}

bool ReplaceRoster(TDM &dm, const QList<RosterRow> &rows, int *count, QString *error) {
    if (!dm.isConnected()) {
        *error = QStringLiteral("数据库 %1 没有打开，不能导入名单。").arg(dm.databasePath());
        return false;
    }
    Transaction transaction(dm.ADOcon(), QStringLiteral("名单"));
    int written = 0;
    if (!transaction.Begin(error) || !WriteRoster(dm, rows, &written, error) || !transaction.Commit(error))
        return false;
    *count = written;
    return true;
}

bool ImportRosterFile(TDM &dm, const QString &path, int *count, QString *error) {
    RosterWorkbook workbook;
    QList<RosterRow> rows;
    return workbook.open(path, error) && workbook.readRoster(kRosterSheet, &rows, error) &&
           ReplaceRoster(dm, rows, count, error);
}

RosterImportOutcome RunRosterImport(TDM &dm, const QString &path, int *count) {
    if (!AskConfirm(kRosterFormatQuestion))
        return RosterImportOutcome::Cancelled;
    QString chosen = path;
    if (chosen.isEmpty()) {
        chosen = CurrentDialogs().ChooseOpenFile(kRosterDialogTitle, kRosterDialogFilter);
        if (IsBlank(chosen))
            return RosterImportOutcome::Cancelled;
    }
    QString error;
    RosterWorkbook workbook;
    if (!workbook.open(chosen, &error)) {
        ShowError(error);
        return RosterImportOutcome::Failed;
    }
    if (!AskConfirm(kRosterReplaceQuestion))
        return RosterImportOutcome::Cancelled;
    if (!workbook.hasSheet(kRosterSheet)) {
        ShowWarning(MissingSheetText(chosen, kRosterSheet));
        ShowInfo(kRosterNoSheet);
        return RosterImportOutcome::Failed;
    }

    BusyCursor busy;
    QList<RosterRow> rows;
    int imported = 0;
    const bool done =
        workbook.readRoster(kRosterSheet, &rows, &error) && ReplaceRoster(dm, rows, &imported, &error);
    busy.end();
    if (!done) {
        ShowInfo(kRosterBadStructure + QStringLiteral("\r\n") + error);
        return RosterImportOutcome::Failed;
    }
    ShowInfo(kRosterImported + QString::number(imported));
    if (count)
        *count = imported;
    return RosterImportOutcome::Imported;
}
