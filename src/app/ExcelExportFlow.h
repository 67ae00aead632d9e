#pragma once

#include <QString>
#include <QStringList>

class Dialogs;
class ProgramDatabase;

enum class ExportOutcome { Written, NothingToExport, Cancelled, Failed };

// The command "导出Excel": copies the roster's names into the scores, then writes the score workbook
// and, beside it, "正答率表.xls" and "错答人数表.xls". The key file (a name in the program folder) gives
// the question count. With an empty `path` the user chooses the score workbook in the save dialog;
// `*written` receives the paths of the workbooks written. Every problem is told through `dialogs`; a
// failed export leaves every file it would have replaced as it was.
ExportOutcome RunExcelExport(ProgramDatabase &dm, Dialogs &dialogs, const QString &keyFile,
                             const QString &path, QStringList *written);
