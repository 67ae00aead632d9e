/*
 * Runs the statistics from the command line: checks the arguments, opens the folder's database,
 * completes a run request and carries it out. Wrong usage returns 2, any later failure 1 and a
 * finished run 0. Usage is checked before the database is opened, and the request must be complete
 * before the run starts. Step texts go to stderr and the result to stdout, so the result can be
 * redirected alone.
 */
#include "app/RunCommand.h"

#include "app/CommandSupport.h"
#include "app/StatisticsRun.h"
#include "common/Dialogs.h"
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
    QCommandLineParser parser;
    AddFolderOption(parser);
    parser.addOption({QStringLiteral("key"), QStringLiteral("answer key file"), QStringLiteral("NAME.DA")});
    parser.addOption({QStringLiteral("mode"), QStringLiteral("exam number from the left or right"),
                      QStringLiteral("left|right")});
    parser.addOption({QStringLiteral("width"), QStringLiteral("exam number width"), QStringLiteral("N")});
    parser.addOption({QStringLiteral("all-cards"), QStringLiteral("score every card file of the folder")});
    const QString usage = QString::fromLatin1(kUsage);
    if (!ParseArguments(parser, args, usage))
        return 2;
    const QString modeText = parser.value(QStringLiteral("mode"));
    // The value is checked only when the option is given, because without it the stored mode is
    // used later.
    if (parser.isSet(QStringLiteral("mode")) && modeText != QLatin1String("left") &&
        modeText != QLatin1String("right")) {
        ShowError(QStringLiteral("--mode 只能是 left 或 right\n用法: ") + usage);
        return 2;
    }
    const bool allCards = parser.isSet(QStringLiteral("all-cards"));
    // Rejected rather than merged, since the named cards would be part of the whole folder or
    // contradict it.
    if (allCards && !parser.positionalArguments().isEmpty()) {
        ShowError(QStringLiteral("--all-cards 与读卡文件名不能同时给出\n用法: ") + usage);
        return 2;
    }

    // `opened` owns the database and must live until the function returns, since `dm` only refers
    // to it.
    const std::unique_ptr<ProgramDatabase> opened = OpenProgramFolder(parser);
    if (!opened)
        return 1;
    ProgramDatabase &dm = *opened;

    RunRequest request;
    request.keyFile = parser.value(QStringLiteral("key"));
    if (allCards) {
        for (const QString &name : ListFiles(dm.folder(), QStringLiteral("*.Txt"))) {
            // A directory whose name matches the mask is left out.
            if (QFileInfo(dm.folder() + name).isFile())
                request.cardFiles.append(name);
        }
    } else {
        // Names are taken as typed and in the order given.
        request.cardFiles = parser.positionalArguments();
    }
    QString error;
    if (!CheckRunChoices(request, &error)) {
        ShowError(error);
        return 1;
    }

    // Mode and width default to the stored setting, as the window shows it; the run stores them.
    const std::optional<ExamNoSetting> stored = LoadExamNoSetting(dm, &error);
    if (!stored) {
        ShowWarning(error);
        return 1;
    }
    // Only left and right get past the check above, so left gives 0 and anything else here means
    // right, 1. Without the option the stored index is taken unchanged.
    request.mode = parser.isSet(QStringLiteral("mode")) ? (modeText == QLatin1String("left") ? 0 : 1)
                                                        : stored->modeIndex;
    // The stored width is text too and goes through the same parsing as a typed one, so a bad
    // stored value also stops the run.
    const QString widthText =
        parser.isSet(QStringLiteral("width")) ? parser.value(QStringLiteral("width")) : stored->width;
    if (!ParseWidth(widthText, &request.width, &error)) {
        ShowError(error);
        return 1;
    }

    RunObserver observer;
    observer.status = [](const QString &text) {
        // An empty step text would print a blank line.
        if (!text.isEmpty())
            std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    };
    observer.progress = ConsoleProgress();
    RunSummary summary;
    if (!RunStatistics(dm, request, observer, &summary, &error)) {
        ShowError(error);
        return 1;
    }
    QTextStream out(stdout);
    out << QStringLiteral("统计完毕!") << '\n'
        << QStringLiteral("卡数 %1，题数 %2，平均分 %3")
               .arg(summary.cards)
               .arg(summary.questions)
               .arg(summary.average)
        << '\n';
    return 0;
}
