/*
 * Runs the `groups` subcommand, which lists, appends or clears the question groups of an exam
 * folder. Arguments are checked completely before the folder is opened, so a usage error touches
 * no database. The exit code is 2 for wrong arguments, 1 when the folder or its database fails,
 * and 0 on success.
 */
#include "app/GroupsCommand.h"

#include "app/CommandSupport.h"
#include "common/Dialogs.h"
#include "settings/GroupTable.h"
#include "store/GroupTable.h"
#include "store/ProgramDatabase.h"

#include <QTextStream>

int RunGroupsCommand(const QStringList &args) {
    QCommandLineParser parser;
    AddFolderOption(parser);
    parser.addOption({QStringLiteral("list"), QStringLiteral("list the groups in order")});
    // The option itself takes only NAME; FIRST and LAST arrive as positional arguments.
    parser.addOption(
        {QStringLiteral("add"), QStringLiteral("append a group: NAME FIRST LAST"), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("clear"), QStringLiteral("remove every group")});
    const QString usage =
        QStringLiteral("quillmark groups [--folder DIR] (--list | --add NAME FIRST LAST | --clear)");
    if (!ParseArguments(parser, args, usage))
        return 2;
    const bool list = parser.isSet(QStringLiteral("list"));
    const bool add = parser.isSet(QStringLiteral("add"));
    const bool clear = parser.isSet(QStringLiteral("clear"));
    const QStringList rest = parser.positionalArguments();
    // Exactly one action is allowed, with two positional arguments for --add and none otherwise.
    // For `--add A 1 20`, the sum is 1 and `rest` holds 1 and 20.
    if (int(list) + int(add) + int(clear) != 1 || rest.size() != (add ? 2 : 0)) {
        ShowError(QStringLiteral("用法: ") + usage);
        return 2;
    }

    QuestionGroup group;
    if (add) {
        bool firstOk = false;
        bool lastOk = false;
        group.Name = parser.value(QStringLiteral("add"));
        group.firstQuestion = rest.at(0).toInt(&firstOk);
        group.lastQuestion = rest.at(1).toInt(&lastOk);
        if (!firstOk || !lastOk) {
            ShowError(QStringLiteral("起始题号和终止题号必须是整数：%1 %2").arg(rest.at(0), rest.at(1)));
            return 2;
        }
    }

    const std::unique_ptr<ProgramDatabase> opened = OpenProgramFolder(parser);
    if (!opened)
        return 1;
    ProgramDatabase &dm = *opened;
    if (!EnsureGroupTable(dm))
        return 1;

    QString error;
    if (add && !AddGroup(dm, group, &error)) {
        ShowError(error);
        return 1;
    }
    if (clear && !ClearGroups(dm))
        return 1;

    std::vector<QuestionGroup> groups;
    // Reached by all three actions, so --add and --clear also print the groups as they now stand
    // in the database.
    if (!LoadGroups(dm, &groups, &error)) {
        ShowError(error);
        return 1;
    }
    QTextStream out(stdout);
    for (const QuestionGroup &loaded : groups)
        out << loaded.Name << ' ' << loaded.firstQuestion << ' ' << loaded.lastQuestion << '\n';
    return 0;
}
