#include "cli/SlipsCommand.h"

#include "app/OutputTargets.h"
#include "app/SlipsFlow.h"
#include "cli/Subcommand.h"
#include "common/ConsoleDialogs.h"
#include "common/Files.h"
#include "output/ReportWriters.h"
#include "store/ProgramDatabase.h"

#include <QDir>
#include <QTextStream>

#include <memory>

namespace {

QString Usage() {
    // The slips' usage has never named .xlsx, though they write it as the report does.
    return QStringLiteral("quillmark slips [--folder DIR] [--class NAME] --to ") +
           ReportFileUsage({QStringLiteral("xlsx")});
}

} // namespace

int RunSlipsCommand(const QStringList &args) {
    ConsoleDialogs console;
    Subcommand command(
        console, Usage(),
        {{QStringLiteral("to"), QStringLiteral("the file to write"), QStringLiteral("FILE")},
         {QStringLiteral("class"), QStringLiteral("only the slips of this class"), QStringLiteral("NAME")}});
    if (const std::optional<int> status = command.parse(args))
        return *status;
    if (!command.isSet(QStringLiteral("to")) || !command.positionalArguments().isEmpty())
        return command.usageError();
    const QString className = command.value(QStringLiteral("class"));
    if (command.isSet(QStringLiteral("class")) && className.isEmpty())
        return command.usageError(QStringLiteral("--class 没有给出班级"));
    const QString target = QDir::current().absoluteFilePath(command.value(QStringLiteral("to")));
    ProgramDatabase *const opened = command.openFolder();
    if (!opened)
        return kExitFailure;
    ProtectedFiles protectedFiles;
    QString error;
    if (!LoadProtectedFiles(*opened, QString(), &protectedFiles, &error))
        return command.fail(error);
    // Before the names are copied: a refused target changes nothing.
    QString refusal = protectedFiles.refusal(target);
    if (!refusal.isEmpty())
        return command.fail(refusal);

    PreparedReport document;
    // Planning the pages takes no time: the progress is the writing's, below.
    switch (BuildSlips(*opened, console, className, &document)) {
    case ReportOutcome::Built:
        break;
    case ReportOutcome::Empty:
        return command.fail(QStringLiteral("没有可输出的成绩单：成绩表为空，请先统计。"));
    case ReportOutcome::Failed:
        // The reason has been printed.
        return command.fail(QStringLiteral("没有可输出的成绩单。"));
    }
    if (refusal = protectedFiles.refusal(ReportFileNames(target, int(document.pages.size())));
        !refusal.isEmpty())
        return command.fail(refusal);
    const WriteGuard guard(protectedFiles);
    QStringList written;
    const std::unique_ptr<JobProgress> job = console.startProgress(QStringLiteral("正在写入成绩单…"), false);
    if (!WriteReport(document, target, &written, &error,
                     [&](qint64 done, qint64 total) { return job->advance(done, total); }))
        return command.fail(error);
    QTextStream out(stdout);
    out << QStringLiteral("成绩单共 %1 页").arg(document.pages.size()) << '\n';
    for (const QString &file : written)
        out << QDir::toNativeSeparators(file) << '\n';
    return kExitSuccess;
}
