#pragma once

#include <QString>
#include <QStringList>

class Dialogs;
class ProgramDatabase;

enum class ExportOutcome { Written, NothingToExport, Cancelled, Failed };

inline const QString kNothingToExport = QStringLiteral("成绩表中没有数据，请先统计。");

// The command "导出Excel": copies the roster's names into the scores, then writes the score workbook
// and, beside it, "正答率表.xls", "错答人数表.xls", "成绩分析.xls" and "试卷分析.xls", with a progress
// the user can cancel. A name ending in .xlsx writes them all as .xlsx; one ending in .csv writes the
// score table, 正答率表 and 错答人数表 as CSV and says that the analyses are left out. Results without the
// class analysis or the paper quality analysis leave their workbook out and say so (in the final list, or as
// a warning for a `path` given beforehand); that is no failure. The key file (a name in the program folder)
// gives the question count. `*written` receives the paths of the workbooks written. Every problem is told
// through `dialogs`; a failed or cancelled export leaves every file it would have replaced as it was.
//
// With an empty `path` the user chooses the score workbook in the save dialog (in the program folder),
// is asked once before statistics workbooks already beside it are replaced, and is told which files
// were written, or that there is nothing to export. A `path` given beforehand (the command line) is
// written without a question, replacing what is there, and the caller tells the rest.
ExportOutcome RunExcelExport(ProgramDatabase &database, Dialogs &dialogs, const QString &keyFile,
                             const QString &path, QStringList *written);
