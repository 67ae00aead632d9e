/*
 * Collects the cell values of one sheet straight from the workbook stream's records and hands them
 * out as numbers or text. read() walks the stream twice: first the global records, for the sheets'
 * offsets, shared strings, styles, formats and calendar, then the records of the chosen sheet. The
 * order matters, because a cell's style is turned into a kind, and its string index checked, while
 * the cell is stored. Cells keep the raw number or a text index, and value() makes the text when
 * asked. read() adds to the members without emptying them, so each sheet needs an object of its
 * own.
 */
#include "settings/XlsSheetValues.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A record is a 16-bit type, a 16-bit size and that many bytes of data, all little-endian. The
// loops in read() step over types not listed here by their size.
constexpr quint16 kBofRecord = 0x0809;
constexpr quint16 kEofRecord = 0x000A;
constexpr quint16 kSheetRecord = 0x0085;
constexpr quint16 kSharedStringRecord = 0x00FC;
constexpr quint16 kContinueRecord = 0x003C;
constexpr quint16 kFormatRecord = 0x041E;
constexpr quint16 kXfRecord = 0x00E0;
constexpr quint16 kDateModeRecord = 0x0022;
constexpr quint16 kNumberRecord = 0x0203;
constexpr quint16 kRkRecord = 0x027E;
constexpr quint16 kMulRkRecord = 0x00BD;
constexpr quint16 kLabelRecord = 0x0204;
constexpr quint16 kLabelSstRecord = 0x00FD;
constexpr quint16 kBlankRecord = 0x0201;
constexpr quint16 kMulBlankRecord = 0x00BE;
// FreeXL keeps no more formats and cell styles than these; a number of a style past them is a number.
constexpr size_t kFreeXlFormats = 2048;
constexpr size_t kFreeXlStyles = 8192;

