#pragma once

#include "common/TableCell.h"
#include "output/xls/XlsSpill.h"
#include "output/xls/XlsWorkbook.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// Writes tables as a workbook. Each sheet starts with its table's captions in bold, followed by the
// records in order, and prints "Page &P of &N" as its footer. A sheet holds 65,535 records below its
// caption row; more go on to the next sheet, so nothing is cut. Columns are made wide enough for their
// captions and texts.
//
// One table fills the sheets "Sheet 1", "Sheet 2", …; a workbook of several tables names each table's
// sheet, its continuations "数据检查 2", "数据检查 3", …
//
// Rows are appended one at a time, e.g. straight from a database query, and encoded as they come; the
// encoded rows wait in a temporary file (see XlsSpill) until Save or Write puts the workbook together. Only
// the shared strings, the column widths and the place of each sheet stay in memory.
class XlsTableWriter {
public:
    static constexpr int kRecordsPerSheet = XlsWorksheet::kMaxRows - 1;

    // The one table of the workbook.
    explicit XlsTableWriter(const QStringList &captions);
    // A workbook of tables, each started by StartTable.
    XlsTableWriter() = default;

    // The next table, on a sheet of its own called `sheetName` (empty: "Sheet 1", … as for the one table).
    void startTable(const QString &sheetName, const QStringList &captions);

    // Where the encoded rows wait: in the folder of `target`, the file that will be written. Before the
    // first row; without it, the system's temporary folder.
    void setTemporaryPlace(const QString &target);

    // A row as the database hands it out: numbers become number cells, texts text cells (without control
    // characters other than tab and line breaks), null values empty cells; column i of the row goes under
    // caption i of the current table.
    void appendCells(const TableCell *cells, int count);

    // The sheets the current table takes (at least one, for the caption row).
    int tableSheetCount() const { return m_tables.back().sheets; }
    // The sheets of the whole workbook.
    int sheetCount() const { return int(m_sheets.size()); }

    // Replaces the file only by a complete one; `error` names the file. No row may follow.
    bool save(const QString &path, QString *error);
    // To an open device; `error` says why without a file name. `progress` hears of the rows of all sheets
    // as they are copied into the device (by blocks of 32, as XlsWorkbook::Write); when it returns false
    // the writing stops and fails, leaving a cut file for the caller to throw away. No row may follow.
    bool write(QIODevice &device, QString *error, const XlsRowProgress &progress = {});

private:
    struct Table {
        QString name; // empty for the one table of "Sheet 1", "Sheet 2", …
        QStringList captions;
        int firstSheet = 0;
        int sheets = 0;
        QList<int> widths; // in widths of a Latin digit
    };
    struct Sheet {
        QString name;
        int table = 0;
        XlsSpilledRows rows; // where its rows wait among the bytes put aside
        XlsSheetExtent extent;
        QString problem; // the first cell the sheet cannot hold
    };

    void startSheet();
    void measure(int column, int width);
    void addText(int column, const QString &text, bool bold);
    void addNumber(int column, double value);
    // False, noting the problem, for a column past the sheet's last.
    bool fits(int column);
    void endRow();
    void flushBlock();
    void endSheet();

    XlsSharedStrings m_strings;
    std::vector<int> m_stringWidths; // display width of each shared string
    quint32 m_textCells = 0;
    std::vector<Table> m_tables;
    std::vector<Sheet> m_sheets;
    int m_nextRow = 0;
    std::vector<XlsCell> m_row; // the row being appended
    int m_blockStart = 0;
    std::string m_blockRows;  // the ROW records of the block being filled
    std::string m_blockCells; // and its cells
    bool m_ended = false;
    XlsSpill m_spill;
    QString m_problem;
    std::string m_kept; // a text without its control characters
};

// The width in characters a column needs for texts of that display width, with room for bold captions
// and the cell margins: at least Excel's default, at most 60 (longer texts run off screen instead).
int ColumnWidthFor(int displayWidth);
