#include "output/CsvTableWriter.h"

#include "common/AtomicFile.h"
#include "common/ControlCharacters.h"
#include "common/CsvText.h"

#include <QIODevice>

#include <charconv>

namespace {

constexpr qint64 kBlockBytes = 1 << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A spreadsheet takes a field that begins with one of these as a formula (a tab or a carriage return may
// hide one behind it); a leading apostrophe keeps it a text.
constexpr std::string_view kFormulaStarts = "=+-@\t\r";

void AppendCsvText(QByteArray *line, std::string_view utf8) {
    std::string kept;
    const std::string_view text = WithoutStrayControlsUtf8(utf8, &kept);
    if (text.empty() || kFormulaStarts.find(text.front()) == std::string_view::npos) {
        AppendCsvField(line, text);
        return;
    }
    AppendCsvField(line, "'" + std::string(text));
}

} // namespace

void AppendCsvCell(QByteArray *line, const TableCell &cell) {
    char number[32];
    switch (cell.kind) {
    case TableCell::Kind::Null:
        return;
    case TableCell::Kind::Integer: {
        const auto result = std::to_chars(number, number + sizeof number, cell.integer);
        line->append(number, qsizetype(result.ptr - number));
        return;
    }
    case TableCell::Kind::Real: {
        const auto result = std::to_chars(number, number + sizeof number, cell.real);
        line->append(number, qsizetype(result.ptr - number));
        return;
    }
    case TableCell::Kind::Text:
        AppendCsvText(line, cell.text);
        return;
    }
}

bool CsvTableWriter::begin(AtomicFile &file, QString *) {
    m_device = file.device();
    m_buffer.reserve(kBlockBytes + 4096);
    m_buffer.append(kByteOrderMark.data(), qsizetype(kByteOrderMark.size()));
    return true;
}

void CsvTableWriter::startTable(const QString &, const QStringList &captions) {
    for (qsizetype i = 0; i < captions.size(); ++i) {
        if (i > 0)
            m_buffer.append(',');
        AppendCsvText(&m_buffer, captions.at(i).toUtf8().toStdString());
    }
    m_buffer.append(kCsvLineEnd.data(), qsizetype(kCsvLineEnd.size()));
}

void CsvTableWriter::appendRow(const TableCell *cells, int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            m_buffer.append(',');
        AppendCsvCell(&m_buffer, cells[i]);
    }
    m_buffer.append(kCsvLineEnd.data(), qsizetype(kCsvLineEnd.size()));
    flush(kBlockBytes);
}

void CsvTableWriter::flush(qint64 atLeast) {
    if (m_buffer.size() < atLeast)
        return;
    // The device remembers a failed write and fails every later one, so the file is never taken as
    // complete; there is no need to stop the rows here.
    m_failed = m_failed || m_device->write(m_buffer) != m_buffer.size();
    m_buffer.resize(0); // keeps the block
}

bool CsvTableWriter::end(const EncodeProgress &, QString *error) {
    flush(0);
    if (m_failed)
        *error = m_device->errorString();
    return !m_failed;
}
