#include "output/xlsx/XlsxTableWriter.h"

#include "common/AtomicFile.h"
#include "common/ControlCharacters.h"
#include "common/StringHelpers.h"
#include "output/xlsx/XlsxPackage.h"
#include "output/xlsx/XlsxSheetXml.h"
#include "output/xlsx/XlsxText.h"

#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr size_t kDeflateBlock = 256 * 1024;
// The styles of XlsxStylesPart: plain and bold in the General number format. The plain one is the
// default, which a cell need not name: most of a sheet's bytes are its cells, and deflating them is most
// of the time.
constexpr std::string_view kPlainStyle = "0";
constexpr std::string_view kBoldStyle = "1";
// Short texts (the answers of a score table) are kept once in the shared strings and referred to by
// number: a reference is half the bytes of the text in its cell. Longer ones, and those past the
// table's limit (exam numbers, names: most are different), stay in their cells.
constexpr size_t kMaxSharedBytes = 7; // so that the length and the bytes make one 64-bit key
constexpr size_t kMaxSharedStrings = 1 << 16;
constexpr size_t kSharedSlots = 2 * kMaxSharedStrings;

} // namespace

XlsxTableWriter::~XlsxTableWriter() = default;

bool XlsxTableWriter::begin(AtomicFile &file, QString *) {
    start(*file.device(), file.target());
    return true;
}

void XlsxTableWriter::start(QIODevice &device, const QString &target) {
    m_device = &device;
    m_zip = std::make_unique<ZipStream>(device);
    const QFileInfo info(target);
    m_spill.setPlace(info.absolutePath(), info.fileName());
    m_spill.setLimit(std::numeric_limits<quint64>::max());
}

const std::string &XlsxTableWriter::columnName(int column) {
    while (m_columnNames.size() <= size_t(column))
        m_columnNames.push_back(ColumnLetters(int(m_columnNames.size())));
    return m_columnNames[size_t(column)];
}

void XlsxTableWriter::beginRow(qint64 number) {
    m_row.clear();
    AppendNumber(&m_row, number);
    m_xml += "<row r=\"";
    m_xml += m_row;
    m_xml += "\">";
    m_nextColumn = 0;
}

// A cell right after the one before it (or first in its row) needs no reference: readers count it.
void XlsxTableWriter::cellStart(int column, std::string_view style) {
    m_xml += "<c";
    if (column != m_nextColumn) {
        m_xml += " r=\"";
        m_xml += columnName(column);
        m_xml += m_row;
        m_xml += '"';
    }
    if (style != kPlainStyle) {
        m_xml += " s=\"";
        m_xml += style;
        m_xml += '"';
    }
    m_nextColumn = column + 1;
    Sheet &sheet = m_sheets.back();
    sheet.columns = std::max(sheet.columns, column + 1);
}

std::string_view XlsxTableWriter::textCell(int column, std::string_view text, std::string_view style) {
    // A text of control characters alone leaves its cell empty.
    const std::string_view utf8 = WithoutStrayControlsUtf8(text, &m_kept);
    if (utf8.empty())
        return utf8;
    cellStart(column, style);
    if (const std::optional<quint32> shared = sharedString(utf8)) {
        m_xml += " t=\"s\"><v>";
        AppendNumber(&m_xml, *shared);
        m_xml += "</v></c>";
        return utf8;
    }
    m_xml += " t=\"inlineStr\"><is>";
    AppendStringItem(&m_xml, utf8);
    m_xml += "</is></c>";
    return utf8;
}

std::optional<quint32> XlsxTableWriter::sharedString(std::string_view utf8) {
    if (utf8.size() > kMaxSharedBytes)
        return std::nullopt;
    // Never 0, which marks an empty slot: the length leads.
    quint64 key = utf8.size();
    for (const char c : utf8)
        key = (key << 8) | static_cast<unsigned char>(c);
    if (m_sharedSlots.empty())
        m_sharedSlots.assign(kSharedSlots, {0, 0});
    // Open addressing in a table twice the most strings, by a multiplicative hash.
    constexpr int kSlotBits = std::countr_zero(kSharedSlots);
    for (size_t slot = size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));;
         slot = (slot + 1) & (kSharedSlots - 1)) {
        std::pair<quint64, quint32> &entry = m_sharedSlots[slot];
        if (entry.first == key)
            return entry.second;
        if (entry.first != 0)
            continue;
        if (m_shared.size() == kMaxSharedStrings)
            return std::nullopt;
        m_shared.emplace_back(utf8);
        entry = {key, quint32(m_shared.size() - 1)};
        return entry.second;
    }
}

void XlsxTableWriter::measure(int column, std::string_view utf8) {
    std::vector<int> &widths = m_sheets.back().widths;
    if (widths.size() <= size_t(column))
        widths.resize(size_t(column) + 1, 0);
    // A text is never wider than its bytes, so most need no measuring.
    int &width = widths[size_t(column)];
    if (utf8.size() > size_t(width))
        width = std::max(width, DisplayWidthUtf8(utf8));
}

