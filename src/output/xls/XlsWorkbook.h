#pragma once

#include "output/xls/XlsRecords.h"
#include "output/xls/XlsStrings.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class XlsWorkbook;

// Rows of all sheets written so far; false stops the writing.
using XlsRowProgress = std::function<bool(qint64 rows)>;

// One worksheet of an Excel 97–2003 workbook: at most 65,536 rows and 256 columns.
class XlsWorksheet {
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;
    static constexpr int kMaxTextLength = 32767;

    using Cell = XlsCell;

    XlsWorksheet(const XlsWorksheet &) = delete;
    XlsWorksheet &operator=(const XlsWorksheet &) = delete;

    const QString &Name() const { return m_name; }

    // Setting a cell again replaces it. A number that Excel cannot hold (NaN, infinity) is written as
    // its text; an empty text leaves the cell empty, as Excel has no empty text constants (and FreeXL
    // refuses a workbook that holds one). A cell outside the sheet or a text over 32,767 characters
    // makes Save fail.
    void SetNumber(int row, int column, double value, bool bold = false);
    void SetText(int row, int column, const QString &text, bool bold = false);
    // Numbers (any arithmetic type) become number cells, a null value leaves the cell empty, anything
    // else is written as its text.
    void SetValue(int row, int column, const QVariant &value, bool bold = false);

    // Width in characters of the digit "0" of the workbook's font.
    void SetColumnWidth(int column, double characters);
    // Printed at the bottom of every page; "&P" is the page number, "&N" the page count.
    void SetFooter(const QString &footer) { m_footer = footer; }
    void SetPrintSetup(const XlsPrintSetup &print) { m_print = print; }

    // One past the last row that holds a cell.
    int RowCount() const { return int(m_rows.size()); }
    const std::vector<Cell> &Row(int row) const { return m_rows.at(size_t(row)); }
    const QString &Footer() const { return m_footer; }
    const std::optional<XlsPrintSetup> &PrintSetup() const { return m_print; }
    // Widths in 1/256 of a character; 0 where none was set.
    const QList<quint16> &ColumnWidths() const { return m_columnWidths; }
    // Empty, or why the sheet cannot be saved.
    const QString &Problem() const { return m_problem; }

private:
    friend class XlsWorkbook;
    XlsWorksheet(const QString &name, XlsSharedStrings *strings) : m_name(name), m_strings(strings) {}

    Cell *Place(int row, int column);
    void Remove(int row, int column);

    QString m_name;
    XlsSharedStrings *m_strings;
    std::vector<std::vector<Cell>> m_rows;
    QList<quint16> m_columnWidths;
    QString m_footer;
    std::optional<XlsPrintSetup> m_print;
    QString m_problem;
};

// An Excel 97–2003 (.xls, BIFF8) workbook held in memory until it is saved.
class XlsWorkbook {
public:
    XlsWorkbook() = default;
    XlsWorkbook(const XlsWorkbook &) = delete;
    XlsWorkbook &operator=(const XlsWorkbook &) = delete;

    // The sheet stays owned by the workbook; the reference is valid as long as the workbook.
    XlsWorksheet &AddSheet(const QString &name);
    int SheetCount() const { return int(m_sheets.size()); }
    const XlsWorksheet &Sheet(int index) const { return *m_sheets.at(size_t(index)); }
    XlsWorksheet &Sheet(int index) { return *m_sheets.at(size_t(index)); }

    // Writes the workbook, replacing a file of that name only by a complete one. On failure the file
    // is left as it was and `error` names it.
    bool Save(const QString &path, QString *error) const;
    // Writes the workbook to an open device, e.g. an AtomicFile's, so that a caller can commit several
    // files together. On failure `error` says why, without a file name: the caller knows the file.
    // `progress` hears of the rows as they are encoded; when it returns false the writing stops (and
    // fails) before anything reaches the device.
    bool Write(QIODevice &device, QString *error, const XlsRowProgress &progress = {}) const;

private:
    XlsSharedStrings m_strings;
    std::vector<std::unique_ptr<XlsWorksheet>> m_sheets;
};
