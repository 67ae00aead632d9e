/*
 * Gives the subcommands their common frame: option parsing, error messages with their exit
 * statuses, and the opened database. A command calls parse first and stops if it gets a status
 * back; then it checks its own arguments and calls openFolder, which reads the parsed --folder.
 * The object owns the database, so the pointer from openFolder must not be used after the
 * Subcommand is gone.
 */
#include "cli/Subcommand.h"

#include "app/ProgramStart.h"
#include "common/Dialogs.h"
#include "store/ProgramDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <utility>

int ShowUsageError(Dialogs &dialogs, const QString &reason, const QString &usage) {
    dialogs.showError(reason.isEmpty() ? usage : reason + QLatin1Char('\n') + usage);
    return kExitUsage;
}

// Only a reference to `dialogs` is kept, so it must outlive this object; the commands declare it
// first for that reason.
Subcommand::Subcommand(Dialogs &dialogs, QString usage, const QList<QCommandLineOption> &options)
    : m_dialogs(dialogs), m_usage(std::move(usage)) {
    m_parser.addOption({QStringLiteral("folder"), QStringLiteral("program folder"), QStringLiteral("DIR")});
    m_parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show the usage")});
    m_parser.addOptions(options);
}

// Defined here because ProgramDatabase is only declared in the header, and unique_ptr needs the
// complete type to delete it.
Subcommand::~Subcommand() = default;

std::optional<int> Subcommand::parse(const QStringList &args) {
    // QCommandLineParser's parse returns false on an error, where process would end the program,
    // so the error can be told through the dialogs. It is tested before --help: an unknown option
    // beside --help is still a usage error.
    if (!m_parser.parse(args))
        return usageError(m_parser.errorText());
    if (m_parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << QStringLiteral("用法: ") << m_usage << '\n';
        return kExitSuccess;
    }
    return std::nullopt;
}

int Subcommand::usageError(const QString &reason) const {
    return ShowUsageError(m_dialogs, reason, QStringLiteral("用法: ") + m_usage);
}

int Subcommand::fail(const QString &message) const {
    m_dialogs.showError(message);
    return kExitFailure;
}

ProgramDatabase *Subcommand::openFolder() {
    const QString given = m_parser.isSet(QStringLiteral("folder")) ? m_parser.value(QStringLiteral("folder"))
                                                                   : QDir::currentPath();
    const QString folder = QDir(given).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        m_dialogs.showError(QStringLiteral("文件夹不存在：%1").arg(folder));
        return nullptr;
    }
    // Held in a local until the start-up has succeeded, so a failed start frees it at once and
    // m_database never holds it.
    auto database = std::make_unique<ProgramDatabase>(folder);
    if (!StartProgramDatabase(*database, m_dialogs))
        return nullptr;
    m_database = std::move(database);
    return m_database.get();
}

void ConsoleProgress::operator()(qint64 done, qint64 total) {
    if (total >= 0 && m_throttle.due(done, total))
        std::fprintf(stderr, "%lld / %lld\n", static_cast<long long>(done), static_cast<long long>(total));
}
