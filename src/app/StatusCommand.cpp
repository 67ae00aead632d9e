/*
 * Prints the state of a program folder to standard output: its card and key files, the exam-number
 * setting and the row count of its tables. The exit code is 2 for a wrong call, 1 when the folder
 * cannot be opened or something in the database cannot be read, and 0 otherwise. The parts are
 * written as they are read, so a late failure still leaves the earlier lines in the output.
 */
#include "app/StatusCommand.h"

#include "app/CommandSupport.h"
#include "common/Dialogs.h"
#include "common/Files.h"
#include "store/ExamNoSetting.h"
#include "store/ProgramDatabase.h"
#include "store/TableCounts.h"

#include <QTextStream>

int RunStatusCommand(const QStringList &args) {
    QCommandLineParser parser;
    AddFolderOption(parser);
    const QString usage = QStringLiteral("quillmark status [--folder DIR]");
    if (!ParseArguments(parser, args, usage))
        return 2;
    if (!parser.positionalArguments().isEmpty()) {
        ShowError(QStringLiteral("用法: ") + usage);
        return 2;
    }
    const std::unique_ptr<ProgramDatabase> opened = OpenProgramFolder(parser);
    if (!opened)
        return 1;
    ProgramDatabase &dm = *opened;

    // The stream buffers its text and flushes it at the latest when it is destroyed on return, on
    // the failure paths too.
    QTextStream out(stdout);
    out << QStringLiteral("程序文件夹: ") << dm.folder() << '\n';
    out << QStringLiteral("读卡文件: ")
        << ListFiles(dm.folder(), QStringLiteral("*.Txt")).join(QLatin1Char(' ')) << '\n';
    out << QStringLiteral("标答文件: ")
        << ListFiles(dm.folder(), QStringLiteral("*.DA")).join(QLatin1Char(' ')) << '\n';

    QString error;
    const std::optional<ExamNoSetting> setting = LoadExamNoSetting(dm, &error);
    if (!setting) {
        ShowWarning(error);
        return 1;
    }
    // 0 and 1 have names; another stored value is shown as its bare number rather than passed off
    // as one of the two.
    const QString mode = setting->modeIndex == 0   ? QStringLiteral("左取")
                         : setting->modeIndex == 1 ? QStringLiteral("右取")
                                                   : QString::number(setting->modeIndex);
    out << QStringLiteral("考号提取: ") << mode << ' ' << setting->width << QStringLiteral(" 位") << '\n';

    out << QStringLiteral("数据表:") << '\n';
    const auto print = [&](const QString &table, qint64 rows) {
        out << "  " << table << ' ' << rows << QStringLiteral(" 行") << '\n';
    };
    if (!ForEachTableRowCount(dm, print, &error)) {
        ShowWarning(error);
        return 1;
    }
    return 0;
}
