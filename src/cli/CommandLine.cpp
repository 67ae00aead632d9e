/*
 * Decides how the program starts and runs what needs no window. ChooseStart picks the mode and
 * RunCommandLine goes through the same arguments again, so both must read them alike: they share
 * the subcommand table and the option list. A first argument that names a subcommand wins;
 * otherwise the window's parser reads the arguments. What it refuses, like help and version, goes
 * to the console side, which prints the answer.
 */
#include "cli/CommandLine.h"

#include "cli/AnalyzeCommand.h"
#include "cli/Subcommand.h"
#include "cli/ExportCommand.h"
#include "cli/GroupsCommand.h"
#include "cli/ItemsCommand.h"
#include "cli/ReportCommand.h"
#include "cli/RosterCommand.h"
#include "cli/RunCommand.h"
#include "cli/SlipsCommand.h"
#include "cli/StatusCommand.h"
#include "common/ConsoleDialogs.h"
#include "common/Version.h"
#include "output/PreparedReportFile.h"
#include "output/ReportWriters.h"
#include "settings/RosterFormats.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <vector>

namespace {

// `run` gets the arguments from the subcommand's name on. `paints` chooses StartMode::Painting
// over StartMode::Console; an entry that leaves it out is Console.
struct SubcommandEntry {
    const char *name;
    QString summary;
    int (*run)(const QStringList &args);
    bool paints = false;
};

// The types a subcommand reads or writes come from their registries.
const std::vector<SubcommandEntry> &Subcommands() {
    // Built at the first call and kept until the program ends, so pointers to its entries from
    // FindSubcommand stay valid. The order here is the order in the usage.
    static const std::vector<SubcommandEntry> subcommands = {
        {"status", QStringLiteral("show the program folder, its files, the stored setting and the tables"),
         &RunStatusCommand},
        {"run", QStringLiteral("score the cards against the key: the statistics run"), &RunRunCommand},
        {"groups", QStringLiteral("list, add or clear the question groups"), &RunGroupsCommand},
        {"roster", QStringLiteral("import the roster of names from a %1 file").arg(RosterSuffixList()),
         &RunRosterCommand},
        {"export", QStringLiteral("write the score and statistics workbooks of the last run"),
         &RunExportCommand},
        {"analyze", QStringLiteral("rebuild the class analysis of the last run and print the class table"),
         &RunAnalyzeCommand},
        {"items",
         QStringLiteral(
             "print the paper quality analysis of the last run: the paper's figures and the item table"),
         &RunItemsCommand},
        {"report", QStringLiteral("write the reports of the last run to a %1 file").arg(ReportFileSummary()),
         &RunReportCommand, true},
        {"slips",
         QStringLiteral("write a result slip for every card of the last run to a %1 file")
             .arg(ReportFileSummary()),
         &RunSlipsCommand, true},
    };
    return subcommands;
}

const SubcommandEntry *FindSubcommand(const QString &word) {
    for (const SubcommandEntry &command : Subcommands()) {
        if (word == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

QString UsageText() {
    QString text =
        QStringLiteral("usage: quillmark [--folder DIR]          open the window on DIR\n"
                       "       quillmark FILE.qmr                open a saved report in the preview\n");
    for (const SubcommandEntry &command : Subcommands())
        text += QStringLiteral("       quillmark %1 [--folder DIR]  %2\n")
                    .arg(QLatin1String(command.name), command.summary);
    text += QStringLiteral("       quillmark SUBCOMMAND --help       the options of SUBCOMMAND\n"
                           "       quillmark --help | --version      this text, or the version\n");
    return text;
}

// The window's arguments, and Qt's own options that QApplication takes from the same arguments
// ("-platform offscreen", "-style fusion", ...), so that they are not refused as unknown.
void AddWindowOptions(QCommandLineParser &parser) {
    // By default Qt would split "-platform" into the one-letter options p, l, a and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption({QStringLiteral("folder"), QStringLiteral("program folder"), QStringLiteral("DIR")});
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show the usage")});
    parser.addOption({QStringLiteral("version"), QStringLiteral("show the version")});
    // These take a value and must be declared so: otherwise "offscreen" of "-platform offscreen"
    // would count as a positional word and be refused as no report.
    for (const char *name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger", "qwindowgeometry",
          "qwindowicon", "qwindowtitle", "session", "style", "stylesheet", "display", "geometry"})
        parser.addOption({QLatin1String(name), QStringLiteral("Qt option"), QStringLiteral("VALUE")});
    for (const char *name : {"reverse", "widgetcount"})
        parser.addOption({QLatin1String(name), QStringLiteral("Qt option")});
}

// A word that is no subcommand names a saved report when it ends in .qmr or names a file: the file manager
// starts the program on a report it knows by its content, whatever its name.
bool IsSavedReportArgument(const QString &word) {
    // The suffix alone is enough, in any case of letters, so a mistyped "REPORT.QMR" still starts
    // the window side instead of the usage.
    return word.endsWith(QLatin1Char('.') + kPreparedReportSuffix, Qt::CaseInsensitive) ||
           QFileInfo(word).isFile();
}

} // namespace

StartChoice ChooseStart(const QStringList &args) {
    // value(1) is empty when there is no argument, which matches no name. The name must come
    // first: in "quillmark --folder X run" the word "run" is positional and, unless a file has
    // that name, leads to the usage.
    if (const SubcommandEntry *subcommand = FindSubcommand(args.value(1)))
        return {subcommand->paints ? StartMode::Painting : StartMode::Console, QString()};
    QCommandLineParser parser;
    AddWindowOptions(parser);
    // Nothing is reported here; RunCommandLine parses the same arguments again and prints the
    // error, usage or version.
    if (!parser.parse(args) || parser.isSet(QStringLiteral("help")) ||
        parser.isSet(QStringLiteral("version")))
        return {StartMode::Console, QString()};
    const QStringList words = parser.positionalArguments();
    if (words.size() > 1 || (words.size() == 1 && !IsSavedReportArgument(words.first())))
        return {StartMode::Console, QString()};
    StartChoice start{StartMode::Window, QString()};
    if (parser.isSet(QStringLiteral("folder")))
        start.folder = QDir(parser.value(QStringLiteral("folder"))).absolutePath();
    if (!words.isEmpty()) {
        const QFileInfo report(words.first());
        start.reportFile = report.absoluteFilePath();
        // Run in /data, "reports/a.qmr" gives the folder /data/reports; a folder from --folder is
        // already set and stays.
        if (start.folder.isEmpty())
            start.folder = report.absolutePath();
    }
    return start;
}

int RunCommandLine(const QStringList &args) {
    // mid(1) drops the program's name, so the subcommand's own name takes the first place, where
    // QCommandLineParser expects a program name and skips it.
    if (const SubcommandEntry *subcommand = FindSubcommand(args.value(1)))
        return subcommand->run(args.mid(1));

    QCommandLineParser parser;
    AddWindowOptions(parser);
    const bool parsed = parser.parse(args);
    const QStringList words = parser.positionalArguments();
    // Also takes the bare word "help", and comes before the version, so --help wins when both are
    // given.
    if (parsed && (parser.isSet(QStringLiteral("help")) || words.value(0) == QLatin1String("help"))) {
        QTextStream(stdout) << UsageText();
        return kExitSuccess;
    }
    // A word beside --version falls through to the usage error.
    if (parsed && parser.isSet(QStringLiteral("version")) && words.isEmpty()) {
        QTextStream(stdout) << QStringLiteral("quillmark ") << ProgramVersion() << '\n';
        return kExitSuccess;
    }
    // Tried in order: the parser's own error, no reason when there is no word, then the first word
    // as an unknown subcommand.
    const QString reason = !parsed           ? parser.errorText()
                           : words.isEmpty() ? QString()
                                             : QStringLiteral("未知的子命令：%1").arg(words.first());
    // The message ends the last line of the usage.
    ConsoleDialogs console;
    return ShowUsageError(console, reason, UsageText().chopped(1));
}
