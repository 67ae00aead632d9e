#pragma once

#include "exam/RosterRow.h"

#include <QList>
#include <QString>

#include <memory>

class ProgramDatabase;
struct WorkbookRecords;

inline const QString kRosterSheet = QStringLiteral("Sheet1");

// An Excel 97–2003 workbook opened for the roster import; closed with the object.
class RosterWorkbook {
public:
    RosterWorkbook();
    ~RosterWorkbook();
    RosterWorkbook(const RosterWorkbook &) = delete;
    RosterWorkbook &operator=(const RosterWorkbook &) = delete;

    // `*error` names the file when it is missing, not a workbook, or damaged so that it cannot be read
    // to its end (then nothing of it is read, and a missing sheet is never reported for it).
    bool open(const QString &path, QString *error);
    bool hasSheet(const QString &name) const;
    // Every row of the sheet below its header row: column 1 the exam number, column 2 the name, both
    // trimmed; rows with either value empty are left out. Refuses a sheet with data rows but fewer than
    // two columns, a value longer than its column, a formula, error or logical cell in those columns,
    // and a sheet whose records break off or disagree with what FreeXL read, naming the row and column.
    bool readRoster(const QString &sheet, QList<RosterRow> *rows, QString *error);

private:
    // The sheet's index, or -1.
    int sheetIndex(const QString &name) const;

    QString m_path;
    const void *m_handle = nullptr;
    // The workbook's records as read beside FreeXL, to find what FreeXL passes over in silence.
    std::unique_ptr<WorkbookRecords> m_records;
};

// Replaces the whole roster with `rows` in one transaction: on failure the previous roster stays as it
// was. `*count` gets the number of rows in XMK afterwards.
bool ReplaceRoster(ProgramDatabase &dm, const QList<RosterRow> &rows, int *count, QString *error);

// Reads the roster of `path` and replaces XMK with it, asking nothing and showing nothing.
bool ImportRosterFile(ProgramDatabase &dm, const QString &path, int *count, QString *error);

enum class RosterImportOutcome { Imported, Cancelled, Failed };

// The roster import with its questions and messages. With an empty `path` the user chooses the
// workbook in the file dialog; the command line names it instead. `*count` gets the rows imported.
RosterImportOutcome RunRosterImport(ProgramDatabase &dm, const QString &path, int *count);

inline const QString kRosterFormatQuestion =
    QStringLiteral("Excel 工作簿名称为Sheet1, 列格式为 考号，姓名! ");
inline const QString kRosterReplaceQuestion = QStringLiteral("导入前， 系统将把现有的名单进行删除是否继续？");
inline const QString kRosterDialogTitle = QStringLiteral("选择导入的文件");
inline const QString kRosterDialogFilter = QStringLiteral("Excel文件|*.xls");
inline const QString kRosterNoSheet = QStringLiteral("不能打开工作簿!");
inline const QString kRosterBadStructure = QStringLiteral("结构表不能正确导入！");
inline const QString kRosterImported = QStringLiteral("数据导入成功！ 共导入记录数：");
