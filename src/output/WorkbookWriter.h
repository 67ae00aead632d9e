#pragma once

#include "common/TableCell.h"

#include <QString>
#include <QStringList>

#include <functional>

class AtomicFile;

// The file types the export writes (output/WorkbookWriters: WorkbookTypes).
enum class WorkbookFormat { Xls, Xlsx, Csv };

// Steps of a writer that encodes its rows at the end; false stops it.
using EncodeProgress = std::function<bool(qint64 rows)>;

// Writes tables into one file: each table's captions in bold, then its rows, in the order they come.
// A writer that streams puts each row into the file as it is appended; the .xls writer holds the rows
// and encodes them in end().
class WorkbookWriter {
public:
    virtual ~WorkbookWriter() = default;
    // Starts writing into `file`, which is open. False with the reason (the caller names the file).
    virtual bool begin(AtomicFile &file, QString *error) = 0;
    // The next table, on a sheet called `sheet` (empty: "Sheet 1").
    virtual void startTable(const QString &sheet, const QStringList &captions) = 0;
    virtual void appendRow(const TableCell *cells, int count) = 0;
    // The sheets the current table has taken so far.
    virtual int tableSheets() const { return 1; }
    // Completes the file; `progress` hears of rows encoded now. False with the reason.
    virtual bool end(const EncodeProgress &progress, QString *error) = 0;
    // Whether rows reach the file as they are appended.
    virtual bool streams() const = 0;
};
