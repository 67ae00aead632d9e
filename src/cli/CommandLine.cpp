#include "cli/CommandLine.h"

#include "cli/ExportCommand.h"
#include "cli/GroupsCommand.h"
#include "cli/RosterCommand.h"
#include "cli/ReportCommand.h"
#include "cli/RunCommand.h"
#include "cli/StatusCommand.h"

#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

namespace {

struct Subcommand {
    const char *name;
    const char *summary;
    int (*run)(const QStringList &args);
};

const Subcommand kSubcommands[] = {
    {"status", "show the program folder, its files, the stored setting and the tables", &RunStatusCommand},
    {"run", "score the cards against the key: the statistics run", &RunRunCommand},
    {"groups", "list, add or clear the question groups", &RunGroupsCommand},
    {"roster", "import the roster of names from an Excel workbook", &RunRosterCommand},
    {"export", "write the score and statistics workbooks of the last run", &RunExportCommand},
    {"report", "write the reports of the last run to a .pdf .html .png .svg or .xls file", &RunReportCommand},
};

void PrintUsage() {
    std::fprintf(stderr, "usage: quillmark [--folder DIR]          open the window on DIR\n");
    for (const Subcommand &command : kSubcommands)
        std::fprintf(stderr, "       quillmark %s [--folder DIR]  %s\n", command.name, command.summary);
}

} // namespace

bool IsSubcommand(const QString &word) {
    for (const Subcommand &command : kSubcommands) {
        if (word == QLatin1String(command.name))
            return true;
    }
    return word == QLatin1String("help") || word == QLatin1String("--help");
}

int RunSubcommand(const QStringList &args) {
    const QString word = args.value(1);
    for (const Subcommand &command : kSubcommands) {
        if (word == QLatin1String(command.name))
            return command.run(args.mid(1));
    }
    PrintUsage();
    return word == QLatin1String("help") || word == QLatin1String("--help") ? 0 : 2;
}

QString FolderArgument(const QStringList &args, const QString &fallback) {
    const qsizetype at = args.indexOf(QStringLiteral("--folder"));
    if (at >= 0 && at + 1 < args.size())
        return QDir(args.at(at + 1)).absolutePath();
    return fallback;
}
