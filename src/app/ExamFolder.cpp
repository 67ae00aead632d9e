/*
 * Decides which folder the window starts in, whether a folder can serve as an exam folder, and
 * what a drop onto the window refers to. The checks look at the file system each time and keep no
 * state between calls. The database name and the key file pattern are the marks by which an exam
 * is recognised.
 */
#include "app/ExamFolder.h"

#include "common/Files.h"
#include "store/ProgramDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

bool HoldsExam(const QString &folder) {
    if (folder.isEmpty())
        return false;
    return QFileInfo::exists(QDir(folder).filePath(kDatabaseFileName)) ||
           !ListFiles(folder, kKeyFileMask).isEmpty();
}

StartFolder ChooseStartFolder(const QString &given, const QString &programFolder, const QString &lastFolder,
                              const QString &homeFolder) {
    // A folder given explicitly wins without a test of its existence; CheckExamFolder is what
    // tests a folder.
    if (!given.isEmpty())
        return {given, true};
    if (HoldsExam(programFolder))
        return {programFolder, true};
    // A remembered folder may have been deleted or moved since, in which case the home folder is
    // used.
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir())
        return {lastFolder, true};
    return {homeFolder, false};
}

bool CheckExamFolder(const QString &folder, QString *error) {
    const QString shown = QDir::toNativeSeparators(CleanFolderPath(folder));
    if (!QFileInfo(folder).isDir()) {
        *error = QStringLiteral("文件夹不存在：%1").arg(shown);
        return false;
    }
    const QString databasePath = QDir(folder).filePath(kDatabaseFileName);
    QString reason;
    if (QFileInfo::exists(databasePath)) {
        QFile database(databasePath);
        // Something may exist under the database's name without being a file, for instance a
        // folder, and that gets its own message.
        if (!QFileInfo(databasePath).isFile())
            reason = QStringLiteral("%1 不是文件").arg(kDatabaseFileName);
        else if (!database.open(QIODevice::ReadOnly))
            reason = QStringLiteral("%1 不能读取：%2").arg(kDatabaseFileName, database.errorString());
    } else {
        // DB.mdb is to be written here, and SQLite writes its journal beside it.
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".quillmark-XXXXXX")));
        // Creating a real file shows whether the folder can be written to; the probe is deleted
        // again when it goes out of scope.
        if (!probe.open())
            reason = QStringLiteral("不能在其中新建文件：%1").arg(probe.errorString());
    }
    if (reason.isEmpty())
        return true;
    *error = QStringLiteral("文件夹 %1 不能保存成绩数据库 %2（%3）。").arg(shown, kDatabaseFileName, reason);
    return false;
}

bool ReadDroppedPaths(const QStringList &paths, DroppedExam *exam) {
    // Filled locally and copied out only at the end, so a refused drop leaves `*exam` unchanged.
    DroppedExam dropped;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists())
            return false;
        const bool isFolder = info.isDir();
        // A folder is accepted only as the sole path: one folder passes, but a folder dropped with
        // a card file is refused.
        if (isFolder && paths.size() != 1)
            return false;
        const QString folder = CleanFolderPath(isFolder ? info.absoluteFilePath() : info.absolutePath());
        // The first path sets the folder and later ones must match it: /a/1 followed by /b/2
        // compares /b with /a and fails.
        if (!dropped.folder.isEmpty() && folder != dropped.folder)
            return false;
        dropped.folder = folder;
        if (isFolder)
            continue;
        const QString name = info.fileName();
        // The card pattern is tried first, so a name matching both patterns counts as a card file.
        if (WildcardMatch(name, kCardFileMask))
            dropped.cardFiles.append(name);
        else if (WildcardMatch(name, kKeyFileMask))
            dropped.keyFile = name;
        else
            return false;
    }
    // Still empty only when `paths` was empty, as each accepted path sets the folder.
    if (dropped.folder.isEmpty())
        return false;
    *exam = dropped;
    return true;
}
