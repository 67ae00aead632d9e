/*
 * Writes one document, which `build` supplies, to `target` and lists the files produced. The
 * protected files are loaded first and the target is tested twice, before the build and again when
 * the page count gives the full list of file names. A failure up to that point returns before
 * WriteReport is called.
 */
#include "cli/DocumentOutput.h"

#include "app/OutputTargets.h"
#include "cli/Subcommand.h"
#include "common/ConsoleDialogs.h"
#include "common/Files.h"
#include "output/ReportWriters.h"

#include <QDir>
#include <QTextStream>

#include <memory>

int WriteDocumentCommand(const Subcommand &command, ConsoleDialogs &console, ProgramDatabase &database,
                         const QString &target, const QString &noun,
                         const std::function<ReportOutcome(PreparedReport *)> &build) {
    ProtectedFiles protectedFiles;
    QString error;
    if (!LoadProtectedFiles(database, QString(), &protectedFiles, &error))
        return command.fail(error);
    // Before the names are copied: a refused target changes nothing.
    QString refusal = protectedFiles.refusal(target);
    if (!refusal.isEmpty())
        return command.fail(refusal);

    PreparedReport document;
    // Planning the pages takes no time: the progress is the writing's, below.
    switch (build(&document)) {
    case ReportOutcome::Built:
        break;
    case ReportOutcome::Empty:
        return command.fail(QStringLiteral("没有可输出的%1：成绩表为空，请先统计。").arg(noun));
    case ReportOutcome::Failed:
        // The reason has been printed.
        return command.fail(QStringLiteral("没有可输出的%1。").arg(noun));
    }
    // The page count is known only after the build, and ReportFileNames needs it to name the files
    // that will be written.
    if (refusal = protectedFiles.refusal(ReportFileNames(target, int(document.pages.size())));
        !refusal.isEmpty())
        return command.fail(refusal);
    // Lives until the function returns, so it spans the whole of WriteReport.
    const WriteGuard guard(protectedFiles);
    QStringList written;
    const std::unique_ptr<JobProgress> job =
        console.startProgress(QStringLiteral("正在写入%1…").arg(noun), false);
    // The callback hands the result of advance() back to WriteReport.
    if (!WriteReport(document, target, &written, &error,
                     [&](qint64 done, qint64 total) { return job->advance(done, total); }))
        return command.fail(error);
    QTextStream out(stdout);
    out << QStringLiteral("%1共 %2 页").arg(noun).arg(document.pages.size()) << '\n';
    for (const QString &file : written)
        out << QDir::toNativeSeparators(file) << '\n';
    return kExitSuccess;
}
