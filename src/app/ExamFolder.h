#pragma once

#include <QString>
#include <QStringList>

// The exam folder the window works in: where it starts, whether a folder can be opened, and what a drop
// onto the window names. An exam folder holds the card files, the key files and DB.mdb of one exam.

// True when `folder` holds a key file or DB.mdb. Card files alone say nothing: their pattern matches any
// text file, a 使用说明.txt beside the program as well.
bool HoldsExam(const QString &folder);

struct StartFolder {
    QString path;
    // False for the home folder: nothing said which exam to open, so the window asks for one and
    // writes no DB.mdb there until a command needs it.
    bool chosen = true;
};

// In this order: the folder given on the command line; the program's own folder when it holds an exam
// (the program copied into the exam folder); the last folder used, when it still exists; the home
// folder.
StartFolder ChooseStartFolder(const QString &given, const QString &programFolder, const QString &lastFolder,
                              const QString &homeFolder);

// False, with the message the user sees, when `folder` is missing, its DB.mdb is not a file or cannot be
// read, or it has none and cannot take one (read-only). A DB.mdb that can only be read is opened: its
// results can be shown, printed and exported.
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
