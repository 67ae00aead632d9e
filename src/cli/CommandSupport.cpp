/*
 * Gives the subcommands a common way to parse arguments, print progress and open the program
 * folder; a caller that gets false or null just has to end, as the user has been told why.
 */
#include "cli/CommandSupport.h"

#include "common/Dialogs.h"
#include "store/ProgramDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

void AddFolderOption(QCommandLineParser &parser) {
    parser.addOption({QStringLiteral("folder"), QStringLiteral("program folder"), QStringLiteral("DIR")});
}

bool ParseArguments(QCommandLineParser &parser, const QStringList &args, const QString &usage) {
    if (parser.parse(args))
        return true;
    ShowError(parser.errorText() + QStringLiteral("\n用法: ") + usage);
    return false;
}

void ConsoleProgress::operator()(qint64 done, qint64 total) {
    // A negative total means not yet known: nothing is printed and the throttle is not asked.
    if (total >= 0 && m_throttle.due(done, total))
        std::fprintf(stderr, "%lld / %lld\n", static_cast<long long>(done), static_cast<long long>(total));
}

std::unique_ptr<ProgramDatabase> OpenProgramFolder(const QCommandLineParser &parser) {
    const QString given =
        parser.isSet(QStringLiteral("folder")) ? parser.value(QStringLiteral("folder")) : QDir::currentPath();
    const QString folder = QDir(given).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        ShowError(QStringLiteral("文件夹不存在：%1").arg(folder));
        return nullptr;
    }
    auto dm = std::make_unique<ProgramDatabase>(folder);
    // On failure the database object is destroyed with `dm`.
    if (!dm->startUp())
        return nullptr;
    return dm;
}
