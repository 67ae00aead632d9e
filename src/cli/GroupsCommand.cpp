/*
 * Lists or changes the question groups stored in the folder's database, one action per call. The
 * arguments are checked before the folder is opened; then the change is made, and the groups are
 * read back and printed. So --add and --clear also end with the list as it now stands, and a
 * failure at any step returns before the list is printed.
 */
#include "cli/GroupsCommand.h"

#include "cli/Subcommand.h"
#include "common/ConsoleDialogs.h"
#include "settings/GroupChanges.h"
#include "store/GroupTable.h"
#include "store/ProgramDatabase.h"

#include <QTextStream>

int RunGroupsCommand(const QStringList &args) {
    ConsoleDialogs console;
    Subcommand command(
        console, QStringLiteral("quillmark groups [--folder DIR] (--list | --add NAME FIRST LAST | --clear)"),
        {{QStringLiteral("list"), QStringLiteral("list the groups in order")},
         {QStringLiteral("add"), QStringLiteral("append a group: NAME FIRST LAST"), QStringLiteral("NAME")},
         {QStringLiteral("clear"), QStringLiteral("remove every group")}});
    if (const std::optional<int> status = command.parse(args))
        return *status;
    const bool list = command.isSet(QStringLiteral("list"));
    const bool add = command.isSet(QStringLiteral("add"));
    const bool clear = command.isSet(QStringLiteral("clear"));
    const QStringList rest = command.positionalArguments();
    // The flags are summed so that exactly one action passes. The parser takes only NAME as the
    // value of --add, so FIRST and LAST arrive as positional arguments: `--add A 1 20` leaves
    // `rest` as 1 and 20. The other two actions take none.
    if (int(list) + int(add) + int(clear) != 1 || rest.size() != (add ? 2 : 0))
        return command.usageError();

    QuestionGroup group;
    if (add) {
        bool firstOk = false;
        bool lastOk = false;
        group.name = command.value(QStringLiteral("add"));
        // toInt gives 0 for text that is no integer, so the flags, not the values, tell a bad
        // number from a typed 0.
        group.firstQuestion = rest.at(0).toInt(&firstOk);
        group.lastQuestion = rest.at(1).toInt(&lastOk);
        if (!firstOk || !lastOk) {
            console.showError(
                QStringLiteral("起始题号和终止题号必须是整数：%1 %2").arg(rest.at(0), rest.at(1)));
            return kExitUsage;
        }
        // Refused before the folder is opened, so that a refused group leaves no file behind.
        QString refusal;
        if (!CheckGroupName(group.name, &refusal)) {
            console.showError(refusal + QStringLiteral("。"));
            return kExitUsage;
        }
    }

    ProgramDatabase *const opened = command.openFolder();
    if (!opened)
        return kExitFailure;
    ProgramDatabase &database = *opened;
    QString error;
    // Clearing drops the table, which must be there; adding creates it itself, listing needs none.
    if (clear && !CreateGroupTable(database, &error)) {
        console.showWarning(error);
        return kExitFailure;
    }
    if (add && !AddGroup(database, group, &error))
        return command.fail(error);
    QStringList errors;
    // Clearing can report several errors, so it fills a list and each one is shown as its own
    // warning.
    if (clear && !ClearGroups(database, &errors)) {
        for (const QString &failure : errors)
            console.showWarning(failure);
        return kExitFailure;
    }

    std::vector<QuestionGroup> groups;
    if (!LoadGroups(database, &groups, &error))
        return command.fail(error);
    QTextStream out(stdout);
    for (const QuestionGroup &loaded : groups)
        out << loaded.name << ' ' << loaded.firstQuestion << ' ' << loaded.lastQuestion << '\n';
    return kExitSuccess;
}
