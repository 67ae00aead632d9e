/*
 * Collects bytes in a memory buffer, moves the buffer into a temporary file whenever it reaches a
 * megabyte, and later copies any range back out. The file holds the bytes before m_flushed and the
 * buffer those from there on, so one range may span both. Appending has to be finished before
 * copying starts, because copyTo moves the file position that flush writes at.
 */
#include "output/xls/XlsSpill.h"

#include "output/xls/CompoundFile.h"

#include <QDir>

#include <algorithm>

namespace {

constexpr size_t kMemoryLimit = 1 << 20;
constexpr qint64 kCopyChunk = 1 << 20;

} // namespace

void XlsSpill::setPlace(const QString &folder, const QString &targetName) {
    m_folder = folder;
    m_targetName = targetName;
}

void XlsSpill::append(std::string_view bytes) {
    m_size += qint64(bytes.size());
    // A total exactly at the limit is still kept. Once past it, m_size goes on growing while the
    // buffer stays as it is.
    if (!m_failure.isEmpty() || quint64(m_size) > m_limit)
        return;
    m_buffer.append(bytes);
    if (m_buffer.size() >= kMemoryLimit)
        flush();
}

bool XlsSpill::flush() {
    if (!m_failure.isEmpty())
        return false;
    if (m_buffer.empty())
        return true;
    if (!m_file) {
        const QString folder = m_folder.isEmpty() ? QDir::tempPath() : m_folder;
        // Hidden and named after the target, as the target's own temporary.
        m_file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.") + m_targetName +
                                                  QStringLiteral(".rows.XXXXXX.tmp"));
        if (!m_file->open()) {
            m_failure = m_file->errorString();
            return false;
        }
        // Where the system allows it; elsewhere QTemporaryFile removes the file when it goes.
        QFile::remove(m_file->fileName());
    }
    // The explicit flush empties Qt's own write buffer, so a full disk shows up here and not at
    // some later call.
    if (m_file->write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()) ||
        !m_file->flush()) {
        m_failure = m_file->errorString();
        return false;
    }
    m_flushed += qint64(m_buffer.size());
    m_buffer.clear();
    return true;
}

bool XlsSpill::copyTo(QIODevice &device, qint64 from, qint64 to, QString *error) {
    if (!m_failure.isEmpty()) {
        *error = m_failure;
        return false;
    }
    if (from < m_flushed) {
        if (!m_file->seek(from)) {
            *error = m_file->errorString();
            return false;
        }
        std::string chunk;
        for (qint64 at = from; at < std::min(to, m_flushed);) {
            const qint64 count = std::min({kCopyChunk, to - at, m_flushed - at});
            chunk.resize(size_t(count));
            if (m_file->read(chunk.data(), count) != count) {
                *error = m_file->errorString();
                return false;
            }
            if (device.write(chunk.data(), count) != count) {
                *error = device.errorString();
                return false;
            }
            at += count;
        }
        // With 3000 bytes flushed, the range 2900 to 3100 takes 100 bytes from the file and then
        // 100 from the start of the buffer. A range ending at or before 3000 fails the next test
        // and leaves the buffer alone.
        from = m_flushed;
    }
    if (from < to) {
        const qint64 count = to - from;
        if (device.write(m_buffer.data() + (from - m_flushed), count) != count) {
            *error = device.errorString();
            return false;
        }
    }
    return true;
}