// The caller makes sure that the bytes lie inside the view; neither this nor Le32 checks.
quint16 Le16(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

quint32 Le32(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

// The number an RK value stands for: a 30-bit integer or the top of a double, perhaps divided by 100.
double RkNumber(quint32 rk) {
    double number = 0;
    // Bit 1 picks the integer, whose signed shift keeps a negative number negative; bit 0 asks for
    // the division. 5003 is 1250 * 4 + 3, so it gives 1250 and then 12.5.
    if (rk & 2) {
        number = double(qint32(rk) >> 2);
    } else {
        // The 30 bits become the highest of the double and the other 34 are zero: 0x3FF00000
        // becomes 0x3FF0000000000000, which is 1.0.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&number, &bits, sizeof number);
    }
    return rk & 1 ? number / 100 : number;
}

// Reads the pieces of a record that goes on in CONTINUE records as one: a text's characters that cross
// into the next piece start there with a fresh flag for their width.
class PieceReader {
public:
    // There must be at least one piece, since the methods look at the current one without asking.
    explicit PieceReader(std::vector<QByteArrayView> pieces) : m_pieces(std::move(pieces)) {}

    // Runs on into the next piece without expecting a flag byte there, unlike characters(). A null
    // `out` skips the bytes. After false, `out` may hold the part that was read.
    bool bytes(qsizetype count, QByteArray *out) {
        while (count > 0) {
            if (!ensure())
                return false;
            const qsizetype take = std::min(count, m_pieces[m_piece].size() - m_at);
            if (out)
                out->append(m_pieces[m_piece].sliced(m_at, take));
            m_at += take;
            count -= take;
        }
        return true;
    }
    bool u8(quint8 *value) {
        QByteArray b;
        if (!bytes(1, &b))
            return false;
        *value = quint8(b[0]);
        return true;
    }
    // The two bytes may lie in different pieces, hence the copy into a buffer.
    bool u16(quint16 *value) {
        QByteArray b;
        if (!bytes(2, &b))
            return false;
        *value = Le16(b, 0);
        return true;
    }
    bool u32(quint32 *value) {
        QByteArray b;
        if (!bytes(4, &b))
            return false;
        *value = Le32(b, 0);
        return true;
    }
    // `count` is in characters, not bytes. One text may change between one and two bytes a
    // character wherever a new piece starts, so `wide` holds only up to the end of the current
    // piece.
    bool characters(int count, bool wide, std::vector<char16_t> *out) {
        while (count > 0) {
            if (m_at >= m_pieces[m_piece].size()) {
                // The characters go on in the next piece, which says their width afresh.
                quint8 flags = 0;
                if (m_piece + 1 >= m_pieces.size())
                    return false;
                ++m_piece;
                m_at = 0;
                if (!u8(&flags))
                    return false;
                wide = flags & 1;
            }
            const QByteArrayView piece = m_pieces[m_piece];
            const qsizetype width = wide ? 2 : 1;
            // Only whole characters are taken: with 10 wide ones wanted and 6 bytes left, 3 are
            // taken here and 7 are left for the next piece.
            const qsizetype take = std::min<qsizetype>(count, (piece.size() - m_at) / width);
            if (take == 0)
                return false; // half a character at a piece's end
            // A narrow byte is the low half of its UTF-16 unit; going through quint8 keeps bytes
            // from 0x80 up from being sign-extended.
            for (qsizetype i = 0; i < take; ++i)
                out->push_back(wide ? char16_t(Le16(piece, m_at + 2 * i))
                                    : char16_t(quint8(piece[m_at + i])));
            m_at += take * width;
            count -= int(take);
        }
        return true;
    }

private:
    // Moves to the next unread byte. It loops because a piece may be empty.
    bool ensure() {
        while (m_at >= m_pieces[m_piece].size()) {
            if (m_piece + 1 >= m_pieces.size())
                return false;
            ++m_piece;
            m_at = 0;
        }
        return true;
    }

    // Views into the stream, which has to outlive the reader.
    std::vector<QByteArrayView> m_pieces;
    size_t m_piece = 0;
    qsizetype m_at = 0;
};

// A text with its header: count, flags, the counts of formatting runs and extra bytes, which follow it.
bool ReadText(PieceReader &reader, int count, std::vector<char16_t> *out) {
    quint8 flags = 0;
    quint16 runs = 0;
    quint32 extra = 0;
    // The fields stand in this order and the optional ones are there only when their flag is set,
    // so the chain must not be rearranged. Skipping what follows the characters puts the reader at
    // the next text: 3 runs and 10 extra bytes are 22 bytes to skip.
    return reader.u8(&flags) && (!(flags & 8) || reader.u16(&runs)) && (!(flags & 4) || reader.u32(&extra)) &&
           reader.characters(count, flags & 1, out) && reader.bytes(qsizetype(runs) * 4 + extra, nullptr);
}

// Day `count` of the workbook's calendar (1: its first day) as FreeXL counts it: every fourth year a
// leap year, 1900 too, as Excel has it.
QString DateText(int count, bool from1904) {
    // In the 1904 calendar day 0 is January 1, so day 1 is the 2nd. A count below 1 never enters
    // the loop and gives the same date as 1.
    int year = from1904 ? 1904 : 1900;
    int month = 1;
    int day = from1904 ? 2 : 1;
    for (int left = count - 1; left > 0;) {
        static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // Day 60 from 1900 has 59 days to go: 31 of them lead to February 1, the other 28 to
        // 1900-02-29, a date that only this calendar has.
        const int last = month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
        if (day + left <= last) {
            day += left;
            break;
        }
        // The rest of this month and the step to the first of the next one.
        left -= last - day + 1;
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return QString::asprintf("%04d-%02d-%02d", year, month, day);
}

QString TimeText(double dayPart) {
    // Rounded, since a time is seldom an exact binary fraction and cutting it off could show a
    // second too few: 0.3541666667 is 30600 seconds, or 08:30:00.
    int seconds = int(std::lround(dayPart * 24 * 60 * 60));
    const int hours = seconds / 3600;
    seconds -= hours * 3600;
    const int minutes = seconds / 60;
    return QString::asprintf("%02d:%02d:%02d", hours, minutes, seconds - minutes * 60);
}

} // namespace

// What ReadWorkbookStream reports about a file it can't use is passed on as it is. After Damaged
// the members may be partly filled.
FileRead XlsSheetValues::read(const QString &path, int sheet, QString *error) {
    QByteArray stream;
    const FileRead read = ReadWorkbookStream(path, &stream, error);
    if (read != FileRead::Workbook)
        return read;
    const auto damaged = [&](const QString &what) {
        *error = what;
        return FileRead::Damaged;
    };
    const QString brokenStrings = QStringLiteral("工作簿的共享文字表不完整");

    // The globals: where the sheets start, the shared strings, the cell styles and their formats.
    std::vector<quint32> sheetStarts;
    // The string table's record and its CONTINUE records, as views into `stream`; they are decoded
    // after the loop, when all pieces are there.
    std::vector<QByteArrayView> sharedPieces;
    qsizetype at = 0;
    // Rises with each BOF and falls with each EOF, so the globals end at the EOF that matches the
    // first BOF, and what stands in a nested block is not taken for theirs.
    int depth = 0;
    // A CONTINUE record doesn't say what it continues; the type before it does.
    quint16 previous = 0;
    while (at + 4 <= stream.size()) {
        const quint16 type = Le16(stream, at);
        const quint16 size = Le16(stream, at + 2);
        if (at + 4 + size > stream.size())
            return damaged(QStringLiteral("工作簿的全局记录不完整"));
        const QByteArrayView data = QByteArrayView(stream).sliced(at + 4, size);
        // Done before the record is looked at, so `data` and not `at` is to be used below.
        at += 4 + size;
        // Sheet offsets and styles are appended in the order of their records, because `sheet` and
        // the cells' style numbers are places in these lists.
        if (type == kBofRecord)
            ++depth;
        else if (type == kEofRecord && --depth == 0)
            break;
        else if (depth == 1 && type == kSheetRecord && size >= 4)
            sheetStarts.push_back(Le32(data, 0));
        else if (depth == 1 && type == kSharedStringRecord)
            sharedPieces = {data};
        else if (type == kContinueRecord && !sharedPieces.empty() &&
                 (previous == kSharedStringRecord || previous == kContinueRecord))
            sharedPieces.push_back(data);
        else if (depth == 1 && type == kXfRecord && size >= 4 && m_xfFormats.size() < kFreeXlStyles)
            m_xfFormats.push_back(Le16(data, 2));
        else if (depth == 1 && type == kDateModeRecord && size >= 2)
            m_from1904 = Le16(data, 0) != 0;
        else if (depth == 1 && type == kFormatRecord && size >= 4 && m_dateFormats.size() < kFreeXlFormats) {
            // The data holds the format's index, the length of its code and then the code with its
            // flags.
            std::vector<char16_t> code;
            PieceReader reader({data.sliced(4)});
            if (ReadText(reader, Le16(data, 2), &code)) {
                // FreeXL tells a date or time format by the letters of its code.
                int y = 0, m = 0, d = 0, h = 0, s = 0;
                // Counted in either case and anywhere in the code. "yyyy-mm-dd" has y, m and d and
                // is a date, "h:mm" is a time, and "yyyy-mm-dd hh:mm" is both; m alone decides
                // nothing, as it may be month or minute.
                for (const char16_t c : code) {
                    const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
                    y += lower == u'y';
                    m += lower == u'm';
                    d += lower == u'd';
                    h += lower == u'h';
                    s += lower == u's';
                }
                if (y && m && d && h)
                    m_dateFormats.push_back({Le16(data, 0), Kind::DateTime});
                else if ((y && m) || (m && d))
                    m_dateFormats.push_back({Le16(data, 0), Kind::Date});
                else if ((h && m) || (m && s))
                    m_dateFormats.push_back({Le16(data, 0), Kind::Time});
            }
        }
        previous = type;
    }
    if (!sharedPieces.empty()) {
        // The first number is only stepped over; the second says how many texts follow.
        PieceReader reader(sharedPieces);
        quint32 total = 0;
        quint32 count = 0;
        if (!reader.u32(&total) || !reader.u32(&count))
            return damaged(brokenStrings);
        m_sharedStarts.reserve(size_t(count) + 1);
        for (quint32 i = 0; i < count; ++i) {
            quint16 length = 0;
            m_sharedStarts.push_back(qsizetype(m_sharedChars.size()));
            if (!reader.u16(&length) || !ReadText(reader, length, &m_sharedChars))
                return damaged(brokenStrings);
        }
        // The end of the last text, so that text i runs from start i to start i + 1. Texts of 2, 0
        // and 3 characters give the starts 0, 2, 2 and 5.
        m_sharedStarts.push_back(qsizetype(m_sharedChars.size()));
    }
    if (sheet < 0 || size_t(sheet) >= sheetStarts.size())
        return damaged(QStringLiteral("工作簿的工作表列表不完整"));

    // The sheet's own records, a chart's inside it passed over.
    at = sheetStarts[size_t(sheet)];
    depth = 0;
    while (at + 4 <= stream.size()) {
        const quint16 type = Le16(stream, at);
        const quint16 size = Le16(stream, at + 2);
        // Unlike in the globals, a record that runs past the end just stops the reading, and the
        // cells before it stay.
        if (at + 4 + size > stream.size())
            break;
        const QByteArrayView data = QByteArrayView(stream).sliced(at + 4, size);
        at += 4 + size;
        if (type == kBofRecord) {
            ++depth;
            continue;
        }
        if (type == kEofRecord && --depth == 0)
            break;
        // Six bytes cover the row, the column and the two bytes after them, which every case below
        // may then read.
        if (depth != 1 || size < 6)
            continue;
        const int row = Le16(data, 0);
        const int column = Le16(data, 2);
        switch (type) {
        case kNumberRecord:
            if (size >= 14) {
                double number = 0;
                const quint64 bits = qFromLittleEndian<quint64>(data.data() + 6);
                std::memcpy(&number, &bits, sizeof number);
                put(row, column, numberKind(Le16(data, 4)), number, 0);
            }
            break;
        case kRkRecord:
            if (size >= 10)
                put(row, column, numberKind(Le16(data, 4)), RkNumber(Le32(data, 6)), 0);
            break;
        case kMulRkRecord:
            // Entries of a style and an RK value, 6 bytes each, stand between the first column and
            // the last one, which takes the final 2 bytes. A size of 24 gives entries at 4, 10 and
            // 16, for three columns in a row.
            for (qsizetype entry = 4, c = column; entry + 6 <= size - 2; entry += 6, ++c)
                put(row, int(c), numberKind(Le16(data, entry)), RkNumber(Le32(data, entry + 2)), 0);
            break;
        case kLabelSstRecord:
            if (size >= 10) {
                const quint32 index = Le32(data, 6);
                // The list has one start more than texts. It is tested for being empty first, as
                // its size less 1 would wrap around.
                if (m_sharedStarts.empty() || index >= m_sharedStarts.size() - 1)
                    return damaged(CellName(row + 1, column) + QStringLiteral("的文字不在共享文字表中"));
                put(row, column, Kind::SharedText, 0, index);
            }
            break;
        case kLabelRecord:
            // Nine bytes reach up to the flags, the least that ReadText needs.
            if (size >= 9) {
                std::vector<char16_t> text;
                PieceReader reader({data.sliced(8)});
                if (ReadText(reader, Le16(data, 6), &text)) {
                    m_texts.append(
                        QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size())));
                    put(row, column, Kind::Text, 0, quint32(m_texts.size() - 1));
                }
            }
            break;
        case kBlankRecord:
            // A blank cell takes away the value an earlier record gave it.
            clear(row, column);
            break;
        case kMulBlankRecord:
            // The record's last two bytes name the last column, which is blank too.
            for (int c = column; c <= Le16(data, size - 2); ++c)
                clear(row, c);
            break;
        default:
            break;
        }
    }
    return FileRead::Workbook;
}

