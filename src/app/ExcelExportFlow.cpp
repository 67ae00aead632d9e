#include "app/ExcelExportFlow.h"

#include "app/NameCopyFlow.h"
#include "app/OutputTargets.h"
#include "app/StatisticsRun.h"
#include "common/BusyCursor.h"
#include "common/Dialogs.h"
#include "common/Files.h"
#include "common/StringHelpers.h"
#include "output/ExcelExport.h"
#include "output/xls/XlsTableWriter.h"
#include "scoring/AnswerKey.h"
#include "store/GroupTable.h"
#include "store/ProgramDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// The statistics workbooks already beside `target` (a folder of that name is not replaced: the write
// fails and says so).
QStringList ExistingCompanions(const QString &target, const WorkbookExport &workbooks) {
    QStringList existing;
    for (const QString &companion :
         CompanionWorkbooks(target, workbooks.hasAnalysis(), workbooks.hasPaperAnalysis())) {
        if (QFileInfo(companion).isFile())
            existing.append(QFileInfo(companion).fileName());
    }
    return existing;
}

// Asks for the score workbook until the user chooses a name it may have and agrees to replace the
// statistics workbooks already beside it; empty when cancelled. The save dialog itself asks about the
// chosen file.
QString ChooseTarget(ProgramDatabase &database, Dialogs &dialogs, const ProtectedFiles &protectedFiles,
                     const WorkbookExport &workbooks) {
    while (true) {
        const QString target = dialogs.chooseSaveFile(QStringLiteral("导出Excel"), WorkbookFileFilter(),
                                                      database.folder() + kScoreWorkbookName);
        if (target.isEmpty())
            return {};
        if (const QString refusal = ExportTargetRefusal(protectedFiles, target); !refusal.isEmpty()) {
            dialogs.showInfo(refusal);
            continue;
        }
        const QStringList existing = ExistingCompanions(target, workbooks);
        if (existing.isEmpty() ||
            dialogs.askConfirm(QStringLiteral("文件夹 %1 中已有 %2，导出时会一并替换。\n要替换吗？")
                                   .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()),
                                        existing.join(QStringLiteral("、")))))
            return target;
    }
}

// Why the analysis workbook was not written, for results of a version without the class analysis.
const QString kAnalysisLeftOut =
    QStringLiteral("没有写出 %1：数据库中还没有班级分析的结果（上次统计之前的版本没有它们），"
                   "请重新统计后再导出。")
        .arg(kAnalysisWorkbookName);
const QString kPaperAnalysisLeftOut =
    QStringLiteral("没有写出 %1：数据库中还没有试卷质量分析的结果，请重新统计后再导出。")
        .arg(kPaperWorkbookName);

const QString kAnalysesLeftOutOfCsv =
    QStringLiteral(
        "没有写出 %1 和 %2：CSV 文件只能放一张表，它们各有几张表。需要时请导出为 Excel 工作簿（.xlsx）"
        "或 Excel 97-2003 工作簿（.xls）。")
        .arg(QFileInfo(kAnalysisWorkbookName).completeBaseName(),
             QFileInfo(kPaperWorkbookName).completeBaseName());

// Why workbooks were left out of an export to `target`, one text each.
QStringList LeftOutNotes(const WorkbookExport &workbooks, const QString &target) {
    QStringList notes;
    if (LeavesAnalysesOut(WorkbookFormatOf(target))) {
        if (workbooks.hasAnalysis())
            notes.append(kAnalysesLeftOutOfCsv);
        return notes;
    }
    // Without the class tables there is no paper analysis either; one note says why, and what helps.
    if (!workbooks.hasAnalysis())
        notes.append(kAnalysisLeftOut);
    else if (!workbooks.hasPaperAnalysis())
        notes.append(kPaperAnalysisLeftOut);
    return notes;
}

