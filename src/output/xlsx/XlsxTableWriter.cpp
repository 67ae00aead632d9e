#include "output/xlsx/XlsxTableWriter.h"

#include "common/AtomicFile.h"
#include "common/ControlCharacters.h"
#include "common/StringHelpers.h"
#include "output/xls/XlsTable.h"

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
// Cell styles in styles.xml: plain and bold 宋体 12 in the General number format, then a plain and a bold
// one for each number format of the workbook. The plain one is the default, which a cell need not name:
// most of a sheet's bytes are its cells, and deflating them is most of the time.
constexpr std::string_view kPlainStyle = "0";
constexpr std::string_view kBoldStyle = "1";
constexpr int kFirstFormatStyle = 2;
// Short texts (the answers of a score table) are kept once in the shared strings and referred to by
// number: a reference is half the bytes of the text in its cell. Longer ones, and those past the
// table's limit (exam numbers, names: most are different), stay in their cells.
constexpr size_t kMaxSharedBytes = 7; // so that the length and the bytes make one 64-bit key
constexpr size_t kMaxSharedStrings = 1 << 16;
constexpr size_t kSharedSlots = 2 * kMaxSharedStrings;
// Number formats of a workbook's own are numbered from here.
constexpr int kFirstOwnFormat = 164;

constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string ColumnLetters(int column) {
    std::string letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

template <typename Number> void AppendNumber(std::string *out, Number value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out->append(text, size_t(result.ptr - text));
}

// The width Excel stores for a column of `characters` characters: the text and the 5-pixel cell margin
// in units of the 7-pixel digit of the default font, cut to 1/256.
double StoredColumnWidth(int characters) {
    return std::floor((characters * 7 + 5) / 7.0 * 256.0) / 256.0;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The length of the UTF-8 sequence at `at` that XML may hold, or 0.
size_t ValidSequence(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size())
        return 0;
    unsigned code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    const unsigned least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
        code == 0xFFFF)
        return 0;
    return length;
}

std::string XmlText(std::string_view utf8) {
    std::string text;
    AppendXmlText(&text, utf8);
    return text;
}

std::string XmlText(const QString &text) {
    return XmlText(text.toUtf8().toStdString());
}

// A string item's text element; readers drop the spaces at either end unless told to keep them.
void AppendStringItem(std::string *out, std::string_view utf8) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    *out += isSpace(utf8.front()) || isSpace(utf8.back()) ? "<t xml:space=\"preserve\">" : "<t>";
    AppendXmlText(out, utf8);
    *out += "</t>";
}

// A sheet's margins and page setup, in the order the schema wants them: Excel's own margins without one.
std::string PrintXml(const std::optional<XlsPrintSetup> &print) {
    if (!print)
        return "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
               "footer=\"0.3\"/>";
    const auto inches = [](double value) {
        char digits[32];
        return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    std::string xml = "<pageMargins left=\"" + inches(print->inches.left()) + "\" right=\"" +
                      inches(print->inches.right()) + "\" top=\"" + inches(print->inches.top()) +
                      "\" bottom=\"" + inches(print->inches.bottom()) + "\" header=\"0.3\" footer=\"0.3\"/>";
    xml += "<pageSetup";
    // Without a number of Excel's the printer's own paper is used.
    if (print->paper != 0)
        xml += " paperSize=\"" + std::to_string(print->paper) + "\"";
    xml += print->landscape ? " orientation=\"landscape\"/>" : " orientation=\"portrait\"/>";
    return xml;
}

// The part of a sheet after its rows: its margins and page setup (XML) and its printed footer (Excel's
// codes, as XML) when it has one.
std::string SheetTail(std::string_view print, std::string_view footer) {
    std::string tail = "</sheetData>";
    tail += print;
    if (!footer.empty()) {
        tail += "<headerFooter><oddFooter>";
        tail += footer;
        tail += "</oddFooter></headerFooter>";
    }
    return tail + "</worksheet>";
}

QByteArray SheetPartName(size_t index) {
    return "xl/worksheets/sheet" + QByteArray::number(qulonglong(index + 1)) + ".xml";
}

} // namespace

