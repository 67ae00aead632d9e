#include "output/xls/XlsWorkbook.h"

#include "common/AtomicFile.h"
#include "output/xls/CompoundFile.h"

#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// BIFF8 record types, in the order they appear in the stream.
constexpr quint16 kBof = 0x0809;         // starts the workbook globals and every sheet
constexpr quint16 kCodePage = 0x0042;    // text encoding of the file: 1200, UTF-16
constexpr quint16 kWindow1 = 0x003D;     // position and state of the workbook window
constexpr quint16 kFont = 0x0031;        // one font; XF records refer to it
constexpr quint16 kXf = 0x00E0;          // cell format: font, number format, alignment
constexpr quint16 kStyle = 0x0293;       // names the built-in "Normal" cell style
constexpr quint16 kBoundSheet = 0x0085;  // a sheet's name and the stream offset of its BOF
constexpr quint16 kSst = 0x00FC;         // shared string table
constexpr quint16 kContinue = 0x003C;    // the rest of a record longer than the record limit
constexpr quint16 kExtSst = 0x00FF;      // index into the shared string table, for Excel's lookups
constexpr quint16 kEof = 0x000A;         // ends the globals and every sheet
constexpr quint16 kFooter = 0x0015;      // page footer text
constexpr quint16 kDefColWidth = 0x0055; // width of columns without COLINFO
constexpr quint16 kColInfo = 0x007D;     // width of a range of columns
constexpr quint16 kDimensions = 0x0200;  // the range of used rows and columns
constexpr quint16 kRow = 0x0208;         // one row's column range and height
constexpr quint16 kLabelSst = 0x00FD;    // a text cell, by shared string index
constexpr quint16 kNumber = 0x0203;      // a number cell, as an IEEE double
constexpr quint16 kRk = 0x027E;          // a number cell in the compact 30-bit RK form
constexpr quint16 kMulRk = 0x00BD;       // a run of RK cells side by side in one row
constexpr quint16 kWindow2 = 0x023E;     // a sheet's window: grid lines, selection

// Longest record body; a longer shared string table goes on in CONTINUE records.
constexpr int kMaxRecordBody = 8224;

constexpr quint16 kBiff8 = 0x0600;
constexpr quint16 kGlobalsType = 0x0005;
constexpr quint16 kWorksheetType = 0x0010;
constexpr quint16 kUtf16CodePage = 1200;

// Font 4 does not exist in BIFF: four plain fonts fill 0–3, so the bold one is number 5.
constexpr int kPlainFonts = 4;
constexpr quint16 kPlainFont = 0;
constexpr quint16 kBoldFont = 5;
constexpr quint16 kFontHeight = 240; // 12 pt in twips, Excel's default for Chinese
constexpr quint16 kNormalWeight = 400;
constexpr quint16 kBoldWeight = 700;
constexpr quint16 kFontBoldFlag = 0x0001;
constexpr quint8 kGb2312CharSet = 0x86;
constexpr quint16 kAutomaticColour = 0x7FFF;

// Excel expects 15 style XFs before the cell XFs; 15 is the default cell format.
constexpr int kStyleXfs = 15;
constexpr quint16 kPlainXf = 15;
constexpr quint16 kBoldXf = 16;
// XF flags: which attributes a cell XF sets itself rather than taking from its style.
constexpr quint8 kXfOwnFont = 0x08;
constexpr quint8 kXfStyleAttributes = 0xF4;

constexpr quint16 kDefaultColumnWidth = 8; // characters
constexpr int kRowsPerBlock = 32;          // Excel groups ROW records and their cells by 32 rows
constexpr quint16 kRowHeight = 285;        // twips; fits the 12 pt font
constexpr quint16 kRowFlags = 0x0100;      // a reserved bit that is always set

