/*
 * Writes the last run's report, together with the class analysis's pages, to the file named by
 * --to. The target path is made absolute, the --only names are resolved and the template is loaded
 * before the folder is opened. The pages are built in a callback given to WriteDocumentCommand; it
 * captures the template, the request and the database pointer by reference, so it must not be kept
 * beyond that call.
 */
#include "cli/ReportCommand.h"

#include "app/ReportFlow.h"
#include "cli/DocumentOutput.h"
#include "cli/Subcommand.h"
#include "common/ConsoleDialogs.h"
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
    // The list is filled as the names are read, so after a false return it may still hold the
    // names that came before the bad one.
    chosen->clear();
    // The valid captions are gathered first because both error texts list them.
    QStringList valid;
    for (const AnalysisReport report : AllAnalysisReports())
        valid.append(AnalysisReportCaption(report));
    // Empty parts are dropped, so `A,,B` and `A,B,` both give A and B. A value of commas alone
    // gives no names and is refused after the loop. Blanks around a name are trimmed at the
    // lookup.
    const QStringList names = value.split(QRegularExpression(QStringLiteral("[,，]")), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        const std::optional<AnalysisReport> report = AnalysisReportByCaption(name.trimmed());
        if (!report) {
            *error = QStringLiteral("--only 不认识的报表 \"%1\"；可选：%2")
                         .arg(name.trimmed(), valid.join(QStringLiteral("、")));
            return false;
        }
        // A report named twice is taken once, at its first place: `B,A,B` chooses B, then A.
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
    // Without --only the parsing is skipped and `analysis.reports` stays as the request was
    // constructed, which stands for all of the reports.
    if (command.isSet(QStringLiteral("only")) &&
        !ParseOnly(command.value(QStringLiteral("only")), &analysis.reports, &reason))
        return command.usageError(reason);

    ReportTemplate reportTemplate;
    QString error;
    // Loaded before the folder is opened, so a template that cannot be read ends the command
    // before the database is started.
    if (!ReportTemplate::loadDefault(&reportTemplate, &error))
        return command.fail(error);
    ProgramDatabase *const opened = command.openFolder();
    if (!opened)
        return kExitFailure;
    return WriteDocumentCommand(
        command, console, *opened, target, QStringLiteral("报表"), [&](PreparedReport *document) {
            return BuildLastRunReport(*opened, console, reportTemplate, {}, document, analysis);
        });
}