void AppendXmlText(std::string *out, std::string_view utf8) {
    size_t plain = 0; // start of bytes not yet copied
    // Puts `with` in place of the `length` bytes at `at`.
    const auto replace = [&](size_t at, size_t length, std::string_view with) {
        out->append(utf8.data() + plain, at - plain);
        out->append(with);
        plain = at + length;
    };
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            const size_t length = ValidSequence(utf8, i);
            if (length == 0)
                replace(i, 1, "\xEF\xBF\xBD");
            else if (length == 2 && IsStrayControl(char32_t(((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F))))
                replace(i, 2, {});
            i += std::max<size_t>(length, 1);
            continue;
        }
        switch (c) {
        case '&':
            replace(i, 1, "&amp;");
            break;
        case '<':
            replace(i, 1, "&lt;");
            break;
        case '>':
            replace(i, 1, "&gt;");
            break;
        case '_':
            if (i + 6 < utf8.size() && utf8[i + 1] == 'x' && IsHex(utf8[i + 2]) && IsHex(utf8[i + 3]) &&
                IsHex(utf8[i + 4]) && IsHex(utf8[i + 5]) && utf8[i + 6] == '_')
                replace(i, 1, "_x005F_");
            break;
        case '\r':
            // Readers would take a bare one for a line feed.
            replace(i, 1, "&#13;");
            break;
        default:
            if (IsStrayControl(c))
                replace(i, 1, {});
        }
        ++i;
    }
    out->append(utf8.data() + plain, utf8.size() - plain);
}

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

std::string XlsxTableWriter::sheetHead(const Sheet &sheet, size_t index) const {
    std::string head(kXmlDeclaration);
    head += "<worksheet xmlns=\"";
    head += kMainNamespace;
    head += "\" xmlns:r=\"";
    head += kRelationships;
    head += "\"><dimension ref=\"A1";
    if (sheet.rows > 1 || sheet.columns > 1) {
        head += ':';
        head += ColumnLetters(std::max(sheet.columns, 1) - 1);
        AppendNumber(&head, std::max<qint64>(sheet.rows, 1));
    }
    head += index == 0 ? "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                       : "\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>";
    head += "<sheetFormatPr defaultRowHeight=\"15\"/>";
    if (!sheet.widths.empty()) {
        head += "<cols>";
        for (size_t column = 0; column < sheet.widths.size(); ++column) {
            // A table's widths are its texts'; a laid-out sheet's are given in characters.
            const int characters =
                sheet.laidOut ? sheet.widths[column] : ColumnWidthFor(sheet.widths[column]);
            head += "<col min=\"";
            AppendNumber(&head, column + 1);
            head += "\" max=\"";
            AppendNumber(&head, column + 1);
            head += "\" width=\"";
            AppendNumber(&head, StoredColumnWidth(characters));
            head += "\" customWidth=\"1\"/>";
        }
        head += "</cols>";
    }
    head += "<sheetData>";
    return head;
}

