#pragma once

#include "output/WorkbookWriter.h"

#include <QList>

#include <memory>
#include <string>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

inline constexpr qint64 kXlsxMaxRows = 1048576;
inline constexpr int kXlsxMaxColumns = 16384;

// The version of the libxlsxwriter the program runs with.
QString XlsxWriterVersion();

// Tables as an Excel 2007+ workbook (.xlsx) through libxlsxwriter in its constant-memory mode: each row
// goes to a temporary file as soon as the next one starts, so a table of any length takes the same
// memory; the rows must come in order, and texts are stored in their cells (no shared string table).
// Every table has one sheet. The look follows the .xls workbooks: 宋体 12 pt, captions in bold, the
// General number format, columns as wide as their captions and texts, "Page &P of &N" in the footer.
// A number Excel cannot hold (infinity) is written as its text, an empty text leaves its cell empty.
class XlsxTableWriter : public WorkbookWriter {
public:
    // `cells` above what the classic ZIP format holds switches to ZIP64.
    explicit XlsxTableWriter(qint64 cells);
    ~XlsxTableWriter() override;

    // libxlsxwriter writes the file itself, by name: into the temporary of `file`, whose descriptor
    // stays open so that AtomicFile syncs and renames what was written.
    bool begin(AtomicFile &file, QString *reason) override;
    void startTable(const QString &sheet, const QStringList &captions) override;
    void appendRow(const TableCell *cells, int count) override;
    bool end(const EncodeProgress &progress, QString *reason) override;
    bool streams() const override { return true; }

private:
    struct Sheet {
        lxw_worksheet *sheet = nullptr;
        std::vector<int> widths; // display widths of the longest texts
        // The stdio buffer of the sheet's row file; it lives until the workbook is closed or freed.
        std::unique_ptr<char[]> buffer;
    };

    void writeText(int column, std::string_view utf8, lxw_format *format);
    void note(int result);

    qint64 m_cells = 0;
    lxw_workbook *m_book = nullptr;
    lxw_format *m_plain = nullptr;
    lxw_format *m_bold = nullptr;
    std::vector<Sheet> m_sheets;
    quint32 m_row = 0;
    std::string m_text; // libxlsxwriter wants texts ended by a zero byte
    int m_firstError = 0;
};
