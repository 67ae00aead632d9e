#include "app/GroupsCommand.h"

#include "app/CommandSupport.h"
#include "common/Dialogs.h"
#include "scoring/Groups.h"
#include "settings/GroupTable.h"
#include "store/DataModule.h"
#include "store/Schema.h"

#include <QTextStream>

int RunGroupsCommand(const QStringList &args) {
    QCommandLineParser parser;
    AddFolderOption(parser);
    parser.addOption({QStringLiteral("list"), QStringLiteral("list the groups in order")});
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
    if (int(list) + int(add) + int(clear) != 1 || rest.size() != (add ? 2 : 0)) {
        ShowError(QStringLiteral("用法: ") + usage);
        return 2;
    }

    Tdt group;
    if (add) {
        bool firstOk = false;
        bool lastOk = false;
        group.Name = parser.value(QStringLiteral("add"));
        group.FirstQuestion = rest.at(0).toInt(&firstOk);
        group.LastQuestion = rest.at(1).toInt(&lastOk);
        if (!firstOk || !lastOk) {
            ShowError(QStringLiteral("起始题号和终止题号必须是整数：%1 %2").arg(rest.at(0), rest.at(1)));
            return 2;
        }
    }

    const std::unique_ptr<TDM> opened = OpenProgramFolder(parser);
    if (!opened)
        return 1;
    TDM &dm = *opened;
    if (!EnsureGroupTable(dm))
        return 1;

    QString error;
    if (add && !AddGroup(dm, group, &error)) {
        ShowError(error);
        return 1;
    }
    if (clear && !ClearGroups(dm))
        return 1;

    std::vector<Tdt> groups;
    if (!LoadGroups(dm, &groups, &error)) {
        ShowError(error);
        return 1;
    }
    QTextStream out(stdout);
    for (const Tdt &loaded : groups)
        out << loaded.Name << ' ' << loaded.FirstQuestion << ' ' << loaded.LastQuestion << '\n';
    return 0;
}
