#pragma once

#include "output/WorkbookWriter.h"

#include <QByteArray>

class QIODevice;

// One table as a CSV file that Excel opens with its Chinese intact: UTF-8 behind a byte order mark,
// comma separated, fields quoted where needed, CRLF line ends. Numbers are written as the database
// holds them: integers in full, reals as the shortest text that reads back as the same double
// ("92.5", "30.830000000000002"), no rounding for show. A text that a spreadsheet would run as a formula
// (it begins with "=", "+", "-", "@", a tab or a carriage return) gets a leading "'"; control characters
// other than tab and line breaks are left out. Rows go to the file in blocks as they come.
class CsvTableWriter : public WorkbookWriter {
public:
    bool begin(AtomicFile &file, QString *error) override;
    // A CSV file holds one table; its captions are the first line.
    void startTable(const QString &sheet, const QStringList &captions) override;
    void appendRow(const TableCell *cells, int count) override;
    bool end(const EncodeProgress &progress, QString *error) override;
    bool streams() const override { return true; }

private:
    void flush(qint64 atLeast);

    QIODevice *m_device = nullptr;
    QByteArray m_buffer;
    bool m_failed = false;
};

// The text a value has in a CSV file (empty for no value), a text guarded as above.
void AppendCsvCell(QByteArray *line, const TableCell &cell);
