#pragma once

#include <QString>
#include <QStringList>

// Case-insensitive wildcard match: "*" any run of characters, "?" exactly one.
bool WildcardMatch(const QString &name, const QString &mask);

// Names of the entries in `folder` matching `mask`, in the order the file system lists them. Hidden
// files and sub-folders count like any other entry.
QStringList ListFiles(const QString &folder, const QString &mask);

// The folder of the running executable, ending in the directory separator.
QString AppFolder();
