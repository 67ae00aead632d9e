#include "cli/ReportCommand.h"

#include "app/OutputTargets.h"
#include "app/ReportFlow.h"
#include "cli/Subcommand.h"
#include "common/ConsoleDialogs.h"
#include "common/Files.h"
#include "output/ReportTemplate.h"
#include "output/ReportWriters.h"
#include "store/ProgramDatabase.h"

#include <QDir>
#include <QRegularExpression>
#include <QTextStream>

namespace {

QString Usage() {
    return QStringLiteral("quillmark report [--folder DIR] [--only NAME[,NAME...]] --to ") +
           ReportFileUsage();
}

// The class analysis's reports named by --only, separated by commas (a Chinese comma too); false with
// the reason, which lists the valid names, for a name that is none of them.
bool ParseOnly(const QString &value, QList<AnalysisReport> *chosen, QString *error) {
    chosen->clear();
    QStringList valid;
    for (const AnalysisReport report : AllAnalysisReports())
        valid.append(AnalysisReportCaption(report));
    const QStringList names = value.split(QRegularExpression(QStringLiteral("[,，]")), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        const std::optional<AnalysisReport> report = AnalysisReportByCaption(name.trimmed());
        if (!report) {
            *error = QStringLiteral("--only 不认识的报表 \"%1\"；可选：%2")
                         .arg(name.trimmed(), valid.join(QStringLiteral("、")));
            return false;
        }
        if (!chosen->contains(*report))
            chosen->append(*report);
    }
    if (names.isEmpty()) {
        *error = QStringLiteral("--only 没有给出报表；可选：%1").arg(valid.join(QStringLiteral("、")));
        return false;
    }
    return true;
}

} // namespace

int RunReportCommand(const QStringList &args) {
    ConsoleDialogs console;
    Subcommand command(
        console, Usage(),
        {{QStringLiteral("to"), QStringLiteral("the file to write"), QStringLiteral("FILE")},
         {QStringLiteral("only"),
          QStringLiteral("only these of the class analysis's reports (the last run's three are "
                         "always written)"),
          QStringLiteral("NAME[,NAME...]")}});
    if (const std::optional<int> status = command.parse(args))
        return *status;
    if (!command.isSet(QStringLiteral("to")) || !command.positionalArguments().isEmpty())
        return command.usageError();
    const QString target = QDir::current().absoluteFilePath(command.value(QStringLiteral("to")));
    AnalysisPagesRequest analysis;
    // Results stay on stdout; that the analysis's pages are left out goes with the other notes.
    analysis.tellLeftOut = [](const QString &text) { QTextStream(stderr) << text << '\n'; };
    QString reason;
    if (command.isSet(QStringLiteral("only")) &&
        !ParseOnly(command.value(QStringLiteral("only")), &analysis.reports, &reason))
        return command.usageError(reason);

    ReportTemplate reportTemplate;
    QString error;
    if (!ReportTemplate::LoadDefault(&reportTemplate, &error))
        return command.fail(error);
    ProgramDatabase *const opened = command.openFolder();
    if (!opened)
        return kExitFailure;
    ProtectedFiles protectedFiles;
    if (!LoadProtectedFiles(*opened, QString(), &protectedFiles, &error))
        return command.fail(error);
    // Before the names are copied: a refused target changes nothing.
    QString refusal = protectedFiles.refusal(target);
    if (!refusal.isEmpty())
        return command.fail(refusal);

    PreparedReport document;
    // Planning the pages takes no time: the progress is the writing's, below.
    switch (BuildLastRunReport(*opened, console, reportTemplate, {}, &document, analysis)) {
    case ReportOutcome::Built:
        break;
    case ReportOutcome::Empty:
        return command.fail(QStringLiteral("没有可输出的报表：成绩表为空，请先统计。"));
    case ReportOutcome::Failed:
        // The reason has been printed.
        return command.fail(QStringLiteral("没有可输出的报表。"));
    }
    if (refusal = protectedFiles.refusal(ReportFileNames(target, int(document.pages.size())));
        !refusal.isEmpty())
        return command.fail(refusal);
    const WriteGuard guard(protectedFiles);
    QStringList written;
    const std::unique_ptr<JobProgress> job = console.startProgress(QStringLiteral("正在写入报表…"), false);
    if (!WriteReport(document, target, &written, &error,
                     [&](qint64 done, qint64 total) { return job->advance(done, total); }))
        return command.fail(error);
    QTextStream out(stdout);
    out << QStringLiteral("报表共 %1 页").arg(document.pages.size()) << '\n';
    for (const QString &file : written)
        out << QDir::toNativeSeparators(file) << '\n';
    return kExitSuccess;
}
