#pragma once

#include "output/WorkbookWriter.h"
#include "output/xls/XlsSpill.h"
#include "output/xlsx/ZipStream.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr qint64 kXlsxMaxRows = 1048576;
inline constexpr int kXlsxMaxColumns = 16384;

// The version of the libxlsxwriter the program runs with (it still writes the reports' .xlsx).
QString XlsxWriterVersion();

// Appends `utf8` as XML character data. Characters XML 1.0 cannot hold are kept the way Excel keeps
// them: a control character becomes "_xHHHH_" (Excel shows the character again), and a text that
// already reads like such an escape has its "_" escaped as "_x005F_". Bytes that are not UTF-8, and
// U+FFFE/U+FFFF, become U+FFFD.
void AppendXmlText(std::string *out, std::string_view utf8);

// Tables as an Excel 2007+ workbook (.xlsx), written by our own small writer as the rows come: each
// sheet's XML is deflated as it is produced into a temporary beside the target, and put into the file
// once the table is complete, behind a head that now knows the column widths and the extent. Memory
// stays the same however long the table. Texts are stored in their cells (no shared string table).
// Every table has one sheet. The look follows the .xls workbooks: 宋体 12 pt, captions in bold, the
// General number format, columns as wide as their captions and texts, "Page &P of &N" in the footer.
// A number Excel cannot hold (infinity) is written as its text, an empty text leaves its cell empty.
class XlsxTableWriter : public WorkbookWriter {
public:
    XlsxTableWriter() = default;
    ~XlsxTableWriter() override;

    bool begin(AtomicFile &file, QString *reason) override;
    void startTable(const QString &sheet, const QStringList &captions) override;
    void appendRow(const TableCell *cells, int count) override;
    bool end(const EncodeProgress &progress, QString *reason) override;
    bool streams() const override { return true; }

private:
    struct Sheet {
        QString name;
        std::vector<int> widths; // display widths of the longest texts
        int columns = 0;         // the widest row's cells
        qint64 rows = 0;
        qint64 bodyStart = 0; // the deflated rows in the spill
        qint64 bodyEnd = 0;
        quint32 bodyCrc = 0;
        quint64 bodySize = 0;
        bool closed = false;
    };

    void beginRow();
    void textCell(int column, std::string_view utf8, char style);
    void numberCell(int column, std::string_view number);
    void cellStart(int column, char style);
    const std::string &columnName(int column);
    void deflateRows(bool last);
    void closeTable();
    bool writeSheet(const Sheet &sheet, size_t index, QString *reason);

    QIODevice *m_device = nullptr;
    std::unique_ptr<ZipStream> m_zip;
    XlsSpill m_spill;
    Deflater m_deflater;
    std::vector<Sheet> m_sheets;
    std::vector<std::string> m_columnNames;
    std::string m_row;    // the current row's number, as text
    std::string m_xml;    // rows not yet deflated
    std::string m_packed; // deflated, on its way to the spill
};