void XlsxTableWriter::numberCell(int column, std::string_view number, std::string_view style) {
    cellStart(column, style);
    m_xml += "><v>";
    m_xml += number;
    m_xml += "</v></c>";
}

void XlsxTableWriter::deflateRows(bool last) {
    m_deflater.write(m_xml, &m_packed);
    m_xml.clear();
    if (last)
        m_deflater.finish(false, &m_packed);
    m_spill.append(m_packed);
    m_packed.clear();
}

void XlsxTableWriter::closeTable() {
    if (m_sheets.empty() || m_sheets.back().closed)
        return;
    Sheet &sheet = m_sheets.back();
    sheet.closed = true;
    if (sheet.laidOut) {
        writeLaidOutSheet();
        return;
    }
    deflateRows(true);
    sheet.bodyEnd = m_spill.size();
    sheet.bodyCrc = m_deflater.crc();
    sheet.bodySize = m_deflater.size();
}

void XlsxTableWriter::startTable(const QString &sheet, const QStringList &captions) {
    closeTable();
    m_deflater.reset();
    m_sheets.push_back({sheet.isEmpty() ? QStringLiteral("Sheet 1") : sheet});
    m_sheets.back().bodyStart = m_spill.size();
    if (captions.isEmpty())
        return;
    beginRow(++m_sheets.back().rows);
    for (int column = 0; column < captions.size(); ++column)
        measure(column, textCell(column, captions.at(column).toUtf8().toStdString(), kBoldStyle));
    m_xml += "</row>";
}

void XlsxTableWriter::appendRow(const TableCell *cells, int count) {
    if (m_sheets.empty() || m_sheets.back().closed || m_sheets.back().laidOut)
        return;
    beginRow(++m_sheets.back().rows);
    char number[32];
    for (int column = 0; column < count; ++column) {
        const TableCell &cell = cells[column];
        switch (cell.kind) {
        case TableCell::Kind::Null:
            break;
        case TableCell::Kind::Integer: {
            const auto result = std::to_chars(number, number + sizeof number, cell.integer);
            numberCell(column, std::string_view(number, size_t(result.ptr - number)), kPlainStyle);
            break;
        }
        case TableCell::Kind::Real: {
            const auto result = std::to_chars(number, number + sizeof number, cell.real);
            const std::string_view text(number, size_t(result.ptr - number));
            if (std::isfinite(cell.real))
                numberCell(column, text, kPlainStyle);
            else
                measure(column, textCell(column, text, kPlainStyle));
            break;
        }
        case TableCell::Kind::Text:
            measure(column, textCell(column, cell.text, kPlainStyle));
            break;
        }
    }
    m_xml += "</row>";
    if (m_xml.size() >= kDeflateBlock)
        deflateRows(false);
}

void XlsxTableWriter::startSheet(const QString &name, const QList<int> &widths,
                                 const QStringList &footerParts, const XlsPrintSetup &print) {
    closeTable();
    Sheet sheet{name};
    sheet.laidOut = true;
    sheet.widths.assign(widths.begin(), widths.end());
    m_sheets.push_back(std::move(sheet));
    m_print = PrintXml(print);
    m_footer.clear();
    // Empty parts are left out: readers (openpyxl) take a code at the very end for part of the text before.
    const char *const codes[] = {"&L", "&C", "&R"};
    for (qsizetype i = 0; i < std::min(footerParts.size(), qsizetype(3)); ++i) {
        if (!footerParts.at(i).isEmpty())
            AppendXmlText(&m_footer, (QLatin1String(codes[i]) + footerParts.at(i)).toUtf8().toStdString());
    }
}

void XlsxTableWriter::sheetRow(int row) {
    Sheet &sheet = m_sheets.back();
    if (row + 1 == sheet.rows)
        return;
    if (sheet.rows > 0)
        m_xml += "</row>";
    sheet.rows = row + 1;
    beginRow(sheet.rows);
}

void XlsxTableWriter::sheetText(int row, int column, const QString &text, bool bold) {
    if (m_sheets.empty() || !m_sheets.back().laidOut)
        return;
    sheetRow(row);
    textCell(column, text.toUtf8().toStdString(), bold ? kBoldStyle : kPlainStyle);
}

void XlsxTableWriter::sheetNumber(int row, int column, double value, const QString &numberFormat, bool bold) {
    if (m_sheets.empty() || !m_sheets.back().laidOut)
        return;
    sheetRow(row);
    char number[32];
    const auto result = std::to_chars(number, number + sizeof number, value);
    const std::string_view text(number, size_t(result.ptr - number));
    if (!std::isfinite(value)) {
        textCell(column, text, bold ? kBoldStyle : kPlainStyle);
        return;
    }
    numberCell(column, text, formatStyle(numberFormat, bold));
}

