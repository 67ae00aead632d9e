#include "common/AtomicFile.h"

#include "common/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Writes straight to the temporary's descriptor. Qt's own file buffers writes and, on some versions,
// reports success after a buffered write failed; here every write reaches the system at once, and the
// first failure sticks, so no writer can go on and leave a cut file that looks complete.
class AtomicFileDevice : public QIODevice {
public:
    bool openDescriptor(int descriptor) {
        m_descriptor = descriptor;
        return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    // The descriptor stays with AtomicFile, which syncs and closes it; a writer closing the device
    // only ends its own use of it.
    void close() override { QIODevice::close(); }
    int descriptor() const { return m_descriptor; }
    void forgetDescriptor() { m_descriptor = -1; }
    // Empty, or the reason the first failed write gave.
    const QString &failure() const { return m_failure; }

    bool seek(qint64 position) override {
        if (!m_failure.isEmpty() || ::lseek(m_descriptor, off_t(position), SEEK_SET) < 0) {
            recordFailure();
            return false;
        }
        return QIODevice::seek(position);
    }
    qint64 size() const override {
        struct stat status;
        return m_descriptor >= 0 && ::fstat(m_descriptor, &status) == 0 ? qint64(status.st_size) : 0;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override {
        if (!m_failure.isEmpty())
            return -1;
        qint64 done = 0;
        while (done < length) {
            const ssize_t count = ::write(m_descriptor, data + done, size_t(length - done));
            if (count > 0) {
                done += count;
            } else if (count < 0 && errno == EINTR) {
                continue;
            } else {
                if (count == 0)
                    errno = ENOSPC; // a regular file takes no bytes only when the disk is full
                recordFailure();
                return -1;
            }
        }
        return done;
    }

private:
    void recordFailure() {
        if (m_failure.isEmpty())
            m_failure = qt_error_string(errno);
        setErrorString(m_failure);
    }

    int m_descriptor = -1;
    QString m_failure;
};

namespace {

QByteArray Native(const QString &path) {
    return QFile::encodeName(path);
}

constexpr char kSuffixLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kSuffixLength = 8;

QString RandomSuffix() {
    QString suffix;
    for (int i = 0; i < kSuffixLength; ++i)
        suffix +=
            QLatin1Char(kSuffixLetters[QRandomGenerator::global()->bounded(int(sizeof kSuffixLetters - 1))]);
    return suffix;
}

// Hidden, named after the target, and not matching its extension, so that a temporary left by a killed
// run is recognisable and not taken for a finished file.
QString TemporaryName(const QString &targetName, const QString &suffix) {
    return QStringLiteral(".") + targetName + QLatin1Char('.') + suffix + QStringLiteral(".tmp");
}

// The ".name." a temporary of target "name" starts with, when `entry` is such a temporary; empty otherwise.
QByteArray TemporaryPrefix(const QByteArray &entry) {
    static const QByteArray kTail = ".tmp";
    const qsizetype prefixLength = entry.size() - kSuffixLength - kTail.size();
    if (prefixLength < 3 || !entry.startsWith('.') || !entry.endsWith(kTail) ||
        entry.at(prefixLength - 1) != '.')
        return {};
    for (qsizetype i = prefixLength; i < prefixLength + kSuffixLength; ++i) {
        if (!std::strchr(kSuffixLetters, entry.at(i)))
            return {};
    }
    return entry.left(prefixLength);
}

// Whether `descriptor` is still the file named `path` (nobody removed or replaced the name meanwhile).
bool StillNamed(int descriptor, const QByteArray &path) {
    struct stat opened;
    struct stat named;
    return ::fstat(descriptor, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Removes the temporaries of `names` in `folder` that killed or crashed writes left behind. A writer holds
// a lock on its temporary until it is renamed or removed, so one that can be locked here is nobody's;
// one that cannot be locked (or whose lock cannot be told on this file system) is left alone.
void RemoveStaleTemporariesIn(const QString &folder, const QSet<QByteArray> &prefixes) {
    const QByteArray native = Native(folder);
    DIR *listing = ::opendir(native.constData());
    if (!listing)
        return;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (!prefixes.contains(TemporaryPrefix(name)))
            continue;
        const QByteArray path = native + '/' + name;
        const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat status;
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
            ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && StillNamed(descriptor, path))
            ::unlink(path.constData());
        ::close(descriptor);
    }
    ::closedir(listing);
}

} // namespace

void RemoveStaleTemporaries(const QStringList &targets) {
    // One listing of each folder for all of its targets.
    QHash<QString, QSet<QByteArray>> prefixes;
    for (const QString &target : targets) {
        const QFileInfo info(ResolvedPath(target));
        prefixes[info.absolutePath()].insert(Native(QLatin1Char('.') + info.fileName() + QLatin1Char('.')));
    }
    for (auto folder = prefixes.cbegin(); folder != prefixes.cend(); ++folder)
        RemoveStaleTemporariesIn(folder.key(), folder.value());
}

QString CannotWriteFile(const QString &path, const QString &reason) {
    return QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), reason);
}

AtomicFile::AtomicFile(const QString &target, StaleTemporaries stale)
    : m_given(target), m_target(ResolvedPath(target)), m_device(std::make_unique<AtomicFileDevice>()),
      m_stale(stale) {}

AtomicFile::~AtomicFile() {
    if (m_state != State::Committed)
        discard();
}

bool AtomicFile::fail(const QString &reason, QString *error) {
    discard();
    m_state = State::Failed;
    m_error = CannotWriteFile(m_target, reason);
    if (error)
        *error = m_error;
    return false;
}

