#pragma once

#include "output/WorkbookWriter.h"
#include "output/xls/XlsRecords.h"
#include "output/xls/XlsSpill.h"
#include "output/xlsx/XlsxPackage.h"
#include "output/xlsx/ZipStream.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

inline constexpr qint64 kXlsxMaxRows = 1048576;
inline constexpr int kXlsxMaxColumns = 16384;

// Tables as an Excel 2007+ workbook (.xlsx), written by our own small writer as the rows come: each
// sheet's XML is deflated as it is produced into a temporary beside the target, and put into the file
// once the table is complete, behind a head that now knows the column widths and the extent. Memory
// stays the same however long the table. Short texts (up to 7 bytes) go to the shared strings while
// they are fewer than 65,536, every other text is stored in its cell.
// Every table has one sheet. The look follows the .xls workbooks: 宋体 12 pt, captions in bold, the
// General number format, columns as wide as their captions and texts, "Page &P of &N" in the footer.
// A number Excel cannot hold (infinity) is written as its text, an empty text leaves its cell empty.
//
// Sheets laid out cell by cell (a report's pages) go into the same kind of file, each with its own column
// widths and printed footer, its numbers in the formats asked for. Such a sheet is small: it goes into
// the file whole as soon as it ends, so a workbook of thousands of them holds only their names.
class XlsxTableWriter : public WorkbookWriter {
public:
    XlsxTableWriter() = default;
    ~XlsxTableWriter() override;

    bool begin(AtomicFile &file, QString *error) override;
    // The same into any open device; a table's rows wait in the folder of `target`.
    void start(QIODevice &device, const QString &target);
    void startTable(const QString &sheet, const QStringList &captions) override;
    void appendRow(const TableCell *cells, int count) override;
    bool end(const EncodeProgress &progress, QString *error) override;
    bool streams() const override { return true; }

    // The next sheet, laid out by the caller and ended by the next sheet or table or by end(): its name,
    // its columns' widths in characters, and its printed footer's left, centre and right parts (Excel's
    // codes, "&" doubled), empty ones left out, and the paper, orientation and margins it prints on.
    // Its cells follow row by row from the top, each row's from the left, one per cell.
    void startSheet(const QString &name, const QList<int> &widths, const QStringList &footerParts,
                    const XlsPrintSetup &print);
    void sheetText(int row, int column, const QString &text, bool bold);
    // `numberFormat` is Excel's code ("0.00", "0.0%"); empty for General.
    void sheetNumber(int row, int column, double value, const QString &numberFormat, bool bold);

private:
    struct Sheet {
        QString name;
        // A table's: the display widths of its longest texts; a laid-out sheet's: the widths in characters.
        std::vector<int> widths = {};
        int columns = 0; // the widest row's cells
        qint64 rows = 0; // rows so far (a laid-out sheet's: its last row's number)
        bool laidOut = false;
        bool closed = false;
        qint64 bodyStart = 0; // a table's rows, deflated, in the spill
        qint64 bodyEnd = 0;
        quint32 bodyCrc = 0;
        quint64 bodySize = 0;
    };

    void beginRow(qint64 number);
    void sheetRow(int row);
    // The text as written, without control characters; empty when nothing was written.
    std::string_view textCell(int column, std::string_view utf8, std::string_view style);
    void measure(int column, std::string_view utf8);
    void numberCell(int column, std::string_view number, std::string_view style);
    void cellStart(int column, std::string_view style);
    std::string formatStyle(const QString &numberFormat, bool bold);
    // The index of a short text among the shared strings, added when new; none for a long one, or when
    // the table is full.
    std::optional<quint32> sharedString(std::string_view utf8);
    const std::string &columnName(int column);
    void deflateRows(bool last);
    void closeTable();
    void writeLaidOutSheet();
    bool writeTableSheet(const Sheet &sheet, size_t index, QString *error);
    void writeListPart(const XlsxListPart &part);

    QIODevice *m_device = nullptr;
    std::unique_ptr<ZipStream> m_zip;
    XlsSpill m_spill;
    Deflater m_deflater;
    std::vector<Sheet> m_sheets;
    std::vector<std::string> m_columnNames;
    QStringList m_numberFormats;
    std::vector<std::string> m_shared;                      // the shared strings, by index
    std::vector<std::pair<quint64, quint32>> m_sharedSlots; // their indexes by length and bytes
    std::string m_footer;                                   // the laid-out sheet's, as XML
    std::string m_print;                                    // its margins and page setup, as XML
    std::string m_row;                                      // the current row's number, as text
    int m_nextColumn = 0;                                   // the column right after the last cell written
    std::string m_xml;                                      // rows not yet deflated
    std::string m_packed;                                   // deflated, on its way to the spill or the file
    std::string m_kept;                                     // a text without its control characters
};