// A laid-out sheet is small: its part is deflated and written whole, now.
void XlsxTableWriter::writeLaidOutSheet() {
    Sheet &sheet = m_sheets.back();
    if (sheet.rows > 0)
        m_xml += "</row>";
    m_deflater.reset();
    m_deflater.write(sheetHead(sheet, m_sheets.size() - 1), &m_packed);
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
bool XlsxTableWriter::writeTableSheet(const Sheet &sheet, size_t index, QString *reason) {
    Deflater headPiece, tailPiece;
    std::string packedHead, packedTail;
    headPiece.write(sheetHead(sheet, index), &packedHead);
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
    if (!m_spill.copyTo(*m_device, sheet.bodyStart, sheet.bodyEnd, reason))
        return false;
    m_zip->wroteDeflated(quint64(sheet.bodyEnd - sheet.bodyStart));
    m_zip->writeDeflated(packedTail);
    quint32 crc = quint32(crc32_combine(headPiece.crc(), sheet.bodyCrc, z_off_t(sheet.bodySize)));
    crc = quint32(crc32_combine(crc, tailPiece.crc(), z_off_t(tailPiece.size())));
    m_zip->endEntry(crc, size);
    return true;
}

std::string XlsxTableWriter::stylesPart() const {
    // The workbook's default font, as every cell's, is 宋体 12; font 1 is its bold.
    std::string styles(kXmlDeclaration);
    styles += "<styleSheet xmlns=\"" + std::string(kMainNamespace) + "\">";
    if (!m_numberFormats.isEmpty()) {
        styles += "<numFmts count=\"" + std::to_string(m_numberFormats.size()) + "\">";
        for (qsizetype i = 0; i < m_numberFormats.size(); ++i)
            styles += "<numFmt numFmtId=\"" + std::to_string(kFirstOwnFormat + i) + "\" formatCode=\"" +
                      XmlText(m_numberFormats.at(i)) + "\"/>";
        styles += "</numFmts>";
    }
    styles += "<fonts count=\"2\"><font><sz val=\"12\"/><name val=\"宋体\"/><family val=\"2\"/></font>"
              "<font><b/><sz val=\"12\"/><name val=\"宋体\"/><family val=\"2\"/></font></fonts>"
              "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
              "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
              "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
              "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
              "borderId=\"0\"/></cellStyleXfs>";
    styles += "<cellXfs count=\"" + std::to_string(kFirstFormatStyle + 2 * m_numberFormats.size()) + "\">";
    styles += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
              "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>";
    for (qsizetype i = 0; i < m_numberFormats.size(); ++i) {
        for (const char *font : {"0", "1"})
            styles += "<xf numFmtId=\"" + std::to_string(kFirstOwnFormat + i) + "\" fontId=\"" + font +
                      "\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\" applyFont=\"1\"/>";
    }
    styles += "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
              "</cellStyles></styleSheet>";
    return styles;
}

// A part made of a head, one item per sheet and a tail, deflated piece by piece: a workbook of many
// sheets (a report's pages) never holds its lists of them whole.
void XlsxTableWriter::writeListPart(const QByteArray &name, std::string_view head,
                                    const std::function<void(size_t sheet, std::string *)> &item,
                                    std::string_view tail) {
    Deflater deflater;
    std::string text(head), packed;
    m_zip->beginEntry(name, false);
    for (size_t i = 0; i <= m_sheets.size(); ++i) {
        if (i < m_sheets.size())
            item(i, &text);
        else
            text += tail;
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

bool XlsxTableWriter::end(const EncodeProgress &, QString *reason) {
    if (m_sheets.empty())
        startTable(QString(), {});
    closeTable();
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        if (!m_sheets[i].laidOut && !writeTableSheet(m_sheets[i], i, reason))
            return false;
    }
    const std::string relationships(kRelationships);

    std::string workbook(kXmlDeclaration);
    workbook += "<workbook xmlns=\"" + std::string(kMainNamespace) + "\" xmlns:r=\"" + relationships +
                "\"><bookViews><workbookView/></bookViews><sheets>";
    writeListPart(
        "xl/workbook.xml", workbook,
        [&](size_t i, std::string *out) {
            const std::string number = std::to_string(i + 1);
            *out += "<sheet name=\"" + XmlText(m_sheets[i].name) + "\" sheetId=\"" + number +
                    "\" r:id=\"rId" + number + "\"/>";
        },
        "</sheets><calcPr fullCalcOnLoad=\"1\"/></workbook>");

    std::string others = "<Relationship Id=\"rId" + std::to_string(m_sheets.size() + 1) + "\" Type=\"" +
                         relationships + "/styles\" Target=\"styles.xml\"/>";
    if (!m_shared.empty())
        others += "<Relationship Id=\"rId" + std::to_string(m_sheets.size() + 2) + "\" Type=\"" +
                  relationships + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    writeListPart(
        "xl/_rels/workbook.xml.rels",
        std::string(kXmlDeclaration) +
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">",
        [&](size_t i, std::string *out) {
            const std::string number = std::to_string(i + 1);
            *out += "<Relationship Id=\"rId" + number + "\" Type=\"" + relationships +
                    "/worksheet\" Target=\"worksheets/sheet" + number + ".xml\"/>";
        },
        others + "</Relationships>");

    m_zip->addEntry("xl/styles.xml", stylesPart());
    if (!m_shared.empty()) {
        std::string shared(kXmlDeclaration);
        shared += "<sst xmlns=\"" + std::string(kMainNamespace) + "\" uniqueCount=\"" +
                  std::to_string(m_shared.size()) + "\">";
        for (const std::string &text : m_shared) {
            shared += "<si>";
            AppendStringItem(&shared, text);
            shared += "</si>";
        }
        m_zip->addEntry("xl/sharedStrings.xml", shared + "</sst>");
    }
    m_zip->addEntry("_rels/.rels",
                    std::string(kXmlDeclaration) +
                        "<Relationships "
                        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" +
                        relationships + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");

    std::string types(kXmlDeclaration);
    types += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             "<Override PartName=\"/xl/styles.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    if (!m_shared.empty())
        types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    writeListPart(
        "[Content_Types].xml", types,
        [](size_t i, std::string *out) {
            *out +=
                "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i + 1) +
                ".xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        },
        "</Types>");
    return m_zip->finish(reason);
}