// The cells of a row stand in the order of their records, not by column, so they are searched one
// by one.
bool XlsSheetValues::value(int row, int column, Value *value) const {
    if (row < 0 || size_t(row) >= m_rows.size())
        return false;
    const std::vector<Cell> &cells = m_rows[size_t(row)];
    const auto found =
        std::find_if(cells.begin(), cells.end(), [&](const Cell &c) { return c.column == column; });
    if (found == cells.end())
        return false;
    *value = Value();
    // Dates and times count as text as well.
    value->isText = found->kind != Kind::Number;
    // The whole part is the day and the rest the time: 45536.3541666667 in the 1900 calendar is
    // 2024-09-01 and 08:30:00. For texts the number is 0 and goes unused.
    const double day = std::floor(found->number);
    switch (found->kind) {
    case Kind::Number:
        value->number = found->number;
        break;
    case Kind::Date:
        value->text = DateText(int(day), m_from1904);
        break;
    case Kind::DateTime:
        value->text = DateText(int(day), m_from1904) + QLatin1Char(' ') + TimeText(found->number - day);
        break;
    case Kind::Time:
        value->text = TimeText(found->number - day);
        break;
    case Kind::SharedText:
        value->text = sharedText(found->string);
        break;
    case Kind::Text:
        value->text = m_texts.at(found->string);
        break;
    }
    return true;
}