// WINDOW2 flags: grid lines, row and column headings, zeros shown, default heading colour, outline
// symbols; the first sheet is also selected and shown.
constexpr quint16 kSheetWindow = 0x00B6;
constexpr quint16 kActiveSheetWindow = 0x06B6;

constexpr quint32 kRkInteger = 0x2; // RK flag: the upper 30 bits are a signed integer

constexpr int kMaxSheetNameLength = 31;
constexpr int kMaxFooterLength = 255;

class Biff {
public:
    explicit Biff(QByteArray *out) : m_out(out) {}

    void Begin(quint16 type) {
        m_start = m_out->size();
        U16(type);
        U16(0);
    }
    void End() { qToLittleEndian(quint16(m_out->size() - m_start - 4), m_out->data() + m_start + 2); }
    void Empty(quint16 type) {
        Begin(type);
        End();
    }
    // Bytes still free in the current record.
    int Room() const { return kMaxRecordBody - int(m_out->size() - m_start - 4); }
    qsizetype Position() const { return m_out->size(); }
    qsizetype RecordStart() const { return m_start; }

    void U8(quint8 value) { m_out->append(char(value)); }
    void U16(quint16 value) { Raw(qToLittleEndian(value)); }
    void U32(quint32 value) { Raw(qToLittleEndian(value)); }
    void F64(double value) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        Raw(qToLittleEndian(bits));
    }
    // Characters of a string, one byte each when `compressed`, else UTF-16LE.
    void Chars(QStringView text, bool compressed) {
        if (compressed) {
            for (QChar c : text)
                U8(quint8(c.unicode()));
        } else {
            for (QChar c : text)
                U16(c.unicode());
        }
    }
    // A string with a one-byte (sheet and font names) or two-byte (footer) length.
    void String(const QString &text, bool shortLength);

private:
    template <typename T> void Raw(T value) {
        m_out->append(reinterpret_cast<const char *>(&value), sizeof value);
    }

    QByteArray *m_out;
    qsizetype m_start = 0;
};

// Texts whose characters all fit in one byte are stored "compressed", at one byte a character.
bool Compressible(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

void Biff::String(const QString &text, bool shortLength) {
    const bool compressed = Compressible(text);
    if (shortLength)
        U8(quint8(text.size()));
    else
        U16(quint16(text.size()));
    U8(compressed ? 0 : 1);
    Chars(text, compressed);
}

std::optional<quint32> ToRk(double value) {
    constexpr double kLimit = 1 << 29;
    if (value == std::trunc(value) && value >= -kLimit && value < kLimit &&
        !(value == 0 && std::signbit(value)))
        return (quint32(qint32(value)) << 2) | kRkInteger;
    // A double whose low 34 bits are zero keeps its upper 30 bits in the RK value.
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & 0x3FFFFFFFFull) == 0)
        return quint32(bits >> 32);
    return std::nullopt;
}

void WriteBof(Biff &out, quint16 type) {
    out.Begin(kBof);
    out.U16(kBiff8);
    out.U16(type);
    out.U16(0x0DBB); // build and year of the Excel 97 file format
    out.U16(0x07CC);
    out.U32(0); // file history flags
    out.U32(6); // lowest BIFF version that reads every record: BIFF8
    out.End();
}

void WriteFont(Biff &out, quint16 weight) {
    out.Begin(kFont);
    out.U16(kFontHeight);
    // Not italic, not struck out; the old bold flag is still read by some readers.
    out.U16(weight == kBoldWeight ? kFontBoldFlag : 0);
    out.U16(kAutomaticColour);
    out.U16(weight);
    out.U16(0); // neither superscript nor subscript
    out.U8(0);  // no underline
    out.U8(0);  // font family: any
    out.U8(kGb2312CharSet);
    out.U8(0);
    out.String(QStringLiteral("宋体"), true);
    out.End();
}

