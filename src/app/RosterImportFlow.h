#pragma once

#include <QString>

class Dialogs;
class ProgramDatabase;

enum class RosterImportOutcome { Imported, Cancelled, Failed };

// The roster import with its questions and messages, asked and told through `dialogs`. With an empty
// `path` the user chooses the workbook in the file dialog; the command line names it instead. `*count`
// gets the rows imported.
RosterImportOutcome RunRosterImport(ProgramDatabase &dm, Dialogs &dialogs, const QString &path, int *count);

inline const QString kRosterFormatQuestion =
    QStringLiteral("Excel 工作簿名称为Sheet1, 列格式为 考号，姓名! ");
inline const QString kRosterReplaceQuestion = QStringLiteral("导入前， 系统将把现有的名单进行删除是否继续？");
inline const QString kRosterDialogTitle = QStringLiteral("选择导入的文件");
inline const QString kRosterDialogFilter = QStringLiteral("Excel文件|*.xls");
inline const QString kRosterNoSheet = QStringLiteral("不能打开工作簿!");
inline const QString kRosterBadStructure = QStringLiteral("结构表不能正确导入！");
inline const QString kRosterImported = QStringLiteral("数据导入成功！ 共导入记录数：");
