#include "common/NativeFile.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString &path) {
    return QFile::encodeName(path);
}

// The reason errno gives, and false.
bool Failed(QString *error) {
    *error = qt_error_string(errno);
    return false;
}

// Whether `descriptor` is still the file named `path` (nobody removed or replaced the name meanwhile).
bool StillNamed(int descriptor, const QByteArray &path) {
    struct stat opened;
    struct stat named;
    return ::fstat(descriptor, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

NativeFile::~NativeFile() {
    closeAll();
}

void NativeFile::closeAll() {
    for (qintptr *descriptor : {&m_handle, &m_hold}) {
        if (*descriptor >= 0)
            ::close(int(*descriptor));
        *descriptor = -1;
    }
}

NativeFile::Created NativeFile::create(const QString &path, QString *error) {
    m_path = path;
    const QByteArray native = Native(path);
    // Mode 0666 lets the umask decide, as for any newly created file.
    const int descriptor = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        const bool taken = errno == EEXIST;
        *error = qt_error_string(errno);
        return taken ? Created::Taken : Created::Failed;
    }
    // Locked for as long as it may be renamed, so that another write of the same target never takes it
    // for a stale one. Another write that locked it first (between the create and the lock) is removing
    // it: take another name. A file system without locks is written unlocked.
    const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    if ((!locked && errno == EWOULDBLOCK) || (locked && !StillNamed(descriptor, native))) {
        ::close(descriptor);
        *error = qt_error_string(EEXIST);
        return Created::Taken;
    }
    m_handle = descriptor;
    // The lock belongs to the open file, and a duplicate keeps it after sync() closes the descriptor the
    // data went through, until the rename. A writer of thousands of page files keeps that up only while
    // the process has descriptors to spare, so that it never runs out of them.
    m_hold = locked ? ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0) : -1;
    struct rlimit limit;
    if (m_hold >= 0 && ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        rlim_t(m_hold) >= limit.rlim_cur / 2) {
        ::close(int(m_hold));
        m_hold = -1;
    }
    return Created::Yes;
}

bool NativeFile::write(const char *data, qint64 length, QString *error) {
    qint64 done = 0;
    while (done < length) {
        const ssize_t count = ::write(int(m_handle), data + done, size_t(length - done));
        if (count > 0) {
            done += count;
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            if (count == 0)
                errno = ENOSPC; // a regular file takes no bytes only when the disk is full
            return Failed(error);
        }
    }
    return true;
}

bool NativeFile::seek(qint64 position, QString *error) {
    return ::lseek(int(m_handle), off_t(position), SEEK_SET) >= 0 || Failed(error);
}

qint64 NativeFile::size() const {
    struct stat status;
    return m_handle >= 0 && ::fstat(int(m_handle), &status) == 0 ? qint64(status.st_size) : 0;
}

bool NativeFile::keepPermissions(quint32 permissions, QString *error) {
    return ::fchmod(int(m_handle), mode_t(permissions)) == 0 || Failed(error);
}

bool NativeFile::sync(QString *error) {
    // A full disk may show only when the data is flushed, or even at close (network folders).
    const int descriptor = int(m_handle);
    m_handle = -1;
    const bool synced = ::fsync(descriptor) == 0;
    const int syncErrno = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!synced || !closed) {
        *error = qt_error_string(synced ? errno : syncErrno);
        return false;
    }
    return true;
}

bool NativeFile::replace(const QString &target, QString *error) {
    if (::rename(Native(m_path).constData(), Native(target).constData()) != 0)
        return Failed(error);
    closeAll();
    return true;
}

NativeFile::Placed NativeFile::placeNew(const QString &target, QString *error) {
    // link(2) gives the complete file its name only if the name is free.
    const QByteArray temporary = Native(m_path);
    if (::link(temporary.constData(), Native(target).constData()) == 0) {
        ::unlink(temporary.constData());
        closeAll();
        return Placed::Yes;
    }
    if (errno == EEXIST)
        return Placed::Existed;
    // Folders without hard links (FAT memory sticks): the name is checked just before the rename.
    if ((errno == EPERM || errno == ENOTSUP) && !QFile::exists(target))
        return replace(target, error) ? Placed::Yes : Placed::Failed;
    Failed(error);
    return Placed::Failed;
}

void NativeFile::remove() {
    if (m_handle >= 0)
        ::close(int(m_handle));
    m_handle = -1;
    if (!m_path.isEmpty())
        ::unlink(Native(m_path).constData());
    closeAll();
}

TargetState ExaminedTarget(const QString &target) {
    TargetState state;
    const QByteArray native = Native(target);
    struct stat existing;
    state.exists = ::stat(native.constData(), &existing) == 0;
    if (!state.exists)
        return state;
    state.permissions = existing.st_mode & 07777;
    // Like a program that overwrites in place, refuse a file the user may not change.
    if (::access(native.constData(), W_OK) != 0)
        state.refusal = qt_error_string(errno);
    // Found now, before anything is written, rather than when the rename fails.
    else if (S_ISDIR(existing.st_mode))
        state.refusal = qt_error_string(EISDIR);
    return state;
}

void RemoveIfStale(const QString &path) {
    // A writer holds a lock on its temporary until it is renamed or removed, so one that can be locked
    // here is nobody's; one that cannot be locked (or whose lock cannot be told on this file system) is
    // left alone.
    const QByteArray native = Native(path);
    const int descriptor = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat status;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && StillNamed(descriptor, native))
        ::unlink(native.constData());
    ::close(descriptor);
}

QString SystemResolvedFolder(const QString &folder) {
    char resolved[PATH_MAX];
    if (!::realpath(Native(folder).constData(), resolved))
        return {};
    return QFile::decodeName(resolved);
}

bool LinkTarget(const QString &path, QString *target) {
    const QByteArray native = Native(path);
    struct stat status;
    if (::lstat(native.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
        return false;
    char linked[PATH_MAX];
    const ssize_t length = ::readlink(native.constData(), linked, sizeof linked - 1);
    if (length < 0)
        return false;
    *target = QFile::decodeName(QByteArray(linked, length));
    return true;
}
