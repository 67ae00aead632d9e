#pragma once

#include "output/xls/XlsSpill.h"
#include "output/xls/XlsStrings.h"

#include <QIODevice>
#include <QList>
#include <QMarginsF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The records of an Excel 97–2003 (BIFF8) workbook stream, shared by the workbook held in memory and
// the table writer that streams its rows through a temporary file: both write the same bytes.

// One cell of a row.
struct XlsCell {
    double number = 0;
    quint32 text = 0; // index into the shared strings
    quint16 column = 0;
    bool isText = false;
    bool bold = false;
    // A number's format: 0 for General, else 1 + its index in the workbook's number formats.
    quint8 format = 0;
};

// The most number formats of one workbook besides General.
constexpr int kXlsMaxNumberFormats = 255;

// Rows of all sheets written so far; false stops the writing.
using XlsRowProgress = std::function<bool(qint64 rows)>;

// Excel groups ROW records and their cells by 32 rows.
constexpr int kXlsRowsPerBlock = 32;

// The rows and columns a sheet uses, for its DIMENSIONS record.
struct XlsSheetExtent {
    int firstRow = -1;
    int lastRow = -1;
    int firstColumn = 256;
    int lastColumn = -1;
    void addRow(int row, const XlsCell *cells, size_t count);
};

// The ROW record of a row that has cells, and the records of those cells (sorted by column); the
// latter returns how many text cells it wrote.
void AppendRowRecord(std::string *out, int row, const XlsCell *cells, size_t count);
quint32 AppendRowCells(std::string *out, int row, const XlsCell *cells, size_t count);

// How a sheet prints: Excel's paper number (0 leaves it to the printer), the orientation and the margins
// in inches.
struct XlsPrintSetup {
    quint16 paper = 0;
    bool landscape = false;
    QMarginsF inches;
};

// A sheet's records before its rows (widths in 1/256 of a character, 0 where none was set) and after.
// Without a print setup Excel prints with its own.
std::string EncodeSheetHead(const QString &footer, const QList<quint16> &widths, const XlsSheetExtent &extent,
                            const std::optional<XlsPrintSetup> &print = std::nullopt);
std::string EncodeSheetTail(bool active);

// The width of a column of that many characters, in the units of the file.
quint16 XlsColumnWidth(double characters);

// Why a sheet of that name cannot be written (names are compared ignoring case with `seen`), or why its
// footer cannot; empty when it can.
QString SheetNameProblem(const QString &name, QSet<QString> *seen);
QString FooterProblem(const QString &sheetName, const QString &footer);

// A sheet as written after the globals: its name and its bytes (head, rows, tail).
struct XlsSheetParts {
    QString name;
    qint64 size = 0;
};

// A sheet's rows as encoded into a spill: from `start`, blocks of kXlsRowsPerBlock rows, block i ending
// `blockEnds[i]` bytes after `start`. `rows` counts the sheet's rows, empty ones among them.
struct XlsSpilledRows {
    qint64 start = 0;
    std::vector<qint64> blockEnds;
    int rows = 0;
};

// A sheet whose rows wait in a spill, behind `head` (EncodeSheetHead): its bytes, and the writing of them.
// The head is encoded again when it is written, so that a workbook of thousands of sheets keeps none.
// The rows are copied in pieces of about a megabyte, adding each block's rows to `*rowsDone` and telling
// `progress` after each block. False with the reason ("已取消" when `progress` stopped it).
qint64 SpilledSheetSize(const std::string &head, const XlsSpilledRows &rows);
bool WriteSpilledSheet(QIODevice &device, const std::string &head, XlsSpill &spill,
                       const XlsSpilledRows &rows, bool active, qint64 *rowsDone,
                       const XlsRowProgress &progress, QString *error);

// Writes the compound file with its workbook stream: the globals (with the shared strings, `textCells`,
// the number of text cells, and the number formats the cells refer to, Excel's codes such as "0.00"),
// then each sheet, which `writeSheet(i)` writes to the device. Fails, before anything is written, when
// the stream would not fit the format's 2 GB; on a failed write `error` is the device's reason.
bool WriteXlsStream(QIODevice &device, const std::vector<XlsSheetParts> &sheets,
                    const XlsSharedStrings &strings, quint32 textCells, const QStringList &numberFormats,
                    const std::function<bool(size_t sheet, QString *error)> &writeSheet, QString *error);

// Writes all of `bytes`; false when the device took less.
bool WriteAll(QIODevice &device, std::string_view bytes);
