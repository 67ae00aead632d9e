#include "settings/RosterCsv.h"

#include "settings/RosterSheet.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

constexpr qint64 kChunk = 64 * 1024;

enum class Encoding { Utf8, Gbk, Utf16Le, Utf16Be };

bool IsWide(Encoding encoding) {
    return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
}

struct CsvFormat {
    Encoding encoding = Encoding::Utf8;
    bool marked = false; // a byte order mark said the encoding
    qint64 start = 0;    // the text's first byte, after the mark
    char16_t separator = u',';
};

// Counts lines as their ends (LF, CR LF or CR) go by.
class LineCounter {
public:
    void push(char16_t unit) {
        if ((unit == u'\n' && !m_afterCr) || unit == u'\r')
            ++m_line;
        m_afterCr = unit == u'\r';
    }
    static bool isEnd(char16_t unit) { return unit == u'\n' || unit == u'\r'; }
    // The line of the unit pushed next, from 1.
    qint64 line() const { return m_line; }

private:
    qint64 m_line = 1;
    bool m_afterCr = false;
};

// The structure of CSV text, one unit at a time: a byte of GBK or UTF-8 text, or a UTF-16 code unit.
// Only quotes, the separator and line ends matter to it, and those are ASCII in every encoding the
// import reads, so it checks the bytes before they are decoded as well as the decoded text.
class CsvStructure {
public:
    enum class Step { None, Content, FieldEnd, RecordEnd, Fault };

    explicit CsvStructure(char16_t separator) : m_separator(separator) {}

    Step push(char16_t unit) {
        const qint64 line = m_lines.line();
        m_lines.push(unit);
        switch (m_state) {
        case State::AfterCr:
            m_state = State::FieldStart;
            if (unit == u'\n')
                return Step::None;
            [[fallthrough]];
        case State::FieldStart:
            if (unit == u'"') {
                m_state = State::Quoted;
                m_quoteLine = line;
                m_open = true;
                return Step::None;
            }
            [[fallthrough]];
        case State::Unquoted:
            return plain(unit);
        case State::Quoted:
            if (unit == u'"') {
                m_state = State::QuoteInQuoted;
                return Step::None;
            }
            return Step::Content;
        case State::QuoteInQuoted:
            if (unit == u'"') {
                m_state = State::Quoted;
                return Step::Content;
            }
            if (unit != m_separator && !LineCounter::isEnd(unit)) {
                m_faultLine = line;
                m_fault = QStringLiteral("引号结束后应是分隔符或行尾");
                return Step::Fault;
            }
            return plain(unit);
        }
        return Step::None;
    }

    // At the end of the text: the end of an open record, or a quote left open.
    Step finish() {
        if (m_state == State::Quoted) {
            m_faultLine = m_quoteLine;
            m_fault = QStringLiteral("引号没有结束");
            return Step::Fault;
        }
        return m_open ? Step::RecordEnd : Step::None;
    }

    qint64 faultLine() const { return m_faultLine; }
    const QString &fault() const { return m_fault; }

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterCr };

    // A unit outside quotes.
    Step plain(char16_t unit) {
        if (unit == m_separator) {
            m_state = State::FieldStart;
            m_open = true;
            return Step::FieldEnd;
        }
        if (LineCounter::isEnd(unit)) {
            m_state = unit == u'\r' ? State::AfterCr : State::FieldStart;
            m_open = false;
            return Step::RecordEnd;
        }
        m_state = State::Unquoted;
        m_open = true;
        return Step::Content;
    }

    char16_t m_separator;
    State m_state = State::FieldStart;
    bool m_open = false; // a record has begun and not ended
    LineCounter m_lines;
    qint64 m_quoteLine = 0;
    qint64 m_faultLine = 0;
    QString m_fault;
};

// Calls `take` with each unit of the file from `format.start`: its bytes, or UTF-16 code units. `*oddByte`
// is set when UTF-16 text ends in half a unit. False when `take` is, or the file cannot be read.
bool ForEachUnit(QFile &file, const CsvFormat &format, const std::function<bool(char16_t)> &take,
                 bool *oddByte, QString *error) {
    if (!file.seek(format.start)) {
        *error = QStringLiteral("不能读取 %1：%2。").arg(file.fileName(), file.errorString());
        return false;
    }
    const bool wide = IsWide(format.encoding);
    const bool bigEndian = format.encoding == Encoding::Utf16Be;
    for (;;) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty())
            break;
        const auto *bytes = reinterpret_cast<const uchar *>(chunk.constData());
        const qsizetype size = chunk.size();
        if (!wide) {
            for (qsizetype i = 0; i < size; ++i)
                if (!take(bytes[i]))
                    return false;
            continue;
        }
        // Chunks hold whole units but at the file's end.
        for (qsizetype i = 0; i + 1 < size; i += 2)
            if (!take(bigEndian ? char16_t(bytes[i] << 8 | bytes[i + 1])
                                : char16_t(bytes[i + 1] << 8 | bytes[i])))
                return false;
        if (size % 2)
            *oddByte = true;
    }
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("不能读取 %1：%2。").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