QString WrittenSummary(const std::vector<WrittenWorkbook> &done, const WorkbookExport &workbooks,
                       const QString &target) {
    QStringList paths;
    for (const WrittenWorkbook &workbook : done)
        paths.append(workbook.path);
    QString text = FilesWrittenText(QStringLiteral("导出完毕"), paths);
    for (const QString &note : LeftOutNotes(workbooks, target))
        text += QStringLiteral("\n\n") + note;
    return text;
}

// Tells of each table that went on to further sheets.
void TellSplitTables(Dialogs &dialogs, const WrittenWorkbook &workbook) {
    for (const WrittenTable &table : workbook.tables) {
        if (table.sheets <= 1)
            continue;
        const QString what =
            table.sheet.isEmpty()
                ? QDir::toNativeSeparators(workbook.path)
                : QStringLiteral("%1 的工作表“%2”").arg(QDir::toNativeSeparators(workbook.path), table.sheet);
        dialogs.showInfo(
            QStringLiteral("%1 有 %2 条记录，超过一个工作表能放的 %3 条，已依次写在 %4 个工作表中。")
                .arg(what)
                .arg(table.records)
                .arg(XlsTableWriter::kRecordsPerSheet)
                .arg(table.sheets));
    }
}

} // namespace

ExportOutcome RunExcelExport(ProgramDatabase &database, Dialogs &dialogs, const QString &keyFile,
                             const QString &path, QStringList *written) {
    ProtectedFiles protectedFiles;
    QString error;
    if (!LoadProtectedFiles(database, keyFile, &protectedFiles, &error)) {
        dialogs.showWarning(error);
        return ExportOutcome::Failed;
    }
    // A target given beforehand is refused before anything is done.
    if (!path.isEmpty()) {
        if (const QString refusal = ExportTargetRefusal(protectedFiles, path); !refusal.isEmpty()) {
            dialogs.showError(refusal);
            return ExportOutcome::Failed;
        }
    }
    if (!CopyNamesTellingTheUser(database, dialogs))
        return ExportOutcome::Failed;

    std::vector<QuestionGroup> groups;
    if (!LoadGroups(database, &groups, &error)) {
        dialogs.showError(error);
        return ExportOutcome::Failed;
    }
    if (IsBlank(keyFile)) {
        dialogs.showInfo(kChooseKeyFile);
        return ExportOutcome::Failed;
    }
    int questionCount = 0;
    if (!CountKeyFileQuestions(database.folder() + keyFile, &questionCount, &error)) {
        dialogs.showError(error);
        return ExportOutcome::Failed;
    }

    WorkbookExport workbooks;
    if (!workbooks.openScores(database, GroupNames(groups), questionCount, &error)) {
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
    if (!workbooks.openStatistics(database, &error)) {
        dialogs.showWarning(error);
        return ExportOutcome::Failed;
    }

    const QString target = chosenHere ? ChooseTarget(database, dialogs, protectedFiles, workbooks) : path;
    if (target.isEmpty())
        return ExportOutcome::Cancelled;
    std::vector<WrittenWorkbook> done;
    BusyCursor busy(dialogs);
    std::unique_ptr<JobProgress> progress = dialogs.startProgress(QStringLiteral("正在写入工作簿…"), true);
    bool saved = false;
    {
        const WriteGuard guard(protectedFiles);
        saved = workbooks.write(
            target, [&](qint64 step, qint64 total) { return progress->advance(step, total); }, &done, &error);
    }
    progress.reset();
    busy.end();
    if (!saved && workbooks.cancelled())
        return ExportOutcome::Cancelled;
    if (!saved) {
        dialogs.showError(error);
        return ExportOutcome::Failed;
    }
    for (const WrittenWorkbook &workbook : done) {
        TellSplitTables(dialogs, workbook);
        if (written)
            written->append(workbook.path);
    }
    if (chosenHere) {
        dialogs.showFilesWritten(WrittenSummary(done, workbooks, target), QFileInfo(target).absolutePath());
    } else {
        for (const QString &note : LeftOutNotes(workbooks, target))
            dialogs.showWarning(note); // not a failure: the command line says it on stderr
    }
    return ExportOutcome::Written;
}
