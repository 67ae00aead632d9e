/*
 * Stores fixed-size records by index, the oldest in a temporary file and the newest in memory.
 * append() fills the buffer and has flush() move it to the file once it holds 1 MiB; read()
 * compares the index with m_inFile to choose between the two.
 */
#include "common/RecordSpill.h"

#include <QDir>
#include <QTemporaryFile>

#include <cstring>

namespace {

constexpr size_t kBufferBytes = 1 << 20;

} // namespace

RecordSpill::RecordSpill(QString folder, size_t recordSize)
    : m_folder(std::move(folder)), m_recordSize(recordSize) {}

RecordSpill::~RecordSpill() = default;

bool RecordSpill::failed(QString *error) {
    *error = QStringLiteral("无法写入临时文件 %1：%2").arg(m_file->fileName(), m_file->errorString());
    return false;
}

bool RecordSpill::flush(QString *error) {
    if (m_buffer.empty())
        return true;
    if (!m_file) {
        const QString folder = m_folder.isEmpty() ? QDir::tempPath() : m_folder;
        m_file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.quillmark.XXXXXX.tmp"));
        if (!m_file->open())
            return failed(error);
        // Where the system allows it; elsewhere QTemporaryFile removes the file when it goes.
        QFile::remove(m_file->fileName());
    }
    // The seek is needed because read() moves the file position. m_inFile advances only after the
    // whole write succeeds, so on failure the records are still read from the buffer.
    if (!m_file->seek(m_inFile * qint64(m_recordSize)) ||
        m_file->write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()) ||
        !m_file->flush())
        return failed(error);
    m_inFile = m_count;
    m_buffer.clear();
    return true;
}

bool RecordSpill::append(const void *record, QString *error) {
    m_buffer.append(static_cast<const char *>(record), m_recordSize);
    ++m_count;
    return m_buffer.size() < kBufferBytes || flush(error);
}

bool RecordSpill::read(qint64 index, void *record, QString *error) {
    // With m_inFile at 100, index 103 is the fourth record in the buffer. The caller must pass an
    // index below the number of records appended.
    if (index >= m_inFile) {
        std::memcpy(record, m_buffer.data() + size_t(index - m_inFile) * m_recordSize, m_recordSize);
        return true;
    }
    const qint64 size = qint64(m_recordSize);
    if (!m_file->seek(index * size) || m_file->read(static_cast<char *>(record), size) != size) {
        *error = QStringLiteral("无法读回临时文件 %1：%2").arg(m_file->fileName(), m_file->errorString());
        return false;
    }
    return true;
}
