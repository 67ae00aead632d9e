#include "common/AtomicFile.h"

#include "common/Files.h"
#include "common/NativeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <cstring>

// Writes straight to the temporary. Qt's own file buffers writes and, on some versions, reports success
// after a buffered write failed; here every write reaches the system at once, and the first failure
// sticks, so no writer can go on and leave a cut file that looks complete.
class AtomicFileDevice : public QIODevice {
public:
    bool openFile(NativeFile *file) {
        m_file = file;
        return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    // The file stays with AtomicFile, which syncs and renames it; a writer closing the device only ends
    // its own use of it.
    void close() override { QIODevice::close(); }
    // Empty, or the reason the first failed write gave.
    const QString &failure() const { return m_failure; }

    bool seek(qint64 position) override {
        if (!m_failure.isEmpty() || !m_file->seek(position, &m_failure)) {
            recordFailure();
            return false;
        }
        return QIODevice::seek(position);
    }
    qint64 size() const override { return m_file ? m_file->size() : 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override {
        if (!m_failure.isEmpty() || !m_file->write(data, length, &m_failure)) {
            recordFailure();
            return -1;
        }
        return length;
    }

private:
    void recordFailure() { setErrorString(m_failure); }

    NativeFile *m_file = nullptr;
    QString m_failure;
};

namespace {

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
QString TemporaryPrefix(const QString &entry) {
    static const QString kTail = QStringLiteral(".tmp");
    const qsizetype prefixLength = entry.size() - kSuffixLength - kTail.size();
    if (prefixLength < 3 || !entry.startsWith(QLatin1Char('.')) || !entry.endsWith(kTail) ||
        entry.at(prefixLength - 1) != QLatin1Char('.'))
        return {};
    for (qsizetype i = prefixLength; i < prefixLength + kSuffixLength; ++i) {
        const char16_t c = entry.at(i).unicode();
        if (c > 0x7f || !std::strchr(kSuffixLetters, char(c)))
            return {};
    }
    return entry.left(prefixLength);
}

// Removes the temporaries of `prefixes` in `folder` that killed or crashed writes left behind; those a
// running write still holds stay.
void RemoveStaleTemporariesIn(const QString &folder, const QSet<QString> &prefixes) {
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : entries) {
        if (prefixes.contains(TemporaryPrefix(name)))
            RemoveIfStale(folder + QLatin1Char('/') + name);
    }
}

} // namespace

void RemoveStaleTemporaries(const QStringList &targets) {
    // One listing of each folder for all of its targets.
    QHash<QString, QSet<QString>> prefixes;
    for (const QString &target : targets) {
        const QFileInfo info(ResolvedPath(target));
        prefixes[info.absolutePath()].insert(QLatin1Char('.') + info.fileName() + QLatin1Char('.'));
    }
    for (auto folder = prefixes.cbegin(); folder != prefixes.cend(); ++folder)
        RemoveStaleTemporariesIn(folder.key(), folder.value());
}

QString CannotWriteFile(const QString &path, const QString &reason) {
    return QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), reason);
}

AtomicFile::AtomicFile(const QString &target, StaleTemporaries stale)
    : m_given(target), m_target(ResolvedPath(target)), m_device(std::make_unique<AtomicFileDevice>()),
      m_file(std::make_unique<NativeFile>()), m_stale(stale) {}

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
    const TargetState target = ExaminedTarget(m_target);
    if (!target.refusal.isEmpty())
        return fail(target.refusal, error);

    if (m_stale == StaleTemporaries::Remove)
        RemoveStaleTemporaries({m_target});
    const QFileInfo info(m_target);
    QString reason;
    NativeFile::Created created = NativeFile::Created::Taken;
    for (int attempt = 0; created == NativeFile::Created::Taken && attempt < 100; ++attempt) {
        m_temporary = info.absolutePath() + QLatin1Char('/') + TemporaryName(info.fileName(), RandomSuffix());
        m_file = std::make_unique<NativeFile>();
        created = m_file->create(m_temporary, &reason);
    }
    if (created != NativeFile::Created::Yes) {
        m_temporary.clear();
        return fail(reason, error);
    }
    m_state = State::Open;
    m_device->openFile(m_file.get());
    // A replaced file keeps its permissions.
    if (target.exists && !m_file->keepPermissions(target.permissions, &reason))
        return fail(reason, error);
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
    m_device->close();
    QString reason;
    if (!m_file->sync(&reason))
        return fail(reason, error);
    m_state = State::Finished;
    return true;
}

bool AtomicFile::commit(QString *error) {
    if (!finish(error))
        return false;
    QString reason;
    if (!m_file->replace(m_target, &reason))
        return fail(reason, error);
    m_state = State::Committed;
    return true;
}

bool AtomicFile::commitNew(bool *existed, QString *error) {
    *existed = false;
    if (!finish(error))
        return false;
    QString reason;
    switch (m_file->placeNew(m_target, &reason)) {
    case NativeFile::Placed::Yes:
        m_state = State::Committed;
        return true;
    case NativeFile::Placed::Existed:
        *existed = true;
        discard();
        return true;
    case NativeFile::Placed::Failed:
        break;
    }
    return fail(reason, error);
}

void AtomicFile::discard() {
    m_device->close();
    if (m_state == State::Open || m_state == State::Finished)
        m_file->remove();
    if (m_state != State::Committed)
        m_state = State::Discarded;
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
