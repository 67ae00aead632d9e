#pragma once

#include <QString>
#include <QtGlobal>

// The system calls under AtomicFile that Qt does not offer: a temporary created exclusively and held
// against removal by another write's clean-up, unbuffered writes whose failure is seen at once, a sync
// that reports a full disk, the rename that replaces a file in one step and the one that never replaces
// one. One implementation per system (NativeFilePosix.cpp, NativeFileWindows.cpp); every failure gives
// the system's reason in Qt's words.
class NativeFile {
public:
    enum class Created { Yes, Taken, Failed }; // Taken: the name exists, or another write is taking it
    enum class Placed { Yes, Existed, Failed };

    NativeFile() = default;
    ~NativeFile(); // closes; the file stays
    NativeFile(const NativeFile &) = delete;
    NativeFile &operator=(const NativeFile &) = delete;

    // Creates `path`, which must not exist, for writing; new files get the system's default permissions.
    Created create(const QString &path, QString *error);
    bool write(const char *data, qint64 length, QString *error);
    bool seek(qint64 position, QString *error);
    qint64 size() const;
    // Gives the file the permissions `target` has (see TargetState).
    bool keepPermissions(quint32 permissions, QString *error);
    // Puts the data on the disk and ends writing; the file stays held until it is renamed or removed.
    bool sync(QString *error);
    // Renames the synced file over `target` in one step: a reader sees the old file or the new one.
    bool replace(const QString &target, QString *error);
    // Gives the synced file the name `target` only if that name is free; Existed leaves the file as it is.
    Placed placeNew(const QString &target, QString *error);
    // Removes the file, written or not.
    void remove();

private:
    void closeAll();

    QString m_path;
    qintptr m_handle = -1; // the data goes here
    qintptr m_hold = -1;   // held while the file may still be renamed (on POSIX a locked duplicate)
};

// What AtomicFile checks before anything is written: whether the target exists, may be replaced (empty
// refusal) and the permissions a replacement keeps.
struct TargetState {
    bool exists = false;
    quint32 permissions = 0;
    QString refusal;
};
TargetState ExaminedTarget(const QString &target);

// Removes `path`, a temporary left by an earlier write, unless a running write still holds it.
void RemoveIfStale(const QString &path);

// `folder` resolved by the system (links followed, "." and ".." as the system takes them); empty when it
// does not exist.
QString SystemResolvedFolder(const QString &folder);

// Whether `path` is a symbolic link; `*target` is then what it holds, as written (maybe relative).
bool LinkTarget(const QString &path, QString *target);
