#include "scoring/TextLineReader.h"

#include <QtEndian>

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

TextLineReader::TextLineReader(const QString &path) : m_file(path) {}

bool TextLineReader::open(QString *error) {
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
    // Eight bytes at a time whatever the block sizes; the bytes left over wait for the next block.
    m_bytesRead += quint64(read);
    const char *data = block.constData();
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

    block.truncate(read);
    m_buffer = m_buffer.mid(m_pos) + block;
    m_pos = 0;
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
        const char *end = begin;
        while (end < stop && IsLineByte(*end))
            ++end;
        if (end == stop) {
            const qsizetype left = stop - begin;
            if (fill())
                continue;
            if (left > 0 && !m_failed) {
                *line = QByteArray(begin, left);
                m_pos = m_buffer.size();
                ++m_lineNumber;
                return true;
            }
            return false;
        }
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

qint64 CountTextLines(const QString &path, QString *error) {
    TextLineReader reader(path);
    if (!reader.open(error))
        return -1;
    QByteArray line;
    while (reader.next(&line)) {
    }
    if (reader.failed() || !reader.textProblem().isEmpty()) {
        if (error)
            *error = reader.failed() ? reader.errorString()
                                     : QStringLiteral("第 %1 行：%2")
                                           .arg(QString::number(reader.lineNumber()), reader.textProblem());
        return -1;
    }
    return reader.lineNumber();
}

bool ForEachTextLine(const QString &path, const QString &fileKind,
                     const std::function<bool(const QByteArray &line, qint64 lineNumber)> &take,
                     quint64 *checksum, QString *error) {
    TextLineReader reader(path);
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
