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
#include <QFileInfo>

#include <memory>

namespace {

// The statistics workbooks already beside `target` (a folder of that name is not replaced: the write
// fails and says so).
QStringList ExistingCompanions(const QString &target) {
    QStringList existing;
    for (const QString &companion : CompanionWorkbooks(target)) {
        if (QFileInfo(companion).isFile())
            existing.append(QFileInfo(companion).fileName());
    }
    return existing;
}

// Asks for the score workbook until the user chooses a name it may have and agrees to replace the
// statistics workbooks already beside it; empty when cancelled. The save dialog itself asks about the
// chosen file.
QString ChooseTarget(ProgramDatabase &dm, Dialogs &dialogs, const QString &keyFile) {
    while (true) {
        const QString target = dialogs.chooseSaveFile(QStringLiteral("导出Excel"), kExportFilter,
                                                      dm.folder() + kScoreWorkbookName);
        if (target.isEmpty())
            return {};
        if (const QString refusal = ExportTargetRefusal(dm, keyFile, target); !refusal.isEmpty()) {
            dialogs.showInfo(refusal);
            continue;
        }
        const QStringList existing = ExistingCompanions(target);
        if (existing.isEmpty() ||
            dialogs.askConfirm(QStringLiteral("文件夹 %1 中已有 %2，导出时会一并替换。\n要替换吗？")
                                   .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()),
                                        existing.join(QStringLiteral("、")))))
            return target;
    }
}

QString WrittenSummary(const std::vector<WrittenWorkbook> &done) {
    QStringList names;
    for (const WrittenWorkbook &workbook : done)
        names.append(QFileInfo(workbook.path).fileName());
    return QStringLiteral("导出完毕，已写入文件夹 %1：\n\n%2")
        .arg(QDir::toNativeSeparators(QFileInfo(done.front().path).absolutePath()),
             names.join(QLatin1Char('\n')));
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
    const bool chosenHere = path.isEmpty();
    if (!workbooks.hasScores()) {
        // The command line says so itself, as an error.
        if (chosenHere)
            dialogs.showInfo(kNothingToExport);
        return ExportOutcome::NothingToExport;
    }
    if (!workbooks.openStatistics(dm, &error)) {
        dialogs.showWarning(error);
        return ExportOutcome::Failed;
    }

    const QString target = chosenHere ? ChooseTarget(dm, dialogs, keyFile) : path;
    if (target.isEmpty())
        return ExportOutcome::Cancelled;
    std::vector<WrittenWorkbook> done;
    BusyCursor busy(dialogs);
    std::unique_ptr<JobProgress> progress = dialogs.startProgress(QStringLiteral("正在写入工作簿…"), true);
    const bool saved = workbooks.write(
        target, [&](qint64 step, qint64 total) { return progress->advance(step, total); }, &done, &error);
    progress.reset();
    busy.end();
    if (!saved && workbooks.cancelled())
        return ExportOutcome::Cancelled;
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
    if (chosenHere)
        dialogs.showFilesWritten(WrittenSummary(done), QFileInfo(target).absolutePath());
    return ExportOutcome::Written;
}
