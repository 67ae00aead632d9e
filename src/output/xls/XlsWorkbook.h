#pragma once

#include "output/xls/XlsRecords.h"
#include "output/xls/XlsSpill.h"
#include "output/xls/XlsStrings.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class XlsWorkbook;

// One worksheet of an Excel 97–2003 workbook: at most 65,536 rows and 256 columns.
class XlsWorksheet {
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;
    static constexpr int kMaxTextLength = 32767;

    using Cell = XlsCell;

    XlsWorksheet(const XlsWorksheet &) = delete;
    XlsWorksheet &operator=(const XlsWorksheet &) = delete;

    const QString &name() const { return m_name; }

    // Setting a cell again replaces it. A number that Excel cannot hold (NaN, infinity) is written as
    // its text; a text loses its control characters other than tab and line breaks, and an empty text
    // leaves the cell empty, as Excel has no empty text constants (and FreeXL refuses a workbook that
    // holds one). A cell outside the sheet, a text over 32,767 characters or a cell set once the next
    // sheet has been added makes Save fail.
    // `numberFormat` is Excel's code ("0.00", "0.0%"); empty for General.
    void setNumber(int row, int column, double value, bool bold = false, const QString &numberFormat = {});
    void setText(int row, int column, const QString &text, bool bold = false);

    // Width in characters of the digit "0" of the workbook's font.
    void setColumnWidth(int column, double characters);
    // Printed at the bottom of every page; "&P" is the page number, "&N" the page count.
    void setFooter(const QString &footer) { m_footer = footer; }
    // The paper, orientation and margins it prints on; without them, Excel's own.
    void setPrintSetup(const XlsPrintSetup &print) { m_print = print; }

private:
    friend class XlsWorkbook;
    XlsWorksheet(const QString &name, XlsWorkbook *book) : m_name(name), m_book(book) {}

    Cell *place(int row, int column);
    void remove(int row, int column);
    void fail(const QString &problem);

    QString m_name;
    XlsWorkbook *m_book;
    std::vector<std::vector<Cell>> m_rows; // until the sheet is put aside
    QList<quint16> m_columnWidths;         // in 1/256 of a character; 0 where none was set
    QString m_footer;
    std::optional<XlsPrintSetup> m_print; // without one, Excel prints with its own
    QString m_problem;                    // empty, or why the sheet cannot be saved
    // Once the next sheet is added, the rows are encoded and put aside.
    bool m_putAside = false;
    XlsSheetExtent m_extent;
    XlsSpilledRows m_spilled;
};

// An Excel 97–2003 (.xls, BIFF8) workbook filled a sheet at a time. Only the sheet being filled holds its
// cells: when the next one is added, its rows are encoded into a temporary (see XlsSpill) and its cells
// let go, so that a workbook of thousands of sheets (a report's pages) needs little more memory than its
// shared strings. The file is put together when the workbook is saved.
class XlsWorkbook {
public:
    XlsWorkbook() = default;
    XlsWorkbook(const XlsWorkbook &) = delete;
    XlsWorkbook &operator=(const XlsWorkbook &) = delete;

    // Where the encoded rows wait: in the folder of `target`, the file that will be written. Before the
    // first sheet; without it, the system's temporary folder.
    void setTemporaryPlace(const QString &target);

    // The sheet stays owned by the workbook; the reference is valid as long as the workbook. The sheet
    // before it takes no more cells (its widths and footer may still be set).
    XlsWorksheet &addSheet(const QString &name);
    int sheetCount() const { return int(m_sheets.size()); }

    // Writes the workbook, replacing a file of that name only by a complete one. On failure the file
    // is left as it was and `error` names it. No sheet may follow.
    bool save(const QString &path, QString *error);
    // Writes the workbook to an open device, e.g. an AtomicFile's, so that a caller can commit several
    // files together. On failure `error` says why, without a file name: the caller knows the file.
    // `progress` hears of the rows as they are copied into the device; when it returns false the writing
    // stops and fails, leaving a cut file for the caller to throw away. No sheet may follow.
    bool write(QIODevice &device, QString *error, const XlsRowProgress &progress = {});

private:
    friend class XlsWorksheet;
    // The index a cell keeps for `numberFormat` (0 for General); 0 when the workbook holds too many.
    quint8 formatIndex(const QString &numberFormat);
    void putAside(XlsWorksheet &sheet);

    XlsSharedStrings m_strings;
    QStringList m_numberFormats;
    std::vector<std::unique_ptr<XlsWorksheet>> m_sheets;
    XlsSpill m_spill;
    quint32 m_textCells = 0;
};
