#pragma once

#include <QString>
#include <QStringList>

class ProgramDatabase;

inline const QString kScoreWorkbookName = QStringLiteral("成绩表.xls");
inline const QString kRateWorkbookName = QStringLiteral("正答率表.xls");
inline const QString kWrongWorkbookName = QStringLiteral("错答人数表.xls");
inline const QString kExportFilter = QStringLiteral("Excel 文件(*.xls)|*.xls");

enum class ExportOutcome { Written, NothingToExport, Cancelled, Failed };

// Why the export must not write `target`: it is the program's database or its journal, the chosen key
// file, or a card or key file of the program folder (found by resolved path, letter case ignored).
// Empty when it may be written.
QString ProgramFileReason(ProgramDatabase &dm, const QString &keyFile, const QString &target);

// The command "导出Excel": copies the roster's names into the scores, then writes the score workbook
// and, beside it, "正答率表.xls" and "错答人数表.xls". The key file (a name in the program folder) gives
// the question count. With an empty `path` the user chooses the score workbook in the save dialog;
// `*written` receives the paths of the workbooks written. Every problem is shown to the user; a failed
// export leaves every file it would have replaced as it was.
ExportOutcome RunExcelExport(ProgramDatabase &dm, const QString &keyFile, const QString &path,
                             QStringList *written);