void WriteXf(Biff &out, quint16 font, bool style, quint8 ownAttributes) {
    out.Begin(kXf);
    out.U16(font);
    out.U16(0);                       // number format "General"
    out.U16(style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell XF the Normal style
    out.U8(0x20);                     // aligned to the bottom
    out.U8(0);                        // no rotation
    out.U8(0);                        // no indent
    out.U8(ownAttributes);
    out.U32(0); // no borders
    out.U32(0);
    out.U16(0x20C0); // pattern colours: the system's window text and background
    out.End();
}

// Writes the shared string table and returns the body of its EXTSST record. Positions in `out` are
// stream positions: the globals start the stream.
QByteArray WriteSst(Biff &out, const QList<QString> &strings, quint32 textCells) {
    const quint32 unique = quint32(strings.size());
    // At most 128 buckets of at least 8 strings each.
    const quint16 perBucket = quint16(std::max<quint32>(8, (unique + 127) / 128));
    QByteArray extSst;
    Biff ext(&extSst);
    ext.U16(perBucket);

    out.Begin(kSst);
    out.U32(textCells);
    out.U32(unique);
    for (quint32 i = 0; i < unique; ++i) {
        const QString &text = strings.at(i);
        const bool compressed = Compressible(text);
        const int charSize = compressed ? 1 : 2;
        // The length and flags are never split from the first character.
        if (out.Room() < 3 + charSize) {
            out.End();
            out.Begin(kContinue);
        }
        if (i % perBucket == 0) {
            ext.U32(quint32(out.Position()));
            ext.U16(quint16(out.Position() - out.RecordStart()));
            ext.U16(0);
        }
        out.U16(quint16(text.size()));
        out.U8(compressed ? 0 : 1);
        qsizetype done = 0;
        for (;;) {
            const qsizetype count = std::min<qsizetype>(text.size() - done, out.Room() / charSize);
            out.Chars(QStringView(text).mid(done, count), compressed);
            done += count;
            if (done == text.size())
                break;
            // The rest of the string starts the next record with its own flags byte.
            out.End();
            out.Begin(kContinue);
            out.U8(compressed ? 0 : 1);
        }
    }
    out.End();
    return extSst;
}

// The workbook globals; `sheetOffsets` receives where each BOUNDSHEET keeps its sheet's offset.
QByteArray EncodeGlobals(const XlsWorkbook &book, const QList<QString> &strings, quint32 textCells,
                         std::vector<qsizetype> *sheetOffsets) {
    QByteArray globals;
    Biff out(&globals);
    WriteBof(out, kGlobalsType);

    out.Begin(kCodePage);
    out.U16(kUtf16CodePage);
    out.End();

    out.Begin(kWindow1);
    out.U16(0);      // left
    out.U16(0);      // top
    out.U16(0x3A98); // width, twips
    out.U16(0x22D0); // height
    out.U16(0x0038); // horizontal and vertical scroll bars, sheet tabs
    out.U16(0);      // active sheet
    out.U16(0);      // first visible tab
    out.U16(1);      // selected sheets
    out.U16(600);    // tab bar width, per mille
    out.End();

    for (int i = 0; i < kPlainFonts; ++i)
        WriteFont(out, kNormalWeight);
    WriteFont(out, kBoldWeight);

    WriteXf(out, kPlainFont, true, 0);
    for (int i = 1; i < kStyleXfs; ++i)
        WriteXf(out, kPlainFont, true, kXfStyleAttributes);
    WriteXf(out, kPlainFont, false, 0);
    WriteXf(out, kBoldFont, false, kXfOwnFont);

    out.Begin(kStyle);
    out.U16(0x8000); // built-in style of XF 0
    out.U8(0);       // "Normal"
    out.U8(0xFF);    // no outline level
    out.End();

    for (int i = 0; i < book.SheetCount(); ++i) {
        out.Begin(kBoundSheet);
        sheetOffsets->push_back(out.Position());
        out.U32(0); // set once the sheet's place is known
        out.U8(0);  // visible
        out.U8(0);  // worksheet
        out.String(book.Sheet(i).Name(), true);
        out.End();
    }

    const QByteArray extSst = WriteSst(out, strings, textCells);
    out.Begin(kExtSst);
    globals.append(extSst);
    out.End();

    out.Empty(kEof);
    return globals;
}

void WriteCells(Biff &out, int row, const std::vector<XlsWorksheet::Cell> &cells, quint32 *textCells) {
    const auto xf = [](const XlsWorksheet::Cell &cell) { return cell.bold ? kBoldXf : kPlainXf; };
    size_t i = 0;
    while (i < cells.size()) {
        const XlsWorksheet::Cell &cell = cells[i];
        if (cell.isText) {
            out.Begin(kLabelSst);
            out.U16(quint16(row));
            out.U16(cell.column);
            out.U16(xf(cell));
            out.U32(cell.text);
            out.End();
            ++*textCells;
            ++i;
            continue;
        }
        const std::optional<quint32> rk = ToRk(cell.number);
        if (!rk) {
            out.Begin(kNumber);
            out.U16(quint16(row));
            out.U16(cell.column);
            out.U16(xf(cell));
            out.F64(cell.number);
            out.End();
            ++i;
            continue;
        }
        // Neighbouring RK cells share one MULRK record.
        size_t end = i + 1;
        while (end < cells.size() && !cells[end].isText && cells[end].column == cells[end - 1].column + 1 &&
               ToRk(cells[end].number))
            ++end;
        if (end - i == 1) {
            out.Begin(kRk);
            out.U16(quint16(row));
            out.U16(cell.column);
            out.U16(xf(cell));
            out.U32(*rk);
            out.End();
        } else {
            out.Begin(kMulRk);
            out.U16(quint16(row));
            out.U16(cell.column);
            for (size_t k = i; k < end; ++k) {
                out.U16(xf(cells[k]));
                out.U32(*ToRk(cells[k].number));
            }
            out.U16(cells[end - 1].column);
            out.End();
        }
        i = end;
    }
}

// Empty (never a sheet's encoding, which holds at least its BOF) when `progress` stopped it.
QByteArray EncodeSheet(const XlsWorksheet &sheet, bool active, quint32 *textCells,
                       const XlsRowProgress &progress, qint64 *rowsDone) {
    QByteArray body;
    Biff out(&body);
    WriteBof(out, kWorksheetType);

    if (!sheet.Footer().isEmpty()) {
        out.Begin(kFooter);
        out.String(sheet.Footer(), false);
        out.End();
    }

    out.Begin(kDefColWidth);
    out.U16(kDefaultColumnWidth);
    out.End();
    const QList<quint16> &widths = sheet.ColumnWidths();
    for (int column = 0; column < widths.size(); ++column) {
        if (widths[column] == 0)
            continue;
        out.Begin(kColInfo);
        out.U16(quint16(column)); // first and last column of the range
        out.U16(quint16(column));
        out.U16(widths[column]);
        out.U16(kPlainXf);
        out.U16(0); // visible, no outline
        out.U16(0);
        out.End();
    }

    int firstRow = -1, lastRow = -1, firstColumn = XlsWorksheet::kMaxColumns, lastColumn = -1;
    for (int row = 0; row < sheet.RowCount(); ++row) {
        const std::vector<XlsWorksheet::Cell> &cells = sheet.Row(row);
        if (cells.empty())
            continue;
        if (firstRow < 0)
            firstRow = row;
        lastRow = row;
        firstColumn = std::min<int>(firstColumn, cells.front().column);
        lastColumn = std::max<int>(lastColumn, cells.back().column);
    }
    out.Begin(kDimensions);
    out.U32(quint32(std::max(firstRow, 0)));
    out.U32(quint32(lastRow + 1)); // one past the last
    out.U16(quint16(lastColumn < 0 ? 0 : firstColumn));
    out.U16(quint16(lastColumn + 1));
    out.U16(0);
    out.End();

    for (int block = 0; block < sheet.RowCount(); block += kRowsPerBlock) {
        const int blockEnd = std::min(block + kRowsPerBlock, sheet.RowCount());
        for (int row = block; row < blockEnd; ++row) {
            const std::vector<XlsWorksheet::Cell> &cells = sheet.Row(row);
            if (cells.empty())
                continue;
            out.Begin(kRow);
            out.U16(quint16(row));
            out.U16(cells.front().column);
            out.U16(quint16(cells.back().column + 1));
            out.U16(kRowHeight);
            out.U16(0); // unused
            out.U16(0);
            out.U16(kRowFlags);
            out.U16(kPlainXf);
            out.End();
        }
        for (int row = block; row < blockEnd; ++row)
            WriteCells(out, row, sheet.Row(row), textCells);
        *rowsDone += blockEnd - block;
        if (progress && !progress(*rowsDone))
            return {};
    }

    out.Begin(kWindow2);
    out.U16(active ? kActiveSheetWindow : kSheetWindow);
    out.U16(0);  // top row shown
    out.U16(0);  // left column shown
    out.U16(64); // heading colour: the system's window text
    out.U16(0);
    out.U16(0); // zoom of the page break preview: default
    out.U16(0); // zoom of the normal view: default
    out.U32(0);
    out.End();

    out.Empty(kEof);
    return body;
}

QString SheetNameProblem(const QString &name, QSet<QString> *seen) {
    static const QString kForbidden = QStringLiteral("[]:*?/\\");
    const bool badCharacter =
        std::any_of(name.begin(), name.end(), [](QChar c) { return kForbidden.contains(c); });
    if (name.isEmpty() || name.size() > kMaxSheetNameLength || badCharacter)
        return QStringLiteral("工作表名称“%1”不能用于 Excel 工作簿").arg(name);
    if (seen->contains(name.toCaseFolded()))
        return QStringLiteral("工作表名称“%1”重复").arg(name);
    seen->insert(name.toCaseFolded());
    return {};
}

} // namespace

