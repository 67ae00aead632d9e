#include "scoring/TextLineReader.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace {

constexpr qint64 kBlockSize = 1 << 20;
constexpr char kDosEndOfFile = 0x1A;

// Bytes that may stand inside a line: everything but the control bytes; tab is a blank, and GBK bytes
// (0x80 and above) are text. DEL is no code of any card or key and no part of a GBK character.
constexpr std::array<bool, 256> kLineBytes = [] {
    std::array<bool, 256> bytes{};
    for (int b = 0; b < 256; ++b)
        bytes[size_t(b)] = (b >= 0x20 && b != 0x7F) || b == '\t';
    return bytes;
}();

bool IsLineByte(char c) {
    return kLineBytes[static_cast<unsigned char>(c)];
}

// One step of the checksum: a bijection in either argument, so one changed word always changes the
// result, and the shift carries high bits down so that changes cannot cancel out in the top bit.
quint64 Mix(quint64 hash, quint64 word) {
    hash = (hash ^ word) * 0x9FB21C651E98DF25ull;
    return hash ^ (hash >> 29);
}

QString ControlByteProblem(unsigned char byte, qsizetype column) {
    if (byte == 0)
        return QStringLiteral("第 %1 列是 NUL 字节，文件可能是 UTF-16 编码，请另存为 ANSI（GBK）编码的文本")
            .arg(column);
    return QStringLiteral("第 %1 列是控制字符 0x%2，这一行不是文本")
        .arg(column)
        .arg(QStringLiteral("%1").arg(uint(byte), 2, 16, QLatin1Char('0')).toUpper());
}

} // namespace

TextLineReader::TextLineReader(const QString &path, qsizetype longestLine)
    : m_file(path), m_longestLine(longestLine) {}

bool TextLineReader::open(QString *error) {
    // Opening a named pipe waits for a writer, reading a device may never end: look before opening.
    const QFileInfo info(m_file.fileName());
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = info.isDir() ? QStringLiteral("这是一个文件夹，不是文件")
                                  : QStringLiteral("这不是普通文件（是管道、设备或套接字）");
        return false;
    }
    if (m_file.open(QIODevice::ReadOnly))
        return true;
    if (error)
        *error = m_file.errorString();
    return false;
}

quint64 TextLineReader::checksum() const {
    return Mix(Mix(m_hash, m_pendingWord), m_bytesRead);
}

bool TextLineReader::fill() {
    if (m_eof)
        return false;
    // The lines handed out go; the one being read moves to the front, so no byte is copied twice
    // however many blocks a line spans.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype kept = m_buffer.size();
    if (m_buffer.capacity() < kept + kBlockSize)
        m_buffer.reserve(std::max(2 * m_buffer.capacity(), kept + kBlockSize));
    m_buffer.resize(kept + kBlockSize);
    const qint64 read = m_file.read(m_buffer.data() + kept, kBlockSize);
    m_buffer.resize(kept + std::max<qint64>(read, 0));
    if (read < 0) {
        m_failed = true;
        m_eof = true;
        return false;
    }
    if (read == 0) {
        m_eof = true;
        return false;
    }
    // Eight bytes at a time whatever the block sizes; the bytes left over wait for the next block.
    m_bytesRead += quint64(read);
    const char *data = m_buffer.constData() + kept;
    qint64 i = 0;
    for (; m_pendingBytes != 0 && i < read; ++i) {
        m_pendingWord |= quint64(static_cast<unsigned char>(data[i])) << (8 * m_pendingBytes);
        if (++m_pendingBytes == 8) {
            m_hash = Mix(m_hash, m_pendingWord);
            m_pendingWord = 0;
            m_pendingBytes = 0;
        }
    }
    for (; i + 8 <= read; i += 8)
        m_hash = Mix(m_hash, qFromLittleEndian<quint64>(data + i));
    for (; i < read; ++i)
        m_pendingWord |= quint64(static_cast<unsigned char>(data[i])) << (8 * m_pendingBytes++);
    return true;
}

bool TextLineReader::refuse(const QString &problem) {
    ++m_lineNumber;
    m_textProblem = problem;
    return false;
}

bool TextLineReader::next(QByteArray *line) {
    if (!m_textProblem.isEmpty())
        return false;
    if (!m_started) {
        m_started = true;
        if (!fill())
            return false;
        if (m_buffer.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
        else if (m_buffer.startsWith("\xFF\xFE") || m_buffer.startsWith("\xFE\xFF"))
            return refuse(QStringLiteral("文件是 UTF-16 编码，请另存为 ANSI（GBK）编码的文本"));
    }
    for (;;) {
        if (m_skipLf) {
            if (m_pos >= m_buffer.size() && !fill())
                return false;
            if (m_buffer.at(m_pos) == '\n')
                ++m_pos;
            m_skipLf = false;
        }
        const char *begin = m_buffer.constData() + m_pos;
        const char *stop = m_buffer.constData() + m_buffer.size();
        const char *end = begin + m_scanned;
        while (end < stop && IsLineByte(*end))
            ++end;
        m_scanned = end - begin;
        if (m_longestLine > 0 && m_scanned > m_longestLine)
            return refuse(QStringLiteral("这一行超过 %1 个字符，比答题卡的一行长得多").arg(m_longestLine));
        if (end == stop) {
            if (fill())
                continue;
            // The buffer may have moved: the last line is what is left of it.
            m_scanned = 0;
            const qsizetype left = m_buffer.size() - m_pos;
            if (left > 0 && !m_failed) {
                *line = m_buffer.sliced(m_pos);
                m_pos = m_buffer.size();
                ++m_lineNumber;
                return true;
            }
            return false;
        }
        m_scanned = 0;
        if (*end == '\n' || *end == '\r') {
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
        // Old DOS tools end a file with 0x1A; as the file's last byte it is no part of any line.
        if (*end == kDosEndOfFile && end + 1 == stop) {
            m_scanned = end - begin;
            if (fill())
                continue;
            if (m_failed)
                return false;
            m_buffer.chop(1);
            continue;
        }
        return refuse(ControlByteProblem(static_cast<unsigned char>(*end), end - begin + 1));
    }
}

bool ForEachTextLine(const QString &path, const QString &fileKind,
                     const std::function<bool(const QByteArray &line, qint64 lineNumber)> &take,
                     quint64 *checksum, QString *error, qsizetype longestLine) {
    TextLineReader reader(path, longestLine);
    QString reason;
    if (!reader.open(&reason)) {
        *error = QStringLiteral("无法读取%1 %2：%3").arg(fileKind, path, reason);
        return false;
    }
    QByteArray line;
    while (reader.next(&line)) {
        if (!take(line, reader.lineNumber()))
            return false;
    }
    if (!reader.textProblem().isEmpty()) {
        *error = QStringLiteral("%1 %2 第 %3 行：%4")
                     .arg(fileKind, path, QString::number(reader.lineNumber()), reader.textProblem());
        return false;
    }
    if (reader.failed()) {
        *error = QStringLiteral("读取%1 %2 第 %3 行之后出错：%4")
                     .arg(fileKind, path, QString::number(reader.lineNumber()), reader.errorString());
        return false;
    }
    if (checksum)
        *checksum = reader.checksum();
    return true;
}