// Whether one line of bytes is UTF-8, and whether it reads as Chinese in it: ideographs, with only the
// punctuation and full-width forms Chinese text uses (and the middle dot of minority names) beside them.
// GBK text is almost never that, so such a line in a GBK file is a UTF-8 line in the wrong place.
class Utf8Line {
public:
    void push(quint8 byte) {
        if (m_need > 0) {
            if ((byte & 0xC0) == 0x80) {
                m_code = m_code << 6 | (byte & 0x3F);
                if (--m_need == 0)
                    endCharacter();
                return;
            }
            m_valid = false;
            m_need = 0;
        }
        if (byte < 0x80)
            return;
        m_multibyte = true;
        if (byte >= 0xC2 && byte <= 0xDF)
            begin(1, byte & 0x1F, 0x80);
        else if (byte >= 0xE0 && byte <= 0xEF)
            begin(2, byte & 0x0F, 0x800);
        else if (byte >= 0xF0 && byte <= 0xF4)
            begin(3, byte & 0x07, 0x10000);
        else
            m_valid = false;
    }
    bool valid() const { return m_valid && m_need == 0; }
    bool multibyte() const { return m_multibyte; }
    bool readsAsChinese() const { return valid() && m_ideograph && m_chinese; }

private:
    void begin(int need, quint32 code, quint32 least) {
        m_need = need;
        m_code = code;
        m_least = least;
    }
    void endCharacter() {
        const quint32 c = m_code;
        if (c < m_least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            m_valid = false;
        const bool ideograph = (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF);
        m_ideograph = m_ideograph || ideograph;
        if (!ideograph && !(c >= 0x3000 && c <= 0x303F) && !(c >= 0xFF00 && c <= 0xFFEF) && c != 0xB7)
            m_chinese = false;
    }

    int m_need = 0;
    quint32 m_code = 0;
    quint32 m_least = 0;
    bool m_valid = true;
    bool m_multibyte = false;
    bool m_ideograph = false;
    bool m_chinese = true;
};

// Whether one line of bytes is GBK (as GB18030 reads it: one, two or four bytes a character).
class GbkLine {
public:
    void push(quint8 byte) {
        switch (m_state) {
        case 0:
            if (byte == 0x80 || byte == 0xFF)
                m_valid = false;
            else if (byte > 0x80)
                m_state = 1;
            return;
        case 1:
            m_state = (byte >= 0x40 && byte <= 0xFE && byte != 0x7F) ? 0
                      : (byte >= 0x30 && byte <= 0x39)               ? 2
                                                                     : -1;
            break;
        case 2:
            m_state = byte >= 0x81 && byte <= 0xFE ? 3 : -1;
            break;
        case 3:
            m_state = byte >= 0x30 && byte <= 0x39 ? 0 : -1;
            break;
        }
        if (m_state < 0) {
            m_valid = false;
            m_state = 0;
        }
    }
    bool valid() const { return m_valid && m_state == 0; }

private:
    int m_state = 0;
    bool m_valid = true;
};

// The first pass over the file, before anything is imported: the structure of its quotes, NUL bytes, and
// for each line whether it is valid text in the encodings the file may be in.
class CsvScan {
public:
    explicit CsvScan(const CsvFormat &format) : m_format(format), m_structure(format.separator) {}

    bool push(char16_t unit) {
        const qint64 line = m_lines.line();
        if (unit == 0)
            return fail(line, QStringLiteral("含有 0 字节，不是文本；UTF-16 文字的文件开头应有字节顺序标记"));
        if (m_structure.push(unit) == CsvStructure::Step::Fault)
            return fail(m_structure.faultLine(), m_structure.fault());
        m_lines.push(unit);
        if (IsWide(m_format.encoding)) {
            // A high surrogate must come right before a low one.
            const bool high = unit >= 0xD800 && unit <= 0xDBFF;
            const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
            if (low != m_highBefore)
                return fail(line, QStringLiteral("不是有效的 UTF-16 文字"));
            m_highBefore = high;
            return true;
        }
        if (LineCounter::isEnd(unit)) {
            endLine(line);
            return true;
        }
        m_utf8.push(quint8(unit));
        m_gbk.push(quint8(unit));
        return true;
    }

