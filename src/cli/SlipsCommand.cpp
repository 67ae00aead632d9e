/*
 * Writes the last run's result slips, of all classes or of one, to the file named by --to. The
 * arguments are checked before the folder is opened. WriteDocumentCommand then handles the output
 * and gets the pages through a callback that passes the class name on to BuildSlips.
 */
#include "cli/SlipsCommand.h"

#include "app/SlipsFlow.h"
#include "cli/DocumentOutput.h"
#include "cli/Subcommand.h"
#include "common/ConsoleDialogs.h"
#include "output/ReportWriters.h"
#include "store/ProgramDatabase.h"

#include <QDir>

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
    // Without --class the name is empty too, and that means all classes. An empty name typed by
    // the user is therefore refused, or it would quietly ask for everyone's slips.
    if (command.isSet(QStringLiteral("class")) && className.isEmpty())
        return command.usageError(QStringLiteral("--class 没有给出班级"));
    // A relative path is taken from the directory the command was started in, not from --folder.
    const QString target = QDir::current().absoluteFilePath(command.value(QStringLiteral("to")));
    ProgramDatabase *const opened = command.openFolder();
    if (!opened)
        return kExitFailure;
    return WriteDocumentCommand(
        command, console, *opened, target, QStringLiteral("成绩单"),
        [&](PreparedReport *document) { return BuildSlips(*opened, console, className, document); });
}
