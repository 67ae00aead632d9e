#include "scoring/TextLineReader.h"

#include <cstring>

namespace {

constexpr qint64 kBlockSize = 1 << 20;

} // namespace

TextLineReader::TextLineReader(const QString &path) : m_file(path) {}

bool TextLineReader::open(QString *error) {
    if (m_file.open(QIODevice::ReadOnly))
        return true;
    if (error)
        *error = m_file.errorString();
    return false;
}

bool TextLineReader::fill() {
    if (m_eof)
        return false;
    QByteArray block(kBlockSize, Qt::Uninitialized);
    const qint64 read = m_file.read(block.data(), kBlockSize);
    if (read < 0) {
        m_failed = true;
        m_eof = true;
        return false;
    }
    if (read == 0) {
        m_eof = true;
        return false;
    }
    block.truncate(read);
    m_buffer = m_buffer.mid(m_pos) + block;
    m_pos = 0;
    return true;
}

bool TextLineReader::next(QByteArray *line) {
    for (;;) {
        if (m_skipLf) {
            if (m_pos >= m_buffer.size() && !fill())
                return false;
            if (m_buffer.at(m_pos) == '\n')
                ++m_pos;
            m_skipLf = false;
        }
        const char *begin = m_buffer.constData() + m_pos;
        const qsizetype left = m_buffer.size() - m_pos;
        const char *end = begin;
        const char *stop = begin + left;
        while (end < stop && *end != '\n' && *end != '\r')
            ++end;
        if (end < stop) {
            *line = QByteArray(begin, end - begin);
            m_pos += (end - begin) + 1;
            if (*end == '\r') {
                if (m_pos < m_buffer.size()) {
                    if (m_buffer.at(m_pos) == '\n')
                        ++m_pos;
                } else {
                    m_skipLf = true;
                }
            }
            ++m_lineNumber;
            return true;
        }
        if (!fill()) {
            if (left > 0 && !m_failed) {
                *line = QByteArray(begin, left);
                m_pos = m_buffer.size();
                ++m_lineNumber;
                return true;
            }
            return false;
        }
    }
}

qint64 CountTextLines(const QString &path, QString *error) {
    TextLineReader reader(path);
    if (!reader.open(error))
        return -1;
    QByteArray line;
    while (reader.next(&line)) {
    }
    if (reader.failed()) {
        if (error)
            *error = reader.errorString();
        return -1;
    }
    return reader.lineNumber();
}
