#pragma once

#include "SourceTree.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <utility>

class ProgramDatabase;
class ProgramFolder;

// Roster files written by other programs' writers, and the roster the import must keep or replace.

QJsonObject Sheet(const QString &name, const QJsonArray &rows);
inline const QJsonArray kHeader{"考号", "姓名"};

// Runs a fixture script of tests/settings under Debian's Python, which has xlwt, openpyxl and odfpy.
void RunFixtureScript(const QString &script, const QStringList &args, const QByteArray &input = {});

// Writes the sheets with xlwt (tests/settings/write_xls.py) and returns the path.
QString WriteWorkbook(const ProgramFolder &folder, const QString &name, const QJsonArray &sheets);

// Writes the sheets with xlwt, openpyxl, odfpy or Python's csv module, as the name's suffix says
// (tests/settings/write_book.py), and returns the path. `csvFormat` is the CSV file's encoding and
// separator.
QString WriteBook(const ProgramFolder &folder, const QString &name, const QJsonArray &sheets,
                  const QStringList &csvFormat = {});

// Reads the roster of `path` (from Sheet1, else its only sheet) and replaces XMK with it, as the window's
// import does once the user has said yes: through the reader of the file's type, asking nothing.
bool ImportRosterFile(ProgramDatabase &database, const QString &path, int *count, QString *error);

// XMK's exam numbers and names in ID order: of a database, or of the one in `folder`.
QList<QVariantList> Roster(ProgramDatabase &database);
QList<QVariantList> FolderRoster(const ProgramFolder &folder);

QList<QVariantList> Pairs(const QList<std::pair<const char *, const char *>> &pairs);

// The roster a failed import must leave as it was.
extern const QList<QVariantList> kPrevious;
void FillPrevious(ProgramDatabase &database);
