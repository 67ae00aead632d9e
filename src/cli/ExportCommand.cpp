/*
 * Turns the command line into one workbook export, and its outcome into output and an exit status.
 * The options are checked and the target path is fixed first; then the folder is opened and the
 * export flow runs on its database. The paths it hands back go to stdout, one per line, so that a
 * script can read them.
 */
#include "cli/ExportCommand.h"

#include "app/ExcelExportFlow.h"
#include "cli/Subcommand.h"
#include "common/ConsoleDialogs.h"
#include "output/WorkbookWriters.h"
#include "store/ProgramDatabase.h"

#include <QDir>
#include <QTextStream>

int RunExportCommand(const QStringList &args) {
    ConsoleDialogs console;
    Subcommand command(
        console, QStringLiteral("quillmark export [--folder DIR] --key NAME.DA --to ") + WorkbookFileUsage(),
        {{QStringLiteral("key"), QStringLiteral("answer key file"), QStringLiteral("NAME.DA")},
         {QStringLiteral("to"), QStringLiteral("the score workbook; its extension chooses the type"),
          QStringLiteral("PATH.") + WorkbookTypes().front().suffix}});
    if (const std::optional<int> status = command.parse(args))
        return *status;
    // An option that was not given reads as an empty string, so this refuses a missing --to as
    // well as an empty one.
    if (!command.positionalArguments().isEmpty() || command.value(QStringLiteral("to")).isEmpty())
        return command.usageError();
    // The target is named from where the command was given, before the folder is opened.
    const QString target = QDir::current().absoluteFilePath(command.value(QStringLiteral("to")));
    ProgramDatabase *const opened = command.openFolder();
    if (!opened)
        return kExitFailure;

    QStringList written;
    switch (RunExcelExport(*opened, console, command.value(QStringLiteral("key")), target, &written)) {
    case ExportOutcome::Written: {
        QTextStream out(stdout);
        for (const QString &file : written)
            out << file << '\n';
        return kExitSuccess;
    }
    case ExportOutcome::NothingToExport:
        return command.fail(kNothingToExport);
    // Neither outcome adds a message here; both end with the failure status.
    case ExportOutcome::Cancelled:
    case ExportOutcome::Failed:
        break;
    }
    return kExitFailure;
}
