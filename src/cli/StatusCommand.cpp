/*
 * Prints what the program folder holds: its path, the card and key files, the exam number setting
 * and the row counts of the tables. Each part is written as soon as it is read, so if the setting
 * or the counts fail, the parts before them are still printed and the command ends with the
 * failure status.
 */
#include "cli/StatusCommand.h"

#include "cli/Subcommand.h"
#include "common/ConsoleDialogs.h"
#include "common/Files.h"
#include "store/ExamNoSetting.h"
#include "store/ProgramDatabase.h"
#include "store/TableCounts.h"

#include <QTextStream>

int RunStatusCommand(const QStringList &args) {
    ConsoleDialogs console;
    Subcommand command(console, QStringLiteral("quillmark status [--folder DIR]"), {});
    if (const std::optional<int> status = command.parse(args))
        return *status;
    if (!command.positionalArguments().isEmpty())
        return command.usageError();
    ProgramDatabase *const opened = command.openFolder();
    if (!opened)
        return kExitFailure;
    ProgramDatabase &database = *opened;

    // The stream is buffered and is flushed at the latest when the function returns, so a warning
    // on stderr can appear before lines that were written earlier.
    QTextStream out(stdout);
    out << QStringLiteral("程序文件夹: ") << database.folder() << '\n';
    // The names are joined by single blanks; with no matching file the line holds just its label.
    out << QStringLiteral("读卡文件: ")
        << ListFilesInNameOrder(database.folder(), kCardFileMask).join(QLatin1Char(' ')) << '\n';
    out << QStringLiteral("标答文件: ")
        << ListFilesInNameOrder(database.folder(), kKeyFileMask).join(QLatin1Char(' ')) << '\n';

    QString error;
    const std::optional<ExamNoSetting> setting = LoadExamNoSetting(database, &error);
    if (!setting) {
        console.showWarning(error);
        return kExitFailure;
    }
    // A stored mode that is neither left nor right is shown as its number instead of being passed
    // off as one of them.
    const QString mode = setting->mode == ExamNumberMode::Left    ? QStringLiteral("左取")
                         : setting->mode == ExamNumberMode::Right ? QStringLiteral("右取")
                                                                  : QString::number(int(setting->mode));
    out << QStringLiteral("考号提取: ") << mode << ' ' << setting->width << QStringLiteral(" 位") << '\n';

    out << QStringLiteral("数据表:") << '\n';
    const auto print = [&](const QString &table, qint64 rows) {
        out << "  " << table << ' ' << rows << QStringLiteral(" 行") << '\n';
    };
    if (!ForEachTableRowCount(database, print, &error)) {
        console.showWarning(error);
        return kExitFailure;
    }
    return kExitSuccess;
}
