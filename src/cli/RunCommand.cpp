/*
 * Runs the statistics from the command line: it fills a RunRequest from the options, the folder's
 * files and the stored setting, hands it to RunStatistics and prints the summary. Checks that need
 * only the arguments come before the folder is opened, the others after it. A finished run puts
 * just its result on stdout; status lines, progress and data checks go to stderr.
 */
#include "cli/RunCommand.h"

#include "app/StatisticsRun.h"
#include "cli/Subcommand.h"
#include "common/ConsoleDialogs.h"
#include "common/Files.h"
#include "store/ProgramDatabase.h"
#include "store/ExamNoSetting.h"

#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

const char *const kUsage =
    "quillmark run [--folder DIR] --key NAME.DA [--mode left|right] [--width N] (--all-cards | CARDFILE ...)";

} // namespace

int RunRunCommand(const QStringList &args) {
    ConsoleDialogs console;
    Subcommand command(
        console, QString::fromLatin1(kUsage),
        {{QStringLiteral("key"), QStringLiteral("answer key file"), QStringLiteral("NAME.DA")},
         {QStringLiteral("mode"), QStringLiteral("exam number from the left or right"),
          QStringLiteral("left|right")},
         {QStringLiteral("width"), QStringLiteral("exam number width"), QStringLiteral("N")},
         {QStringLiteral("all-cards"), QStringLiteral("score every card file of the folder")}});
    if (const std::optional<int> status = command.parse(args))
        return *status;
    const QString modeText = command.value(QStringLiteral("mode"));
    // The text is tested only when --mode was given, since an absent option reads as an empty
    // string. The conversion to ExamNumberMode further down relies on this check: there, anything
    // but `left` counts as right.
    if (command.isSet(QStringLiteral("mode")) && modeText != QLatin1String("left") &&
        modeText != QLatin1String("right"))
        return command.usageError(QStringLiteral("--mode 只能是 left 或 right"));
    const bool allCards = command.isSet(QStringLiteral("all-cards"));
    // The two ways of naming the cards exclude each other. Giving neither passes here and leaves
    // an empty card list for CheckRunChoices to judge.
    if (allCards && !command.positionalArguments().isEmpty())
        return command.usageError(QStringLiteral("--all-cards 与读卡文件名不能同时给出"));

    ProgramDatabase *const opened = command.openFolder();
    if (!opened)
        return kExitFailure;
    ProgramDatabase &database = *opened;

    RunRequest request;
    request.keyFile = command.value(QStringLiteral("key"));
    if (allCards) {
        const QStringList listed = ListFilesInNameOrder(database.folder(), kCardFileMask);
        request.cardFiles.reserve(listed.size());
        for (const QString &name : listed) {
            // A directory's name can fit the mask too, so only files are kept. The name is added
            // straight to folder(), which relies on that path ending in a separator.
            if (QFileInfo(database.folder() + name).isFile())
                request.cardFiles.append(name);
        }
    } else {
        request.cardFiles = command.positionalArguments();
    }
    QString error;
    // Checked before the setting is read, so a problem with the key or the cards is the one
    // reported first.
    if (!CheckRunChoices(request, &error))
        return command.fail(error);

    // Mode and width default to the stored setting, as the window shows it; the run stores them.
    const std::optional<ExamNoSetting> stored = LoadExamNoSetting(database, &error);
    if (!stored) {
        console.showWarning(error);
        return kExitFailure;
    }
    if (command.isSet(QStringLiteral("mode")))
        request.mode = modeText == QLatin1String("left") ? ExamNumberMode::Left : ExamNumberMode::Right;
    else
        request.mode = stored->mode;
    // Both sources are text, so a typed width and the stored one go through the same ParseWidth
    // check. Mode and width fall back separately: `--width 8` alone keeps the stored mode.
    const QString widthText =
        command.isSet(QStringLiteral("width")) ? command.value(QStringLiteral("width")) : stored->width;
    if (!ParseWidth(widthText, &request.width, &error))
        return command.fail(error);

    RunObserver observer;
    observer.status = [](const QString &text) {
        // An empty status text is skipped, as it would print a blank line.
        if (!text.isEmpty())
            std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    };
    observer.progress = ConsoleProgress();
    RunSummary summary;
    if (!RunStatistics(database, request, observer, &summary, &error))
        return command.fail(error);
    QTextStream out(stdout);
    out << QStringLiteral("统计完毕!") << '\n' << RunSummaryText(summary) << '\n';
    // The data checks never stop a run; they are told beside its result.
    const QString checks = DataCheckText(summary.checks);
    // Findings leave the exit status at success, so a script that needs them has to read stderr.
    if (!checks.isEmpty())
        std::fprintf(stderr, "%s\n", checks.toUtf8().constData());
    return kExitSuccess;
}
