#include "output/xlsx/XlsxTableWriter.h"

#include "common/AtomicFile.h"
#include "common/StringHelpers.h"
#include "output/xls/XlsTable.h"
#include "output/xlsx/XlsxBook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// A little below the 4 GiB that a ZIP entry holds without ZIP64, at about 40 bytes of XML per cell.
constexpr qint64 kZip64Cells = 80'000'000;

constexpr size_t kRowFileBuffer = 1 << 20;

} // namespace

QString XlsxWriterVersion() {
    return QString::fromLatin1(lxw_version());
}

XlsxTableWriter::XlsxTableWriter(qint64 cells) : m_cells(cells) {}

XlsxTableWriter::~XlsxTableWriter() {
    // A workbook not ended (a cancel, a failure) is freed without writing the file; its temporary files
    // go with it.
    if (m_book)
        lxw_workbook_free(m_book);
}

bool XlsxTableWriter::begin(AtomicFile &file, QString *reason) {
    m_book = NewXlsxBook(file, true, m_cells > kZip64Cells, reason);
    if (!m_book)
        return false;
    m_plain = AddXlsxFont(m_book, false);
    m_bold = AddXlsxFont(m_book, true);
    return true;
}

void XlsxTableWriter::note(int result) {
    if (result != LXW_NO_ERROR && m_firstError == LXW_NO_ERROR)
        m_firstError = result;
}

void XlsxTableWriter::writeText(int column, std::string_view utf8, lxw_format *format) {
    if (utf8.empty())
        return;
    m_text.assign(utf8);
    note(worksheet_write_string(m_sheets.back().sheet, m_row, lxw_col_t(column), m_text.c_str(), format));
    std::vector<int> &widths = m_sheets.back().widths;
    if (widths.size() <= size_t(column))
        widths.resize(size_t(column) + 1, 0);
    widths[size_t(column)] = std::max(widths[size_t(column)], DisplayWidthUtf8(utf8));
}

void XlsxTableWriter::startTable(const QString &sheet, const QStringList &captions) {
    const QByteArray name = (sheet.isEmpty() ? QStringLiteral("Sheet 1") : sheet).toUtf8();
    lxw_worksheet *worksheet = workbook_add_worksheet(m_book, name.constData());
    if (!worksheet) {
        note(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return;
    }
    worksheet_set_footer(worksheet, "&CPage &P of &N");
    // Every cell goes through the row file: stdio's 4 KiB buffer would make a system call of every few
    // rows.
    auto buffer = std::make_unique<char[]>(kRowFileBuffer);
    if (worksheet->optimize_tmpfile)
        std::setvbuf(worksheet->optimize_tmpfile, buffer.get(), _IOFBF, kRowFileBuffer);
    m_sheets.push_back({worksheet, {}, std::move(buffer)});
    m_row = 0;
    for (int column = 0; column < captions.size(); ++column)
        writeText(column, captions.at(column).toUtf8().toStdString(), m_bold);
    m_row = 1;
}

void XlsxTableWriter::appendRow(const TableCell *cells, int count) {
    if (m_sheets.empty() || !m_sheets.back().sheet)
        return;
    lxw_worksheet *sheet = m_sheets.back().sheet;
    for (int column = 0; column < count; ++column) {
        const TableCell &cell = cells[column];
        switch (cell.kind) {
        case TableCell::Kind::Null:
            break;
        case TableCell::Kind::Integer:
            note(worksheet_write_number(sheet, m_row, lxw_col_t(column), double(cell.integer), m_plain));
            break;
        case TableCell::Kind::Real:
            if (std::isfinite(cell.real)) {
                note(worksheet_write_number(sheet, m_row, lxw_col_t(column), cell.real, m_plain));
            } else {
                char text[32];
                const auto result = std::to_chars(text, text + sizeof text, cell.real);
                writeText(column, std::string_view(text, size_t(result.ptr - text)), m_plain);
            }
            break;
        case TableCell::Kind::Text:
            writeText(column, cell.text, m_plain);
            break;
        }
    }
    ++m_row;
}

bool XlsxTableWriter::end(const EncodeProgress &, QString *reason) {
    for (const Sheet &sheet : m_sheets) {
        for (size_t column = 0; column < sheet.widths.size(); ++column)
            note(worksheet_set_column(sheet.sheet, lxw_col_t(column), lxw_col_t(column),
                                      ColumnWidthFor(sheet.widths[column]), m_plain));
    }
    if (m_firstError != LXW_NO_ERROR) {
        *reason = QString::fromUtf8(lxw_strerror(lxw_error(m_firstError)));
        return false;
    }
    // The rows wait in temporary files whose writes libxlsxwriter does not check; a full disk there
    // would give a workbook cut short that looks complete.
    errno = 0;
    for (const Sheet &sheet : m_sheets) {
        FILE *rows = sheet.sheet->optimize_tmpfile;
        if (!rows || std::fflush(rows) != 0 || std::ferror(rows)) {
            *reason = qt_error_string(errno != 0 ? errno : EIO);
            return false;
        }
    }
    lxw_workbook *const book = m_book;
    m_book = nullptr; // closing frees it, whatever the result
    return CloseXlsxBook(book, reason);
}