quint32 XlsSharedStrings::Add(const QString &text) {
    const auto found = m_index.constFind(text);
    if (found != m_index.constEnd())
        return *found;
    const quint32 index = quint32(m_strings.size());
    m_strings.append(text);
    m_index.insert(text, index);
    return index;
}

XlsWorksheet::Cell *XlsWorksheet::Place(int row, int column) {
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns) {
        if (m_problem.isEmpty())
            m_problem =
                QStringLiteral("工作表“%1”的单元格（第 %2 行，第 %3 列）超出了 Excel 97–2003 工作表的范围")
                    .arg(m_name)
                    .arg(row + 1)
                    .arg(column + 1);
        return nullptr;
    }
    if (size_t(row) >= m_rows.size())
        m_rows.resize(size_t(row) + 1);
    std::vector<Cell> &cells = m_rows[size_t(row)];
    // Tables are filled left to right, so appending is the usual case.
    if (cells.empty() || cells.back().column < column) {
        cells.push_back(Cell{});
        cells.back().column = quint16(column);
        return &cells.back();
    }
    const auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const Cell &cell, int c) { return cell.column < c; });
    if (at != cells.end() && at->column == column)
        return &*at;
    Cell cell;
    cell.column = quint16(column);
    return &*cells.insert(at, cell);
}

