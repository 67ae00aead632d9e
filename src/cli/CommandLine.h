#pragma once

#include <QString>
#include <QStringList>

// The headless side of the program: `quillmark SUBCOMMAND [options]`.
bool IsSubcommand(const QString &word);

// Runs the subcommand named by args[1] (args[0] is the program); returns the exit status.
int RunSubcommand(const QStringList &args);

// The folder given with --folder in `args`, or `fallback` when there is none.
QString FolderArgument(const QStringList &args, const QString &fallback);
