/*
 * Works out which workbooks go beside the score workbook and whether a chosen target may be used.
 * The target's own extension sets the format, and with it the names of the companions. A target
 * that takes a companion's name is refused first; otherwise the target and its companions are
 * checked together against the protected files.
 */
#include "output/ExportTarget.h"

#include "common/Files.h"
#include "output/WorkbookWriters.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool IsFixedName(const QString &path) {
    const QFileInfo chosen(path);
    for (const QString &fixed :
         {kRateWorkbookName, kWrongWorkbookName, kAnalysisWorkbookName, kPaperWorkbookName}) {
        const QString name = WithWorkbookSuffix(fixed, WorkbookFormatOf(path));
        // Both sides are made absolute in the target's own folder, so a relative target is
        // recognised too. The suffix follows the target: “正答率表.xlsx” clashes just as “正答率表.xls”
        // does.
        if (chosen.absoluteFilePath() == QFileInfo(chosen.absoluteDir(), name).absoluteFilePath())
            return true;
    }
    return false;
}

QString ClashMessage(const QString &path) {
    return QStringLiteral("“%1”是随成绩表一起写出的统计表的名字，成绩表不能用这个名字，请另选一个文件名。")
        .arg(QFileInfo(path).fileName());
}

} // namespace

QString ExportTargetRefusal(const ProtectedFiles &protectedFiles, const QString &target) {
    if (IsFixedName(target))
        return ClashMessage(target);
    // The statistics workbooks beside it are written too, whichever of them the results hold.
    return protectedFiles.refusal(QStringList(target) + CompanionWorkbooks(target, true, true));
}

QStringList CompanionWorkbooks(const QString &target, bool withAnalysis, bool withPaperAnalysis) {
    const QDir folder = QFileInfo(target).absoluteDir();
    const WorkbookFormat format = WorkbookFormatOf(target);
    const auto beside = [&](const QString &name) {
        return folder.filePath(WithWorkbookSuffix(name, format));
    };
    QStringList companions = {beside(kRateWorkbookName), beside(kWrongWorkbookName)};
    // For such a format both flags are ignored and only the two statistics workbooks are named.
    if (LeavesAnalysesOut(format))
        return companions;
    if (withAnalysis)
        companions.append(beside(kAnalysisWorkbookName));
    if (withPaperAnalysis)
        companions.append(beside(kPaperWorkbookName));
    return companions;
}
