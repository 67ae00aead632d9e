#include "app/ExcelExportFlow.h"

#include "app/NameCopyFlow.h"
#include "app/StatisticsRun.h"
#include "common/BusyCursor.h"
#include "common/Dialogs.h"
#include "common/StringHelpers.h"
#include "output/ExcelExport.h"
#include "output/xls/XlsTable.h"
#include "scoring/AnswerKey.h"
#include "store/GroupTable.h"
#include "store/ProgramDatabase.h"

#include <QDir>

namespace {

// Asks for the score workbook until the user chooses a name it may have; empty when cancelled.
QString ChooseTarget(ProgramDatabase &dm, Dialogs &dialogs, const QString &keyFile) {
    while (true) {
        const QString target =
            dialogs.chooseSaveFile(QStringLiteral("导出Excel"), kExportFilter, kScoreWorkbookName);
        if (target.isEmpty())
            return {};
        const QString refusal = ExportTargetRefusal(dm, keyFile, target);
        if (refusal.isEmpty())
            return target;
        dialogs.showInfo(refusal);
    }
}

} // namespace

ExportOutcome RunExcelExport(ProgramDatabase &dm, Dialogs &dialogs, const QString &keyFile,
                             const QString &path, QStringList *written) {
    // A target given beforehand is refused before anything is done.
    if (!path.isEmpty()) {
        if (const QString refusal = ExportTargetRefusal(dm, keyFile, path); !refusal.isEmpty()) {
            dialogs.showError(refusal);
            return ExportOutcome::Failed;
        }
    }
    if (!CopyNamesTellingTheUser(dm, dialogs))
        return ExportOutcome::Failed;

    QString error;
    std::vector<QuestionGroup> groups;
    if (!LoadGroups(dm, &groups, &error)) {
        dialogs.showError(error);
        return ExportOutcome::Failed;
    }
    if (IsBlank(keyFile)) {
        dialogs.showInfo(kChooseKeyFile);
        return ExportOutcome::Failed;
    }
    int questionCount = 0;
    if (!CountKeyFileQuestions(dm.folder() + keyFile, &questionCount, &error)) {
        dialogs.showError(error);
        return ExportOutcome::Failed;
    }

    WorkbookExport workbooks;
    if (!workbooks.openScores(dm, GroupNames(groups), questionCount, &error)) {
        dialogs.showWarning(error);
        return ExportOutcome::Failed;
    }
    if (!workbooks.hasScores())
        return ExportOutcome::NothingToExport;
    if (!workbooks.openStatistics(dm, &error)) {
        dialogs.showWarning(error);
        return ExportOutcome::Failed;
    }

    const QString target = path.isEmpty() ? ChooseTarget(dm, dialogs, keyFile) : path;
    if (target.isEmpty())
        return ExportOutcome::Cancelled;
    std::vector<WrittenWorkbook> done;
    BusyCursor busy(dialogs);
    const bool saved = workbooks.write(target, &done, &error);
    busy.end();
    if (!saved) {
        dialogs.showError(error);
        return ExportOutcome::Failed;
    }
    for (const WrittenWorkbook &workbook : done) {
        if (workbook.sheets > 1) {
            dialogs.showInfo(
                QStringLiteral("%1 有 %2 条记录，超过一个工作表能放的 %3 条，已依次写在 %4 个工作表中。")
                    .arg(QDir::toNativeSeparators(workbook.path))
                    .arg(workbook.records)
                    .arg(XlsTableWriter::kRecordsPerSheet)
                    .arg(workbook.sheets));
        }
        if (written)
            written->append(workbook.path);
    }
    return ExportOutcome::Written;
}