bool AtomicFile::open(QString *error) {
    if (m_state != State::Closed)
        return fail(QStringLiteral("文件已经打开过"), error);
    // The name as given, and the file it led to when this was made.
    QString refusal = GuardedRefusal(m_given);
    if (refusal.isEmpty())
        refusal = GuardedRefusal(m_target);
    if (!refusal.isEmpty()) {
        discard();
        m_state = State::Failed;
        m_error = refusal;
        if (error)
            *error = m_error;
        return false;
    }
    const QByteArray target = Native(m_target);
    // Like a program that overwrites in place, refuse a file the user may not change.
    struct stat existing;
    const bool replacing = ::stat(target.constData(), &existing) == 0;
    if (replacing && ::access(target.constData(), W_OK) != 0)
        return fail(qt_error_string(errno), error);
    // Found now, before anything is written, rather than when the rename fails.
    if (replacing && S_ISDIR(existing.st_mode))
        return fail(qt_error_string(EISDIR), error);

    if (m_stale == StaleTemporaries::Remove)
        RemoveStaleTemporaries({m_target});
    const QFileInfo info(m_target);
    int descriptor = -1;
    for (int attempt = 0; descriptor < 0 && attempt < 100; ++attempt) {
        m_temporary = info.absolutePath() + QLatin1Char('/') + TemporaryName(info.fileName(), RandomSuffix());
        const QByteArray temporary = Native(m_temporary);
        // Mode 0666 lets the umask decide, as for any newly created file.
        descriptor = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno != EEXIST)
                break;
            continue;
        }
        // Locked for as long as it may be renamed, so that another write of the same target never takes
        // it for a stale one. Another write that locked it first (between the create and the lock) is
        // removing it: take another name. A file system without locks is written unlocked.
        const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
        if ((!locked && errno == EWOULDBLOCK) || (locked && !StillNamed(descriptor, temporary))) {
            ::close(descriptor);
            descriptor = -1;
            errno = EEXIST;
            continue;
        }
        // The lock belongs to the open file, and a duplicate keeps it after finish() closes the
        // descriptor the data went through, until the rename. A writer of thousands of page files keeps
        // that up only while the process has descriptors to spare, so that it never runs out of them.
        m_lock = locked ? ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0) : -1;
        struct rlimit limit;
        if (m_lock >= 0 && ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            rlim_t(m_lock) >= limit.rlim_cur / 2)
            releaseLock();
    }
    if (descriptor < 0) {
        const QString reason = qt_error_string(errno);
        m_temporary.clear();
        return fail(reason, error);
    }
    m_state = State::Open;
    m_device->openDescriptor(descriptor);
    // A replaced file keeps its permissions.
    if (replacing && ::fchmod(descriptor, existing.st_mode & 07777) != 0)
        return fail(qt_error_string(errno), error);
    return true;
}

QIODevice *AtomicFile::device() {
    return m_device.get();
}

bool AtomicFile::finish(QString *error) {
    if (m_state == State::Finished)
        return true;
    if (m_state == State::Failed) {
        if (error)
            *error = m_error;
        return false;
    }
    if (m_state != State::Open)
        return fail(QStringLiteral("文件没有打开"), error);
    if (!m_device->failure().isEmpty())
        return fail(m_device->failure(), error);
    const int descriptor = m_device->descriptor();
    m_device->close();
    m_device->forgetDescriptor();
    // A full disk may show only when the data is flushed, or even at close (network folders).
    const bool synced = ::fsync(descriptor) == 0;
    const int syncErrno = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!synced || !closed)
        return fail(qt_error_string(synced ? errno : syncErrno), error);
    m_state = State::Finished;
    return true;
}

bool AtomicFile::commit(QString *error) {
    if (!finish(error))
        return false;
    // rename(2) replaces the target in one step: a reader sees the old file or the new one.
    if (::rename(Native(m_temporary).constData(), Native(m_target).constData()) != 0)
        return fail(qt_error_string(errno), error);
    m_state = State::Committed;
    releaseLock();
    return true;
}

bool AtomicFile::commitNew(bool *existed, QString *error) {
    *existed = false;
    if (!finish(error))
        return false;
    // link(2) gives the complete file its name only if the name is free.
    const QByteArray temporary = Native(m_temporary);
    const QByteArray target = Native(m_target);
    if (::link(temporary.constData(), target.constData()) == 0) {
        ::unlink(temporary.constData());
        m_state = State::Committed;
        releaseLock();
        return true;
    }
    if (errno == EEXIST) {
        *existed = true;
        discard();
        return true;
    }
    // Folders without hard links (FAT memory sticks): the name is checked just before the rename.
    if ((errno == EPERM || errno == ENOTSUP) && !QFileInfo::exists(m_target))
        return commit(error);
    return fail(qt_error_string(errno), error);
}

void AtomicFile::discard() {
    if (m_device->descriptor() >= 0) {
        m_device->close();
        ::close(m_device->descriptor());
        m_device->forgetDescriptor();
    }
    if ((m_state == State::Open || m_state == State::Finished) && !m_temporary.isEmpty())
        ::unlink(Native(m_temporary).constData());
    releaseLock();
    if (m_state != State::Committed)
        m_state = State::Discarded;
}

void AtomicFile::releaseLock() {
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

bool WriteFileAtomically(const QString &target, const std::function<bool(QIODevice &, QString *)> &write,
                         QString *error) {
    AtomicFile file(target);
    if (!file.open(error))
        return false;
    QString reason;
    const bool written = write(*file.device(), &reason);
    // The device's own failure, with the system's reason, comes first.
    if (!file.finish(error))
        return false;
    if (!written) {
        if (error)
            *error = CannotWriteFile(file.target(), reason);
        return false;
    }
    return file.commit(error);
}