void XlsWorksheet::SetNumber(int row, int column, double value, bool bold) {
    if (!std::isfinite(value)) {
        SetText(row, column, QString::number(value), bold);
        return;
    }
    if (Cell *cell = Place(row, column)) {
        *cell = Cell{value, 0, cell->column, false, bold};
    }
}

void XlsWorksheet::SetText(int row, int column, const QString &text, bool bold) {
    if (text.size() > kMaxTextLength) {
        if (m_problem.isEmpty())
            m_problem = QStringLiteral("工作表“%1”第 %2 行第 %3 列的文字超过 %4 个字符")
                            .arg(m_name)
                            .arg(row + 1)
                            .arg(column + 1)
                            .arg(kMaxTextLength);
        return;
    }
    if (text.isEmpty()) {
        Remove(row, column);
        return;
    }
    if (Cell *cell = Place(row, column)) {
        *cell = Cell{0, m_strings->Add(text), cell->column, true, bold};
    }
}

void XlsWorksheet::Remove(int row, int column) {
    if (row >= 0 && size_t(row) < m_rows.size())
        std::erase_if(m_rows[size_t(row)], [column](const Cell &cell) { return cell.column == column; });
}

void XlsWorksheet::SetValue(int row, int column, const QVariant &value, bool bold) {
    if (value.isNull()) {
        Remove(row, column);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        SetNumber(row, column, value.toDouble(), bold);
        break;
    default:
        SetText(row, column, value.toString(), bold);
    }
}

