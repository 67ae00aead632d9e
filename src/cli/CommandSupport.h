#pragma once

#include "common/ProgressThrottle.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>

class ProgramDatabase;

// Shared pieces of the subcommands: --folder, usage errors, starting the data module.
void AddFolderOption(QCommandLineParser &parser);

// Parses `args`; on a usage error prints it with `usage` and returns false.
bool ParseArguments(QCommandLineParser &parser, const QStringList &args, const QString &usage);

// Progress on stderr ("done / total") about once a second, and at the end; nothing while the total is
// still unknown.
class ConsoleProgress {
public:
    void operator()(qint64 done, qint64 total);

private:
    ProgressThrottle m_throttle{1000};
};

// Starts up on the folder named by --folder (default: the current folder) as the window does; null
// when the folder or its database cannot be used (the reason has been printed).
std::unique_ptr<ProgramDatabase> OpenProgramFolder(const QCommandLineParser &parser);
