#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Reads a text file line by line in large blocks, so that a district's card file never has to fit
// in memory. A line ends at CR, LF or CR LF; a terminator at the very end adds no empty line.
class TextLineReader {
public:
    explicit TextLineReader(const QString &path);

    bool open(QString *error);
    // The next line without its terminator; false at the end of the file or on a read error.
    bool next(QByteArray *line);
    bool failed() const { return m_failed; }
    QString errorString() const { return m_file.errorString(); }
    // 1-based number of the line last returned.
    qint64 lineNumber() const { return m_lineNumber; }

private:
    bool fill();

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_failed = false;
    bool m_skipLf = false; // the last block ended in CR; a LF at the start of the next one belongs to it
    qint64 m_lineNumber = 0;
};

// The number of lines TextLineReader would return; -1 with `*error` set when the file cannot be read.
qint64 CountTextLines(const QString &path, QString *error);