void XlsWorksheet::SetColumnWidth(int column, double characters) {
    if (column < 0 || column >= kMaxColumns)
        return;
    if (m_columnWidths.size() <= column)
        m_columnWidths.resize(column + 1);
    m_columnWidths[column] = quint16(std::clamp(std::lround(characters * 256), 1L, 255L * 256));
}

XlsWorksheet &XlsWorkbook::AddSheet(const QString &name) {
    m_sheets.push_back(std::unique_ptr<XlsWorksheet>(new XlsWorksheet(name, &m_strings)));
    return *m_sheets.back();
}

bool XlsWorkbook::Save(const QString &path, QString *error) const {
    return WriteFileAtomically(
        path, [this](QIODevice &device, QString *reason) { return Write(device, reason); }, error);
}

bool XlsWorkbook::Write(QIODevice &device, QString *error, const XlsRowProgress &progress) const {
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (m_sheets.empty())
        return fail(QStringLiteral("工作簿中没有工作表"));
    QSet<QString> names;
    for (const auto &sheet : m_sheets) {
        if (const QString problem = SheetNameProblem(sheet->Name(), &names); !problem.isEmpty())
            return fail(problem);
        if (!sheet->Problem().isEmpty())
            return fail(sheet->Problem());
        if (sheet->Footer().size() > kMaxFooterLength)
            return fail(
                QStringLiteral("工作表“%1”的页脚超过 %2 个字符").arg(sheet->Name()).arg(kMaxFooterLength));
    }

    quint32 textCells = 0;
    qint64 rowsDone = 0;
    std::vector<QByteArray> sheets;
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        sheets.push_back(EncodeSheet(*m_sheets[i], i == 0, &textCells, progress, &rowsDone));
        if (sheets.back().isEmpty())
            return fail(QStringLiteral("已取消"));
    }
    std::vector<qsizetype> offsetFields;
    QByteArray globals = EncodeGlobals(*this, m_strings.Strings(), textCells, &offsetFields);
    quint64 streamSize = quint64(globals.size());
    for (size_t i = 0; i < sheets.size(); ++i) {
        qToLittleEndian(quint32(streamSize), globals.data() + offsetFields[i]);
        streamSize += quint64(sheets[i].size());
    }
    if (streamSize > CompoundFile::kMaxStreamSize)
        return fail(QStringLiteral("工作簿超过 2 GB，Excel 97–2003 格式存不下"));

    const CompoundFile frame(QStringLiteral("Workbook"), streamSize);
    const auto write = [&device](const QByteArray &bytes) { return device.write(bytes) == bytes.size(); };
    bool written = write(frame.Header()) && write(globals);
    for (size_t i = 0; written && i < sheets.size(); ++i)
        written = write(sheets[i]);
    written = written && write(frame.Trailer());
    if (!written)
        return fail(device.errorString());
    return true;
}
