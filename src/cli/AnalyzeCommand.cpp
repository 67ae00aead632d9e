/*
 * Carries out one analysis from the command line: options are checked first, then the folder is
 * opened, its stored settings are loaded and the given options are laid over them. The merged
 * settings are checked as a whole against the stored run, and only then are the class tables
 * rebuilt, read back and printed. Bad options end with a usage error, failed reads or a failed
 * rebuild with a failure.
 */
#include "cli/AnalyzeCommand.h"

#include "app/ClassAnalysisFlow.h"
#include "app/StatisticsRun.h"
#include "cli/Subcommand.h"
#include "cli/TableText.h"
#include "paper/PaperRows.h"
#include "common/ConsoleDialogs.h"
#include "store/ClassTables.h"
#include "store/ProgramDatabase.h"
#include "store/Tables.h"

#include <QTextStream>

#include <optional>

namespace {

const char *const kUsage = "quillmark analyze [--folder DIR] [--class-by file|roster] [--pass X] "
                           "[--excellent X] [--low X] [--band W] [--groups 0.25|0.27|0.33] [--csv]";

} // namespace

int RunAnalyzeCommand(const QStringList &args) {
    ConsoleDialogs console;
    Subcommand command(
        console, QString::fromLatin1(kUsage),
        {{QStringLiteral("class-by"), QStringLiteral("class of a card: its card file or the roster"),
          QStringLiteral("file|roster")},
         {QStringLiteral("pass"), QStringLiteral("pass line: 60% of full marks or 72 points"),
          QStringLiteral("X")},
         {QStringLiteral("excellent"), QStringLiteral("excellence line"), QStringLiteral("X")},
         {QStringLiteral("low"), QStringLiteral("low-score line"), QStringLiteral("X")},
         {QStringLiteral("band"), QStringLiteral("score band width in points"), QStringLiteral("W")},
         {QStringLiteral("groups"), QStringLiteral("share of the cards in the upper and the lower group"),
          QStringLiteral("0.25|0.27|0.33")},
         {QStringLiteral("csv"), QStringLiteral("print the class table as CSV")}});
    // A status here means parsing has already settled the command, so it is returned as it stands.
    if (const std::optional<int> status = command.parse(args))
        return *status;
    if (!command.positionalArguments().isEmpty())
        return command.usageError(
            QStringLiteral("多余的参数：%1").arg(command.positionalArguments().join(' ')));
    const QString classBy = command.value(QStringLiteral("class-by"));
    // Without the option the stored class source stays in force, so an empty value is refused only
    // when the option was given.
    if (command.isSet(QStringLiteral("class-by")) && classBy != kClassSourceFile &&
        classBy != kClassSourceRoster)
        return command.usageError(QStringLiteral("--class-by 只能是 file 或 roster"));
    // Each given line is checked before anything is opened.
    QString error;
    const struct {
        const char *option;
        const char *what;
    } lineOptions[] = {{"pass", "及格线"}, {"excellent", "优秀线"}, {"low", "低分线"}};
    // The parsed line is thrown away: this pass just finds bad input, and the text itself is put
    // into the settings further down.
    for (const auto &option : lineOptions) {
        ScoreLine line;
        if (command.isSet(QLatin1String(option.option)) &&
            !ParseScoreLine(command.value(QLatin1String(option.option)), QString::fromUtf8(option.what),
                            &line, &error))
            return command.usageError(error);
    }
    qint64 width = 0;
    if (command.isSet(QStringLiteral("band")) &&
        !ParseBandWidth(command.value(QStringLiteral("band")), &width, &error))
        return command.usageError(error);

    // Stays empty without --groups. Unlike the lines and the band width it is not put into the
    // settings but handed to the rebuild as an argument.
    std::optional<int> groupPercent;
    if (command.isSet(QStringLiteral("groups"))) {
        const QString share = command.value(QStringLiteral("groups")).trimmed();
        // Compared as text: percent 27 gives "0.27", so "0.270" and ".27" are refused.
        for (const int percent : kGroupPercents)
            if (share == QStringLiteral("0.%1").arg(percent))
                groupPercent = percent;
        if (!groupPercent)
            return command.usageError(QStringLiteral("--groups 只能是 0.25、0.27 或 0.33"));
    }

    ProgramDatabase *const opened = command.openFolder();
    if (!opened)
        return kExitFailure;
    ProgramDatabase &database = *opened;
    AnalysisSettings settings;
    if (!LoadAnalysisSettings(database, &settings, &error))
        return command.fail(error);
    if (command.isSet(QStringLiteral("class-by")))
        settings.classSource = classBy == kClassSourceRoster ? ClassSource::Roster : ClassSource::File;
    // The pointers lead into `settings`, so an option that was given replaces the loaded text and
    // the others leave it; " 72 " becomes "72".
    for (const auto &[option, target] :
         {std::pair{"pass", &settings.passLine}, std::pair{"excellent", &settings.excellentLine},
          std::pair{"low", &settings.lowLine}, std::pair{"band", &settings.bandWidth}}) {
        if (command.isSet(QLatin1String(option)))
            *target = command.value(QLatin1String(option)).trimmed();
    }
    // Lines that contradict each other or the stored results' full marks are a usage error too.
    AnalysisLines lines;
    StoredClassRun run;
    // The given lines and band width have passed their own checks by now, so trouble here counts
    // as a failure and not as wrong usage.
    if (!ParseAnalysisSettings(settings, &lines, &error))
        return command.fail(error);
    if (!LoadStoredClassRun(database, &run, &error))
        return command.fail(error);
    // Without a stored run there are no full marks to compare with, and the check gets nullopt.
    if (!CheckAnalysisLines(lines, run.present ? std::optional<double>(run.fullMarks) : std::nullopt, &error))
        return command.usageError(error);
    DataCheckSummary checks;
    if (!RebuildClassAnalysis(database, settings, &checks, &error, groupPercent))
        return command.fail(error);
    // Read back from the database, so the output shows the class table as it was stored.
    std::vector<ClassStatsRow> rows;
    QStringList groupNames;
    if (!LoadClassStats(database, &rows, &groupNames, &error))
        return command.fail(error);
    const QList<QStringList> table = ConsoleTable(ClassStatsColumns(groupNames), rows);
    QTextStream(stdout) << (command.isSet(QStringLiteral("csv")) ? CsvText(table) : AlignedText(table));
    // Findings go to stderr, so redirecting the --csv output gives a file with the table alone.
    const QString found = DataCheckText(checks);
    if (!found.isEmpty())
        QTextStream(stderr) << found << '\n';
    return kExitSuccess;
}
