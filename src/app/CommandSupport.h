#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>

class ProgramDatabase;

// Shared pieces of the subcommands: --folder, usage errors, starting the data module.
void AddFolderOption(QCommandLineParser &parser);

// Parses `args`; on a usage error prints it with `usage` and returns false.
bool ParseArguments(QCommandLineParser &parser, const QStringList &args, const QString &usage);

// Starts up on the folder named by --folder (default: the current folder) as the window does; null
// when the folder or its database cannot be used (the reason has been printed).
std::unique_ptr<ProgramDatabase> OpenProgramFolder(const QCommandLineParser &parser);