std::string XlsxTableWriter::formatStyle(const QString &numberFormat, bool bold) {
    if (numberFormat.isEmpty())
        return std::string(bold ? kBoldStyle : kPlainStyle);
    qsizetype index = m_numberFormats.indexOf(numberFormat);
    if (index < 0) {
        m_numberFormats.append(numberFormat);
        index = m_numberFormats.size() - 1;
    }
    return std::to_string(kFirstFormatStyle + 2 * index + (bold ? 1 : 0));
}

// A laid-out sheet is small: its part is deflated and written whole, now.
void XlsxTableWriter::writeLaidOutSheet() {
    Sheet &sheet = m_sheets.back();
    if (sheet.rows > 0)
        m_xml += "</row>";
    m_deflater.reset();
    m_deflater.write(SheetHead(sheet.rows, sheet.columns, sheet.widths, sheet.laidOut, m_sheets.size() - 1),
                     &m_packed);
    m_deflater.write(m_xml, &m_packed);
    m_deflater.write(SheetTail(m_print, m_footer), &m_packed);
    m_deflater.finish(true, &m_packed);
    m_xml.clear();
    m_zip->beginEntry(SheetPartName(m_sheets.size() - 1), false);
    m_zip->writeDeflated(m_packed);
    m_zip->endEntry(m_deflater.crc(), m_deflater.size());
    m_packed.clear();
    std::vector<int>().swap(sheet.widths);
}

// A table's part: a head with the extent and the widths, known only now, deflated on its own; the rows as
// they were deflated into the spill; the tail that ends the stream.
bool XlsxTableWriter::writeTableSheet(const Sheet &sheet, size_t index, QString *error) {
    Deflater headPiece, tailPiece;
    std::string packedHead, packedTail;
    headPiece.write(SheetHead(sheet.rows, sheet.columns, sheet.widths, sheet.laidOut, index), &packedHead);
    headPiece.finish(false, &packedHead);
    tailPiece.write(SheetTail(PrintXml(std::nullopt), "&amp;CPage &amp;P of &amp;N"), &packedTail);
    tailPiece.finish(true, &packedTail);
    const quint64 size = headPiece.size() + sheet.bodySize + tailPiece.size();
    const quint64 packedSize =
        packedHead.size() + quint64(sheet.bodyEnd - sheet.bodyStart) + packedTail.size();
    // Every size is known now, so ZIP64 only where a sheet needs it: some readers take it amiss on small
    // parts.
    const bool large = size >= 0xFFFFFFFFull || packedSize >= 0xFFFFFFFFull;
    m_zip->beginEntry(SheetPartName(index), large);
    m_zip->writeDeflated(packedHead);
    if (!m_spill.copyTo(*m_device, sheet.bodyStart, sheet.bodyEnd, error))
        return false;
    m_zip->wroteDeflated(quint64(sheet.bodyEnd - sheet.bodyStart));
    m_zip->writeDeflated(packedTail);
    quint32 crc = quint32(crc32_combine(headPiece.crc(), sheet.bodyCrc, z_off_t(sheet.bodySize)));
    crc = quint32(crc32_combine(crc, tailPiece.crc(), z_off_t(tailPiece.size())));
    m_zip->endEntry(crc, size);
    return true;
}

// A part made of a head, one item per sheet and a tail, deflated piece by piece: a workbook of many
// sheets (a report's pages) never holds its lists of them whole.
void XlsxTableWriter::writeListPart(const XlsxListPart &part) {
    Deflater deflater;
    std::string text(part.head), packed;
    m_zip->beginEntry(part.name, false);
    for (size_t i = 0; i <= m_sheets.size(); ++i) {
        if (i < m_sheets.size())
            part.item(i, &text);
        else
            text += part.tail;
        if (text.size() < kDeflateBlock && i < m_sheets.size())
            continue;
        deflater.write(text, &packed);
        text.clear();
        if (i == m_sheets.size())
            deflater.finish(true, &packed);
        m_zip->writeDeflated(packed);
        packed.clear();
    }
    m_zip->endEntry(deflater.crc(), deflater.size());
}

bool XlsxTableWriter::end(const EncodeProgress &, QString *error) {
    if (m_sheets.empty())
        startTable(QString(), {});
    closeTable();
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        if (!m_sheets[i].laidOut && !writeTableSheet(m_sheets[i], i, error))
            return false;
    }
    writeListPart(WorkbookPart([&](size_t i) -> const QString & { return m_sheets[i].name; }));
    writeListPart(WorkbookRelationshipsPart(m_sheets.size(), !m_shared.empty()));
    m_zip->addEntry("xl/styles.xml", StylesPart(m_numberFormats));
    if (!m_shared.empty())
        m_zip->addEntry("xl/sharedStrings.xml", SharedStringsPart(m_shared));
    m_zip->addEntry("_rels/.rels", PackageRelationshipsPart());
    writeListPart(ContentTypesPart(!m_shared.empty()));
    return m_zip->finish(error);
}
