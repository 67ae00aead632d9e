#include "output/xls/XlsRecords.h"

#include "output/xls/CompoundFile.h"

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
constexpr quint16 kFormat = 0x041E;      // a number format; XF records refer to it
constexpr quint16 kXf = 0x00E0;          // cell format: font, number format, alignment
constexpr quint16 kStyle = 0x0293;       // names the built-in "Normal" cell style
constexpr quint16 kBoundSheet = 0x0085;  // a sheet's name and the stream offset of its BOF
constexpr quint16 kSst = 0x00FC;         // shared string table
constexpr quint16 kContinue = 0x003C;    // the rest of a record longer than the record limit
constexpr quint16 kExtSst = 0x00FF;      // index into the shared string table, for Excel's lookups
constexpr quint16 kEof = 0x000A;         // ends the globals and every sheet
constexpr quint16 kFooter = 0x0015;      // page footer text
constexpr quint16 kLeftMargin = 0x0026;  // print margins, in inches: left, right, top, bottom
constexpr quint16 kSetup = 0x00A1;       // paper, orientation and the other print settings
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

// Excel expects 15 style XFs before the cell XFs; 15 is the default cell format. A plain and a bold XF
// follow for each number format of the workbook.
constexpr int kStyleXfs = 15;
constexpr quint16 kPlainXf = 15;
constexpr quint16 kBoldXf = 16;
constexpr quint16 kFirstFormatXf = 17;
// Number formats of a workbook's own are numbered from here.
constexpr quint16 kFirstOwnFormat = 164;
// XF flags: which attributes a cell XF sets itself rather than taking from its style.
constexpr quint8 kXfOwnNumberFormat = 0x04;
constexpr quint8 kXfOwnFont = 0x08;
constexpr quint8 kXfStyleAttributes = 0xF4;

constexpr quint16 kDefaultColumnWidth = 8; // characters
constexpr quint16 kRowHeight = 285;        // twips; fits the 12 pt font
constexpr quint16 kRowFlags = 0x0100;      // a reserved bit that is always set

// WINDOW2 flags: grid lines, row and column headings, zeros shown, default heading colour, outline
// symbols; the first sheet is also selected and shown.
constexpr quint16 kSheetWindow = 0x00B6;
constexpr quint16 kActiveSheetWindow = 0x06B6;

constexpr quint32 kRkInteger = 0x2; // RK flag: the upper 30 bits are a signed integer

constexpr int kMaxSheetNameLength = 31;

// Rows are copied into the workbook in pieces of about this size, each followed by its progress.
constexpr qint64 kCopyPiece = 1 << 20;
constexpr int kMaxFooterLength = 255;

// Appends records to a byte string; a record's length is filled in when it ends.
class Biff {
public:
    explicit Biff(std::string *out) : m_out(out) {}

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
    size_t Position() const { return m_out->size(); }
    size_t RecordStart() const { return m_start; }

    void U8(quint8 value) { m_out->push_back(char(value)); }
    void U16(quint16 value) { Raw(qToLittleEndian(value)); }
    void U32(quint32 value) { Raw(qToLittleEndian(value)); }
    void F64(double value) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        Raw(qToLittleEndian(bits));
    }
    void Bytes(std::string_view bytes) { m_out->append(bytes); }
    // A string with a one-byte (sheet and font names) or two-byte (footer) length.
    void String(const QString &text, bool shortLength);

private:
    template <typename T> void Raw(T value) {
        m_out->append(reinterpret_cast<const char *>(&value), sizeof value);
    }

    std::string *m_out;
    size_t m_start = 0;
};

void Biff::String(const QString &text, bool shortLength) {
    XlsSharedStrings one;
    const XlsSharedStrings::Entry entry = one.at(one.add(text));
    if (shortLength)
        U8(quint8(text.size()));
    else
        U16(quint16(text.size()));
    U8(entry.compressed ? 0 : 1);
    Bytes(entry.bytes);
}