    // After the last unit: the file's encoding, or false with the line that broke a rule.
    bool finish(bool oddByte, Encoding *encoding) {
        const qint64 last = m_lines.line();
        if (m_structure.finish() == CsvStructure::Step::Fault)
            return fail(m_structure.faultLine(), m_structure.fault());
        if (IsWide(m_format.encoding)) {
            if (oddByte || m_highBefore)
                return fail(last, QStringLiteral("不是有效的 UTF-16 文字"));
            *encoding = m_format.encoding;
            return true;
        }
        endLine(last);
        if (m_firstNotUtf8 == 0) {
            *encoding = Encoding::Utf8;
            return true;
        }
        if (m_format.marked)
            return fail(m_firstNotUtf8, QStringLiteral("不是有效的 UTF-8 文字，而文件开头标明它是 UTF-8"));
        if (m_firstUtf8 > 0)
            return fail(m_firstUtf8, QStringLiteral("是 UTF-8 文字，而第 %1 行不是；一个文件只能用一种编码，"
                                                    "请用电子表格程序把它重新存为 CSV 后再导入")
                                         .arg(m_firstNotUtf8));
        if (m_firstNeither > 0)
            return fail(m_firstNeither, QStringLiteral("既不是有效的 UTF-8 文字，也不是有效的 GBK 文字"));
        *encoding = Encoding::Gbk;
        return true;
    }

    qint64 faultLine() const { return m_faultLine; }
    const QString &fault() const { return m_fault; }

private:
    bool fail(qint64 line, const QString &fault) {
        m_faultLine = line;
        m_fault = fault;
        return false;
    }

    void endLine(qint64 line) {
        const bool utf8 = m_utf8.valid();
        const bool gbk = m_gbk.valid();
        if (!utf8 && m_firstNotUtf8 == 0)
            m_firstNotUtf8 = line;
        // A line that can only be UTF-8, or reads as Chinese in it.
        if (utf8 && m_utf8.multibyte() && (m_utf8.readsAsChinese() || !gbk) && m_firstUtf8 == 0)
            m_firstUtf8 = line;
        if (!utf8 && !gbk && m_firstNeither == 0)
            m_firstNeither = line;
        m_utf8 = Utf8Line();
        m_gbk = GbkLine();
    }

    CsvFormat m_format;
    CsvStructure m_structure;
    LineCounter m_lines;
    bool m_highBefore = false;
    Utf8Line m_utf8;
    GbkLine m_gbk;
    qint64 m_firstNotUtf8 = 0;
    qint64 m_firstUtf8 = 0;
    qint64 m_firstNeither = 0;
    qint64 m_faultLine = 0;
    QString m_fault;
};

// The byte order mark, if any, and the separator from the first line.
bool ReadFormat(QFile &file, CsvFormat *format, QString *error) {
    const QByteArray head = file.read(3);
    if (head.startsWith("\xEF\xBB\xBF")) {
        *format = {Encoding::Utf8, true, 3};
    } else if (head.startsWith("\xFF\xFE")) {
        *format = {Encoding::Utf16Le, true, 2};
    } else if (head.startsWith("\xFE\xFF")) {
        *format = {Encoding::Utf16Be, true, 2};
    }
    int commas = 0;
    int tabs = 0;
    bool quoted = false;
    bool oddByte = false;
    if (!ForEachUnit(
            file, *format,
            [&](char16_t unit) {
                if (unit == u'"')
                    quoted = !quoted;
                else if (!quoted && LineCounter::isEnd(unit))
                    return false;
                else if (!quoted && unit == u',')
                    commas = std::min(commas + 1, INT_MAX - 1);
                else if (!quoted && unit == u'\t')
                    tabs = std::min(tabs + 1, INT_MAX - 1);
                return true;
            },
            &oddByte, error) &&
        !error->isEmpty())
        return false;
    format->separator = tabs > commas ? u'\t' : u',';
    return true;
}

class CsvBook : public RosterBook {
public:
    bool open(const QString &path, QString *error) {
        m_path = path;
        m_name = QFileInfo(path).completeBaseName();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("不能读取 %1：%2。").arg(path, file.errorString());
            return false;
        }
        QString failure;
        if (!ReadFormat(file, &m_format, &failure)) {
            *error = failure;
            return false;
        }
        CsvScan scan(m_format);
        bool oddByte = false;
        const bool read = ForEachUnit(
            file, m_format, [&](char16_t unit) { return scan.push(unit); }, &oddByte, &failure);
        if (!failure.isEmpty()) {
            *error = failure;
            return false;
        }
        if (!read || !scan.finish(oddByte, &m_format.encoding)) {
            *error = lineFault(scan.faultLine(), scan.fault());
            return false;
        }
        return true;
    }

    QStringList sheetNames() const override { return {m_name}; }

