/*
 * Gathers the files of an exam folder that an output must not overwrite, each with a description
 * of what it is. One function reads the recorded roster path from the database and hands it on;
 * the other needs only plain paths, so it works with no database open.
 */
#include "app/OutputTargets.h"

#include "common/FileFilter.h"
#include "common/Files.h"
#include "common/StringHelpers.h"
#include "settings/RosterBook.h"
#include "store/ProgramDatabase.h"
#include "store/RosterOrigin.h"

#include <QDir>
#include <QFileInfo>

bool LoadProtectedFiles(ProgramDatabase &database, const QString &keyFile, ProtectedFiles *files,
                        QString *error) {
    QString rosterFile;
    if (!LoadRosterOrigin(database, &rosterFile, error))
        return false;
    // Reached only after the roster record was read, so a failed read leaves `files` as it was.
    AddExamFolderFiles(database.folder(), database.databaseFiles(), keyFile, rosterFile, files);
    return true;
}

void AddExamFolderFiles(const QString &folder, const QStringList &databaseFiles, const QString &keyFile,
                        const QString &rosterFile, ProtectedFiles *files) {
    for (const QString &file : databaseFiles)
        files->addFile(file, QStringLiteral("本程序的数据库文件（统计结果、姓名库和大题设置都在里面）"));
    files->addMask(folder, kKeyFileMask, QStringLiteral("答案文件"));
    if (!IsBlank(keyFile))
        files->addFile(QDir(folder).filePath(keyFile), QStringLiteral("答案文件"));
    files->addMask(folder, kCardFileMask, QStringLiteral("读卡文件"));

    // Which file was read is known only from imports that recorded it; the usual name covers the others.
    const QString rosterWhat = QStringLiteral("导入姓名库时读取的名单文件");
    QStringList rosterFolders(CleanFolderPath(folder));
    if (!rosterFile.isEmpty()) {
        files->addFile(rosterFile, rosterWhat);
        rosterFolders.append(CleanFolderPath(QFileInfo(rosterFile).absolutePath()));
        // A roster read from the exam folder itself would otherwise list that folder twice.
        rosterFolders.removeDuplicates();
    }
    QStringList suffixes;
    for (const QStringList &typeSuffixes : FilterSuffixes(RosterFileFilter()))
        suffixes += typeSuffixes;
    // A suffix listed under several file types must give one name per folder: four suffixes and
    // two folders make eight names.
    suffixes.removeDuplicates();
    for (const QString &rosterFolder : rosterFolders) {
        for (const QString &suffix : suffixes)
            files->addFile(QDir(rosterFolder).filePath(QStringLiteral("Roster.") + suffix), rosterWhat);
    }
}
