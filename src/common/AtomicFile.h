#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AtomicFileDevice;
class NativeFile;

// A file written through a temporary beside the target; the target is replaced only by a complete file.
// A target that is a link replaces the file the link leads to, unless a WriteGuard in force protects
// that file. Opening removes the temporaries of the same target that a killed write left behind; a
// temporary stays locked while it is written, so another running write's is never taken for one.
//
// Every write goes straight to the system (no buffer that could fail later unseen), and the first
// failed write makes all later writes and finish() fail, so a writer that ignores a short write still
// cannot produce a cut file. Error messages name the target and give the system's reason.
class AtomicFile {
public:
    // Removed: the caller removed them beforehand for many files at once (RemoveStaleTemporaries).
    enum class StaleTemporaries { Remove, Removed };

    explicit AtomicFile(const QString &target, StaleTemporaries stale = StaleTemporaries::Remove);
    ~AtomicFile();               // removes the temporary unless committed
    bool open(QString *error);   // creates the temporary in the target's folder
    QIODevice *device();         // everything is written here
    bool finish(QString *error); // flushes, syncs and closes; false when any write failed
    bool commit(QString *error); // finish() unless done, then renames the temporary over the target
    void discard();              // removes the temporary; the target is untouched
    // Like commit(), but never replaces a file: when the target exists (another program made it
    // meanwhile) the temporary is removed, the target is left alone and `*existed` is true.
    bool commitNew(bool *existed, QString *error);

    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // The file that is replaced: the target, or the file it links to.
    const QString &target() const { return m_target; }
    // Empty until open() succeeded.
    const QString &temporaryPath() const { return m_temporary; }

private:
    enum class State { Closed, Open, Finished, Failed, Committed, Discarded };

    bool fail(const QString &reason, QString *error);

    QString m_given;
    QString m_target;
    QString m_temporary;
    std::unique_ptr<AtomicFileDevice> m_device;
    std::unique_ptr<NativeFile> m_file; // the temporary, held until it is renamed or removed
    State m_state = State::Closed;
    QString m_error;
    StaleTemporaries m_stale;
};

// Removes the temporaries that killed writes of `targets` left, as AtomicFile::open() does for its one
// target, listing each folder once: a writer of thousands of page files would otherwise list its folder
// for every page.
void RemoveStaleTemporaries(const QStringList &targets);

// For writers that produce the whole file in one go. `write` gets the open temporary and on failure
// sets the reason only; the message then names the target. When a write to the device failed, the
// system's reason is reported instead of the writer's.
bool WriteFileAtomically(const QString &target, const std::function<bool(QIODevice &, QString *)> &write,
                         QString *error);

// "无法写入文件 <path>：<reason>", the message of every failed write.
QString CannotWriteFile(const QString &path, const QString &reason);
