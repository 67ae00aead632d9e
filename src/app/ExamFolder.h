#pragma once

#include <QString>
#include <QStringList>

// The exam folder the window works in: where it starts, whether a folder can be opened, and what a drop
// onto the window names. An exam folder holds the card files, the key files and DB.mdb of one exam.

// True when `folder` holds a card file, a key file or DB.mdb.
bool HoldsExamFiles(const QString &folder);

// The folder as the program keeps and compares it: absolute, without a trailing separator, with links
// resolved when it exists.
QString CleanFolderPath(const QString &folder);

// The folder's own name, as the title shows it ("2025秋期中 数学"); the whole path for a root.
QString FolderDisplayName(const QString &folder);

struct StartFolder {
    QString path;
    // False for the home folder: nothing said which exam to open, so the window asks for one and
    // writes no DB.mdb there until a command needs it.
    bool chosen = true;
};

// In this order: the folder given on the command line; the program's own folder when it holds exam
// files (the program copied into the exam folder); the last folder used, when it still exists; the
// home folder.
StartFolder ChooseStartFolder(const QString &given, const QString &programFolder, const QString &lastFolder,
                              const QString &homeFolder);

// False, with the message the user sees, when `folder` is missing or cannot hold DB.mdb: read-only,
// DB.mdb itself read-only or not a file.
bool CheckExamFolder(const QString &folder, QString *error);

// What a drop onto the window names: one folder, or card and key files of one folder.
struct DroppedExam {
    QString folder;
    QStringList cardFiles; // names within the folder
    QString keyFile;       // the last key file dropped, or empty
};

// Reads the local paths of a drop; false when they name anything else (several folders, files of
// several folders, other files).
bool ReadDroppedPaths(const QStringList &paths, DroppedExam *exam);