    bool readRoster(const QString &sheet, const RosterRowSink &take, QString *error) override {
        if (SheetIndex({m_name}, sheet) < 0) {
            *error = MissingSheetText(m_path, sheet);
            return false;
        }
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("不能读取 %1：%2。").arg(m_path, file.errorString());
            return false;
        }
        RosterRules rules(m_name, take);
        Records records(rules, m_format.separator);
        QString failure;
        bool oddByte = false;
        bool read = false;
        if (IsWide(m_format.encoding)) {
            read = ForEachUnit(
                file, m_format, [&](char16_t unit) { return records.push(QChar(unit), &failure); }, &oddByte,
                &failure);
        } else {
            read = readDecoded(file, records, &failure);
        }
        if (!read || !records.finish(&failure)) {
            *error = failure;
            return false;
        }
        return rules.finish(error);
    }

private:
    // The records of the decoded text, handed to the rules field by field; only the fields the rules
    // read are kept, each as RosterCellText keeps it.
    class Records {
    public:
        Records(RosterRules &rules, char16_t separator) : m_rules(rules), m_structure(separator) {}

        bool push(QChar c, QString *error) {
            if (!m_started) {
                if (m_record > INT_MAX - 1) {
                    *error = QStringLiteral("CSV 文件的行数超过了 %1 行。").arg(INT_MAX - 1);
                    return false;
                }
                m_rules.startRow(int(m_record));
                m_started = true;
                m_wanted = m_rules.wants(0);
            }
            switch (m_structure.push(c.unicode())) {
            case CsvStructure::Step::Content:
                m_filled = true;
                if (m_wanted)
                    m_text.append(c);
                return true;
            case CsvStructure::Step::FieldEnd:
                if (!endField(error))
                    return false;
                m_column = std::min<qint64>(m_column + 1, kSheetColumns);
                m_wanted = m_rules.wants(int(m_column));
                return true;
            case CsvStructure::Step::RecordEnd:
                return endRecord(error);
            case CsvStructure::Step::None:
            case CsvStructure::Step::Fault: // the first pass found every fault
                return true;
            }
            return true;
        }

        bool finish(QString *error) {
            return m_structure.finish() != CsvStructure::Step::RecordEnd || endRecord(error);
        }

    private:
        bool endField(QString *error) {
            if (!m_filled)
                return true;
            m_width = int(std::min<qint64>(m_column + 1, kSheetColumns));
            m_filled = false;
            return !m_wanted || m_rules.take(int(m_column), m_text.take(), error);
        }

        bool endRecord(QString *error) {
            if (!endField(error) || !m_rules.endRow(m_width, 1, error))
                return false;
            ++m_record;
            m_started = false;
            m_column = 0;
            m_width = 0;
            return true;
        }

        RosterRules &m_rules;
        CsvStructure m_structure;
        qint64 m_record = 1;
        bool m_started = false;
        qint64 m_column = 0;
        int m_width = 0;
        bool m_wanted = false;
        bool m_filled = false;
        RosterCellText m_text;
    };

    QString lineFault(qint64 line, const QString &fault) const {
        return QStringLiteral("CSV 文件 %1 第 %2 行：%3。").arg(m_path).arg(line).arg(fault);
    }

    // GBK and UTF-8 text decoded a line at a time, so that a line the decoder refuses can be named.
    bool readDecoded(QFile &file, Records &records, QString *error) {
        QStringDecoder decoder = m_format.encoding == Encoding::Gbk ? QStringDecoder("GB18030")
                                                                    : QStringDecoder(QStringDecoder::Utf8);
        LineCounter lines;
        QByteArray piece;
        const auto decode = [&] {
            const qint64 line = lines.line();
            for (const char byte : std::as_const(piece))
                lines.push(char16_t(quint8(byte)));
            const QString text = decoder.decode(piece);
            piece.clear();
            if (decoder.hasError()) {
                *error =
                    lineFault(line, m_format.encoding == Encoding::Gbk
                                        ? QStringLiteral("既不是有效的 UTF-8 文字，也不是有效的 GBK 文字")
                                        : QStringLiteral("不是有效的 UTF-8 文字"));
                return false;
            }
            for (const QChar c : text)
                if (!records.push(c, error))
                    return false;
            return true;
        };
        bool oddByte = false;
        return ForEachUnit(
                   file, m_format,
                   [&](char16_t unit) {
                       piece.append(char(unit));
                       // A long line is decoded in pieces too; the decoder keeps a character cut between
                       // them.
                       return (!LineCounter::isEnd(unit) && piece.size() < kChunk) || decode();
                   },
                   &oddByte, error) &&
               (piece.isEmpty() || decode());
    }

    QString m_path;
    QString m_name;
    CsvFormat m_format;
};

} // namespace

std::unique_ptr<RosterBook> OpenCsvRoster(const QString &path, QString *error) {
    return OpenBookAs<CsvBook>(path, error);
}
