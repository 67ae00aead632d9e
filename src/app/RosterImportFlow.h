#pragma once

#include <QString>
#include <QStringList>

class Dialogs;
class ProgramDatabase;

// NeedsSheet: the workbook has several sheets, none of them Sheet1, and none was named or chosen.
enum class RosterImportOutcome { Imported, Cancelled, Failed, NeedsSheet };

// Where the roster comes from. The window leaves both empty: the user chooses the file in the file
// dialog and, when the workbook has several sheets and none of them is Sheet1, the sheet from their
// names. The command line names the file, and the sheet when it must.
struct RosterSource {
    QString path;
    QString sheet;
    bool asksForSheet = true;
};

// The roster import with its questions and messages, asked and told through `dialogs`. `*count` gets the
// rows imported.
RosterImportOutcome RunRosterImport(ProgramDatabase &database, Dialogs &dialogs, const RosterSource &source,
                                    int *count);

inline const QString kRosterFormatQuestion =
    QStringLiteral("Excel 工作簿名称为Sheet1, 列格式为 考号，姓名! ");
inline const QString kRosterReplaceQuestion = QStringLiteral("导入前， 系统将把现有的名单进行删除是否继续？");
inline const QString kRosterDialogTitle = QStringLiteral("选择导入的文件");
inline const QString kRosterSheetTitle = QStringLiteral("选择工作表");
inline const QString kRosterNoSheet = QStringLiteral("不能打开工作簿!");
inline const QString kRosterBadStructure = QStringLiteral("结构表不能正确导入！");
inline const QString kRosterImported = QStringLiteral("数据导入成功！ 共导入记录数：");

// The question of the sheet choice, and the refusal's line that lists the sheets.
QString RosterSheetQuestion(const QString &path);
QString RosterSheetsFound(const QStringList &names);
