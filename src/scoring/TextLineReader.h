#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

// Reads a text file line by line in large blocks, so that a district's card file never has to fit
// in memory. A line ends at CR, LF or CR LF; a terminator at the very end adds no empty line.
// Card and key files are 8-bit text (GBK): a UTF-8 byte order mark in front is skipped, and a DOS
// end-of-file byte (0x1A) as the very last byte is dropped. A UTF-16 file, or a line holding any other
// control byte than tab (NUL and DEL included), is no such text and is refused. Reading is linear in the
// file's size, however long its lines.
class TextLineReader {
public:
    // `longestLine` > 0 refuses a line of more bytes (as soon as that many have been read).
    explicit TextLineReader(const QString &path, qsizetype longestLine = 0);

    // Only a regular file opens: a pipe or a device would block the reading or never end.
    bool open(QString *error);
    // The next line without its terminator; false at the end of the file, on a read error (failed())
    // or at a line that is no text (textProblem(), and lineNumber() is that line's number).
    bool next(QByteArray *line);
    bool failed() const { return m_failed; }
    QString errorString() const { return m_file.errorString(); }
    // What is wrong with line lineNumber(), for the user; empty while every line is text.
    const QString &textProblem() const { return m_textProblem; }
    // 1-based number of the line last returned.
    qint64 lineNumber() const { return m_lineNumber; }
    // A checksum of the bytes read so far: once next() has returned false at the end, two readings of
    // a file give the same value only if the file kept its bytes in between.
    quint64 checksum() const;

private:
    bool fill();
    bool refuse(const QString &problem);

    QFile m_file;
    qsizetype m_longestLine = 0;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_scanned = 0; // bytes from m_pos on already known to belong to the line being read
    bool m_started = false;
    bool m_eof = false;
    bool m_failed = false;
    bool m_skipLf = false; // the last block ended in CR; a LF at the start of the next one belongs to it
    qint64 m_lineNumber = 0;
    QString m_textProblem;
    quint64 m_hash = 0x9E3779B97F4A7C15ull;
    quint64 m_pendingWord = 0; // bytes not yet hashed, fewer than eight
    int m_pendingBytes = 0;
    quint64 m_bytesRead = 0;
};

// Calls `take` with every line of a card or key file and its number, until `take` returns false (which
// sets `*error`). Other failures name the file as `fileKind` calls it ("读卡文件", "标答文件"), and the
// line. After the last line `*checksum`, when asked for, is the file's checksum. `longestLine` as for
// TextLineReader.
bool ForEachTextLine(const QString &path, const QString &fileKind,
                     const std::function<bool(const QByteArray &line, qint64 lineNumber)> &take,
                     quint64 *checksum, QString *error, qsizetype longestLine = 0);
