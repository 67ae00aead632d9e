#pragma once

#include "common/ProgressThrottle.h"

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Dialogs;
class ProgramDatabase;

// Exit statuses of every subcommand.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1; // the message is on stderr
inline constexpr int kExitUsage = 2;

// Prints `reason` (when given) above `usage` on stderr through `dialogs`; returns kExitUsage.
int ShowUsageError(Dialogs &dialogs, const QString &reason, const QString &usage);

// What every subcommand does the same way: its options with --folder and --help, usage errors, the
// program folder and its database, failures. Errors are told through the subcommand's `dialogs`.
class Subcommand {
public:
    Subcommand(Dialogs &dialogs, QString usage, const QList<QCommandLineOption> &options);
    ~Subcommand();
    Subcommand(const Subcommand &) = delete;
    Subcommand &operator=(const Subcommand &) = delete;

    // Parses `args` (args[0] is the subcommand). The exit status when the command ends here: --help
    // prints the usage, a usage error prints the error with it.
    std::optional<int> parse(const QStringList &args);

    bool isSet(const QString &name) const { return m_parser.isSet(name); }
    QString value(const QString &name) const { return m_parser.value(name); }
    QStringList positionalArguments() const { return m_parser.positionalArguments(); }

    // Prints `reason` (when given) and the usage; returns kExitUsage.
    int usageError(const QString &reason = QString()) const;
    // Prints the message; returns kExitFailure.
    int fail(const QString &message) const;

    // Starts up on the folder named by --folder (default: the current folder) as the window does; null
    // when the folder or its database cannot be used (the reason has been printed).
    ProgramDatabase *openFolder();

private:
    Dialogs &m_dialogs;
    QString m_usage;
    QCommandLineParser m_parser;
    std::unique_ptr<ProgramDatabase> m_database;
};

// Progress on stderr ("done / total") about once a second, and at the end; nothing while the total is
// still unknown.
class ConsoleProgress {
public:
    void operator()(qint64 done, qint64 total);

private:
    ProgressThrottle m_throttle{1000};
};
