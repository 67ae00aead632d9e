#pragma once

#include <QString>
#include <QStringList>

// The masks of card files and answer key files in an exam folder (any letter case matches).
inline const QString kCardFileMask = QStringLiteral("*.Txt");
inline const QString kKeyFileMask = QStringLiteral("*.DA");

// Case-insensitive wildcard match: "*" any run of characters, "?" exactly one.
bool WildcardMatch(const QString &name, const QString &mask);

// Names of the entries in `folder` matching `mask`, in the order the file system lists them. Hidden
// files and sub-folders count like any other entry.
QStringList ListFiles(const QString &folder, const QString &mask);

// The order a person reads file names in: numbers compare by their value, in digits or in Chinese
// numerals (Class2 before Class10, 9班 before 10班, 九班 before 十班 before 十一班; digits before
// numerals), letters without case.
// Names equal that way keep a fixed order (fewer leading zeros, then upper case, first), so that every
// listing is the same on every machine.
bool NaturalLess(const QString &a, const QString &b);

// ListFiles in NaturalLess order: the order the window and the command line show.
QStringList ListFilesInNameOrder(const QString &folder, const QString &mask);

// The folder as the program keeps and compares it: absolute, without a trailing separator, with links
// resolved when it exists.
QString CleanFolderPath(const QString &folder);

// The folder's own name, as the title and the page footer show it ("2025秋期中 数学"); the whole
// path for a root.
QString FolderDisplayName(const QString &folder);

// The folder of the running executable, ending in the directory separator.
QString AppFolder();
