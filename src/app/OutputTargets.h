#pragma once

#include <QString>
#include <QStringList>

class ProgramDatabase;
class ProtectedFiles;

// The files of the exam folder that no output may replace: DB.mdb with its journal files, the answer key
// files (and `keyFile`, a name in the folder, whatever it ends in), the card files, and the roster's
// file: the one its last import read, and Roster.xls, .xlsx, .ods and .csv beside that file and in the
// exam folder. False with the SQL error box text when the roster's record cannot be read.
bool LoadProtectedFiles(ProgramDatabase &database, const QString &keyFile, ProtectedFiles *files,
                        QString *error);

// The files of `folder` that LoadProtectedFiles names, given what it reads from the database: `rosterFile`
// (empty when not known). A saved report's preview, which opens no database, passes none.
void AddExamFolderFiles(const QString &folder, const QStringList &databaseFiles, const QString &keyFile,
                        const QString &rosterFile, ProtectedFiles *files);