// A record of fixed size built on the stack and appended in one go: the cell records are most of a
// large file.
template <size_t Body> class FixedRecord {
public:
    FixedRecord(quint16 type) {
        Put16(type);
        Put16(quint16(Body));
    }
    void Put16(quint16 value) { Put(qToLittleEndian(value)); }
    void Put32(quint32 value) { Put(qToLittleEndian(value)); }
    void PutF64(double value) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        Put(qToLittleEndian(bits));
    }
    void AppendTo(std::string *out) const { out->append(m_bytes, sizeof m_bytes); }

private:
    template <typename T> void Put(T value) {
        std::memcpy(m_bytes + m_size, &value, sizeof value);
        m_size += sizeof value;
    }
    char m_bytes[4 + Body];
    size_t m_size = 0;
};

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

quint16 XfOf(const XlsCell &cell) {
    if (cell.format == 0)
        return cell.bold ? kBoldXf : kPlainXf;
    return quint16(kFirstFormatXf + 2 * (cell.format - 1) + (cell.bold ? 1 : 0));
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

void WriteXf(Biff &out, quint16 font, bool style, quint8 ownAttributes, quint16 numberFormat = 0) {
    out.Begin(kXf);
    out.U16(font);
    out.U16(numberFormat);            // 0 is "General"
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
std::string WriteSst(Biff &out, const XlsSharedStrings &strings, quint32 textCells) {
    const quint32 unique = strings.count();
    // At most 128 buckets of at least 8 strings each.
    const quint16 perBucket = quint16(std::max<quint32>(8, (unique + 127) / 128));
    std::string extSst;
    Biff ext(&extSst);
    ext.U16(perBucket);

    out.Begin(kSst);
    out.U32(textCells);
    out.U32(unique);
    for (quint32 i = 0; i < unique; ++i) {
        const XlsSharedStrings::Entry text = strings.at(i);
        const int charSize = text.compressed ? 1 : 2;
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
        out.U16(quint16(text.length()));
        out.U8(text.compressed ? 0 : 1);
        size_t done = 0;
        for (;;) {
            const size_t count =
                std::min<size_t>(text.bytes.size() - done, size_t(out.Room() / charSize) * charSize);
            out.Bytes(text.bytes.substr(done, count));
            done += count;
            if (done == text.bytes.size())
                break;
            // The rest of the string starts the next record with its own flags byte.
            out.End();
            out.Begin(kContinue);
            out.U8(text.compressed ? 0 : 1);
        }
    }
    out.End();
    return extSst;
}

// The workbook globals; `sheetOffsets` receives where each BOUNDSHEET keeps its sheet's offset.
std::string EncodeGlobals(const std::vector<XlsSheetParts> &sheets, const XlsSharedStrings &strings,
                          quint32 textCells, const QStringList &numberFormats,
                          std::vector<size_t> *sheetOffsets) {
    std::string globals;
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

    for (qsizetype i = 0; i < numberFormats.size(); ++i) {
        out.Begin(kFormat);
        out.U16(quint16(kFirstOwnFormat + i));
        out.String(numberFormats.at(i), false);
        out.End();
    }

    WriteXf(out, kPlainFont, true, 0);
    for (int i = 1; i < kStyleXfs; ++i)
        WriteXf(out, kPlainFont, true, kXfStyleAttributes);
    WriteXf(out, kPlainFont, false, 0);
    WriteXf(out, kBoldFont, false, kXfOwnFont);
    for (qsizetype i = 0; i < numberFormats.size(); ++i) {
        WriteXf(out, kPlainFont, false, kXfOwnNumberFormat, quint16(kFirstOwnFormat + i));
        WriteXf(out, kBoldFont, false, kXfOwnNumberFormat | kXfOwnFont, quint16(kFirstOwnFormat + i));
    }

    out.Begin(kStyle);
    out.U16(0x8000); // built-in style of XF 0
    out.U8(0);       // "Normal"
    out.U8(0xFF);    // no outline level
    out.End();

    for (const XlsSheetParts &sheet : sheets) {
        out.Begin(kBoundSheet);
        sheetOffsets->push_back(out.Position());
        out.U32(0); // set once the sheet's place is known
        out.U8(0);  // visible
        out.U8(0);  // worksheet
        out.String(sheet.name, true);
        out.End();
    }

    const std::string extSst = WriteSst(out, strings, textCells);
    out.Begin(kExtSst);
    out.Bytes(extSst);
    out.End();

    out.Empty(kEof);
    return globals;
}

} // namespace

void XlsSheetExtent::addRow(int row, const XlsCell *cells, size_t count) {
    if (count == 0)
        return;
    if (firstRow < 0)
        firstRow = row;
    lastRow = row;
    firstColumn = std::min<int>(firstColumn, cells[0].column);
    lastColumn = std::max<int>(lastColumn, cells[count - 1].column);
}

void AppendRowRecord(std::string *out, int row, const XlsCell *cells, size_t count) {
    if (count == 0)
        return;
    FixedRecord<16> record(kRow);
    record.Put16(quint16(row));
    record.Put16(cells[0].column);
    record.Put16(quint16(cells[count - 1].column + 1));
    record.Put16(kRowHeight);
    record.Put16(0); // unused
    record.Put16(0);
    record.Put16(kRowFlags);
    record.Put16(kPlainXf);
    record.AppendTo(out);
}

quint32 AppendRowCells(std::string *out, int row, const XlsCell *cells, size_t count) {
    quint32 textCells = 0;
    size_t i = 0;
    while (i < count) {
        const XlsCell &cell = cells[i];
        if (cell.isText) {
            FixedRecord<10> record(kLabelSst);
            record.Put16(quint16(row));
            record.Put16(cell.column);
            record.Put16(XfOf(cell));
            record.Put32(cell.text);
            record.AppendTo(out);
            ++textCells;
            ++i;
            continue;
        }
        const std::optional<quint32> rk = ToRk(cell.number);
        if (!rk) {
            FixedRecord<14> record(kNumber);
            record.Put16(quint16(row));
            record.Put16(cell.column);
            record.Put16(XfOf(cell));
            record.PutF64(cell.number);
            record.AppendTo(out);
            ++i;
            continue;
        }
        // Neighbouring RK cells share one MULRK record.
        size_t end = i + 1;
        while (end < count && !cells[end].isText && cells[end].column == cells[end - 1].column + 1 &&
               ToRk(cells[end].number))
            ++end;
        if (end - i == 1) {
            FixedRecord<10> record(kRk);
            record.Put16(quint16(row));
            record.Put16(cell.column);
            record.Put16(XfOf(cell));
            record.Put32(*rk);
            record.AppendTo(out);
        } else {
            Biff record(out);
            record.Begin(kMulRk);
            record.U16(quint16(row));
            record.U16(cell.column);
            for (size_t k = i; k < end; ++k) {
                record.U16(XfOf(cells[k]));
                record.U32(*ToRk(cells[k].number));
            }
            record.U16(cells[end - 1].column);
            record.End();
        }
        i = end;
    }
    return textCells;
}

std::string EncodeSheetHead(const QString &footer, const QList<quint16> &widths, const XlsSheetExtent &extent,
                            const std::optional<XlsPrintSetup> &print) {
    std::string head;
    Biff out(&head);
    WriteBof(out, kWorksheetType);

    if (!footer.isEmpty()) {
        out.Begin(kFooter);
        out.String(footer, false);
        out.End();
    }
    if (print) {
        // LEFTMARGIN, RIGHTMARGIN, TOPMARGIN and BOTTOMMARGIN follow one another.
        const double margins[] = {print->inches.left(), print->inches.right(), print->inches.top(),
                                  print->inches.bottom()};
        for (quint16 i = 0; i < 4; ++i) {
            out.Begin(quint16(kLeftMargin + i));
            out.F64(margins[i]);
            out.End();
        }
        constexpr quint16 kPortrait = 0x0002;
        constexpr quint16 kPrintResolution = 600;
        constexpr double kFooterMargin = 0.3; // inches from the paper's edge, Excel's own
        out.Begin(kSetup);
        out.U16(print->paper);
        out.U16(100); // scale, %
        out.U16(1);   // first page number
        out.U16(1);   // fit to one page wide and high, if asked for (it is not)
        out.U16(1);
        out.U16(print->landscape ? 0 : kPortrait); // and the paper, scale and resolution are given
        out.U16(kPrintResolution);
        out.U16(kPrintResolution);
        out.F64(kFooterMargin); // the header's
        out.F64(kFooterMargin);
        out.U16(1); // copies
        out.End();
    }

    out.Begin(kDefColWidth);
    out.U16(kDefaultColumnWidth);
    out.End();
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

    out.Begin(kDimensions);
    out.U32(quint32(std::max(extent.firstRow, 0)));
    out.U32(quint32(extent.lastRow + 1)); // one past the last
    out.U16(quint16(extent.lastColumn < 0 ? 0 : extent.firstColumn));
    out.U16(quint16(extent.lastColumn + 1));
    out.U16(0);
    out.End();
    return head;
}

std::string EncodeSheetTail(bool active) {
    std::string tail;
    Biff out(&tail);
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
    return tail;
}

quint16 XlsColumnWidth(double characters) {
    return quint16(std::clamp(std::lround(characters * 256), 1L, 255L * 256));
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

QString FooterProblem(const QString &sheetName, const QString &footer) {
    if (footer.size() <= kMaxFooterLength)
        return {};
    return QStringLiteral("工作表“%1”的页脚超过 %2 个字符").arg(sheetName).arg(kMaxFooterLength);
}

bool WriteAll(QIODevice &device, std::string_view bytes) {
    return device.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

qint64 SpilledSheetSize(const std::string &head, const XlsSpilledRows &rows) {
    static const qint64 kTailSize = qint64(EncodeSheetTail(false).size());
    return qint64(head.size()) + (rows.blockEnds.empty() ? 0 : rows.blockEnds.back()) + kTailSize;
}

bool WriteSpilledSheet(QIODevice &device, const std::string &head, XlsSpill &spill,
                       const XlsSpilledRows &rows, bool active, qint64 *rowsDone,
                       const XlsRowProgress &progress, QString *error) {
    if (!WriteAll(device, head)) {
        *error = device.errorString();
        return false;
    }
    qint64 copied = 0;
    size_t reported = 0;
    for (size_t block = 0; block < rows.blockEnds.size(); ++block) {
        const qint64 end = rows.blockEnds[block];
        if (block + 1 < rows.blockEnds.size() && end - copied < kCopyPiece)
            continue;
        if (!spill.copyTo(device, rows.start + copied, rows.start + end, error))
            return false;
        copied = end;
        for (; reported <= block; ++reported) {
            *rowsDone += std::min<qint64>(kXlsRowsPerBlock, rows.rows - qint64(reported) * kXlsRowsPerBlock);
            if (progress && !progress(*rowsDone)) {
                *error = QStringLiteral("已取消");
                return false;
            }
        }
    }
    if (!WriteAll(device, EncodeSheetTail(active))) {
        *error = device.errorString();
        return false;
    }
    return true;
}

bool WriteXlsStream(QIODevice &device, const std::vector<XlsSheetParts> &sheets,
                    const XlsSharedStrings &strings, quint32 textCells, const QStringList &numberFormats,
                    const std::function<bool(size_t, QString *)> &writeSheet, QString *error) {
    QString reason;
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    std::vector<size_t> offsetFields;
    std::string globals = EncodeGlobals(sheets, strings, textCells, numberFormats, &offsetFields);
    quint64 streamSize = globals.size();
    for (size_t i = 0; i < sheets.size(); ++i) {
        qToLittleEndian(quint32(streamSize), globals.data() + offsetFields[i]);
        streamSize += quint64(sheets[i].size);
    }
    if (streamSize > CompoundFile::kMaxStreamSize)
        return fail(QStringLiteral("工作簿超过 2 GB，Excel 97–2003 格式存不下"));
    const CompoundFile frame(QStringLiteral("Workbook"), streamSize);
    const QByteArray header = frame.header();
    if (!WriteAll(device, std::string_view(header.constData(), size_t(header.size()))) ||
        !WriteAll(device, globals))
        return fail(device.errorString());
    globals = std::string(); // a large shared string table need not stay while the sheets are copied
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (!writeSheet(i, &reason))
            return fail(reason);
    }
    const QByteArray trailer = frame.trailer();
    if (!WriteAll(device, std::string_view(trailer.constData(), size_t(trailer.size()))))
        return fail(device.errorString());
    return true;
}