// Rows passed over on the way to `row` are created empty, so that a row's number stays its place
// in m_rows.
void XlsSheetValues::put(int row, int column, Kind kind, double number, quint32 string) {
    if (size_t(row) >= m_rows.size())
        m_rows.resize(size_t(row) + 1);
    m_columnCount = std::max(m_columnCount, column + 1);
    // Taken only after the resize, which may move the rows.
    std::vector<Cell> &cells = m_rows[size_t(row)];
    const Cell cell{quint16(column), kind, number, string};
    // A later record replaces an earlier one of the same cell, as in FreeXL.
    const auto found =
        std::find_if(cells.begin(), cells.end(), [&](const Cell &c) { return c.column == column; });
    if (found != cells.end())
        *found = cell;
    else
        cells.push_back(cell);
}

// Leaves the row and column counts as they are, even when the cell was the outermost one.
void XlsSheetValues::clear(int row, int column) {
    if (size_t(row) >= m_rows.size())
        return;
    std::vector<Cell> &cells = m_rows[size_t(row)];
    cells.erase(std::remove_if(cells.begin(), cells.end(), [&](const Cell &c) { return c.column == column; }),
                cells.end());
}

XlsSheetValues::Kind XlsSheetValues::numberKind(quint16 xf) const {
    if (xf >= m_xfFormats.size())
        return Kind::Number;
    // A style's place in m_xfFormats is its number, and the entry there is the index of its
    // format.
    const quint16 format = m_xfFormats[xf];
    // Excel's own date and time formats, which no FORMAT record lists.
    if (format >= 14 && format <= 17)
        return Kind::Date;
    if ((format >= 18 && format <= 21) || (format >= 45 && format <= 47))
        return Kind::Time;
    if (format == 22)
        return Kind::DateTime;
    // Reached only for indexes outside the ranges above; of two entries with one index the first
    // wins.
    for (const auto &[index, kind] : m_dateFormats)
        if (index == format)
            return kind;
    return Kind::Number;
}

QString XlsSheetValues::sharedText(quint32 index) const {
    // Both the start and the end of the text must be in the list.
    if (size_t(index) + 1 >= m_sharedStarts.size())
        return QString();
    const qsizetype start = m_sharedStarts[index];
    return QString(reinterpret_cast<const QChar *>(m_sharedChars.data() + start),
                   m_sharedStarts[size_t(index) + 1] - start);
}
