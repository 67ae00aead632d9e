/*
 * Opens a ZIP package and feeds its XML parts to a caller's reader function. open() reads the
 * directory into m_entries, and has() and readXml() work from that, so a successful open() comes
 * first. readXml() refuses a part by what its directory entry says, then lets a PartDevice unpack
 * it while the XML reader pulls. Each chunk is counted, added to the checksum and run through
 * XmlBounds before the XML reader gets it, so little is held in memory at once. The device keeps
 * the first fault it meets, and readXml() reports that ahead of the reader's own error.
 */
#include "settings/ZipPackage.h"

#include "settings/RosterSheet.h"

#include <zlib.h>

#include <QFile>
#include <QIODevice>
#include <QXmlStreamReader>
#include <QtEndian>

#include <algorithm>

namespace {

// The fixed parts of the ZIP structures; names, extra fields and comments come on top.
constexpr qint64 kEndRecordSize = 22;
// The comment's length is a 16-bit field.
constexpr qint64 kMaxCommentSize = 0xFFFF;
constexpr qint64 kZip64LocatorSize = 20;
constexpr qint64 kZip64EndRecordSize = 56;
constexpr qint64 kDirectoryEntrySize = 46;
constexpr qint64 kLocalHeaderSize = 30;
// A roster package lists a few dozen parts; a directory this large is no office file's.
constexpr qint64 kDirectoryLimit = 16 * 1024 * 1024;
// The most that is read from the file, and the most that is unpacked, in one go.
constexpr qint64 kChunk = 64 * 1024;
// Below this a ratio says nothing: a few kilobytes of repeated markup pack tightly.
constexpr quint64 kRatioFloor = 1024 * 1024;
// All ones in a 32-bit field means that the value stands in a ZIP64 structure instead.
constexpr quint32 kNo32 = 0xFFFFFFFF;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
// Bit 0 of an entry's flags.
constexpr quint16 kEncrypted = 1;

// These three read without a check; the caller has made sure of the bytes.
quint16 Le16(const char *at) {
    return qFromLittleEndian<quint16>(at);
}
quint32 Le32(const char *at) {
    return qFromLittleEndian<quint32>(at);
}
quint64 Le64(const char *at) {
    return qFromLittleEndian<quint64>(at);
}

// The `size` bytes of `file` at `offset`; false when the file ends before them.
bool ReadAt(QFile &file, quint64 offset, quint64 size, QByteArray *bytes) {
    const quint64 fileSize = quint64(file.size());
    // The size is compared with what is left after `offset`, because the sum of two 64-bit values
    // from the file could wrap around to a small number.
    if (offset > fileSize || size > fileSize - offset || !file.seek(qint64(offset)))
        return false;
    *bytes = file.read(qint64(size));
    return quint64(bytes->size()) == size;
}

// The ZIP64 values of a directory entry, which stand in its extra field for those that are all ones.
bool ReadZip64Extra(QByteArrayView extra, ZipPackage::Entry *entry) {
    // The field is a run of blocks, each an id, a length and that many bytes. Up to 3 bytes left
    // at the end are too few for a block and are passed over.
    for (qsizetype at = 0; at + 4 <= extra.size();) {
        const quint16 id = Le16(extra.data() + at);
        const qsizetype length = Le16(extra.data() + at + 2);
        if (at + 4 + length > extra.size())
            return false;
        if (id == 1) {
            qsizetype field = at + 4;
            // The order is fixed and only the values that are all ones are present. If just the
            // packed size and the offset are, the block's first 8 bytes are the packed size and
            // the next 8 the offset.
            for (quint64 *value : {&entry->size, &entry->packedSize, &entry->headerOffset}) {
                if (*value != kNo32)
                    continue;
                if (field + 8 > at + 4 + length)
                    return false;
                *value = Le64(extra.data() + field);
                field += 8;
            }
        }
        at += 4 + length;
    }
    return true;
}

// The package's directory by part name; `*fault` says what is wrong with it.
bool ReadDirectory(QFile &file, QHash<QString, ZipPackage::Entry> *entries, QString *fault) {
    const qint64 fileSize = file.size();
    // The end record is the last thing in the file but for its comment, so the last 22 + 65535
    // bytes are sure to contain it.
    const qint64 tailSize = std::min(fileSize, kEndRecordSize + kMaxCommentSize);
    QByteArray tail;
    if (!ReadAt(file, quint64(fileSize - tailSize), quint64(tailSize), &tail)) {
        *fault = QStringLiteral("文件读不出来");
        return false;
    }
    qsizetype at = tail.lastIndexOf("PK\x05\x06");
    // A match too close to the end to be a whole record is some other data, such as the comment's,
    // and the search goes on before it. At 0 it must stop, since a start of -1 would mean the end
    // of the array again.
    while (at >= 0 && at + kEndRecordSize > tail.size())
        at = at > 0 ? tail.lastIndexOf("PK\x05\x06", at - 1) : -1;
    if (at < 0) {
        *fault = QStringLiteral("找不到压缩包的目录，文件不完整");
        return false;
    }
    const char *end = tail.constData() + at;
    // The tail's place in the file added, for the ZIP64 locator is found relative to the end
    // record.
    const quint64 endOffset = quint64(fileSize - tailSize + at);
    quint64 disk = Le16(end + 4);
    quint64 directoryDisk = Le16(end + 6);
    quint64 count = Le16(end + 10);
    quint64 directorySize = Le32(end + 12);
    quint64 directoryOffset = Le32(end + 16);
    // One such value is enough to turn to the ZIP64 record, and then all five are taken from
    // there.
    if (count == 0xFFFF || directorySize == kNo32 || directoryOffset == kNo32) {
        QByteArray locator;
        QByteArray record;
        // The locator stands right before the end record and holds the ZIP64 record's offset at
        // byte 8. The first test keeps the subtraction from wrapping below zero.
        if (endOffset < kZip64LocatorSize ||
            !ReadAt(file, endOffset - kZip64LocatorSize, kZip64LocatorSize, &locator) ||
            !locator.startsWith("PK\x06\x07") ||
            !ReadAt(file, Le64(locator.constData() + 8), kZip64EndRecordSize, &record) ||
            !record.startsWith("PK\x06\x06")) {
            *fault = QStringLiteral("压缩包的 ZIP64 目录读不出来");
            return false;
        }
        disk = Le32(record.constData() + 16);
        directoryDisk = Le32(record.constData() + 20);
        count = Le64(record.constData() + 32);
        directorySize = Le64(record.constData() + 40);
        directoryOffset = Le64(record.constData() + 48);
    }
    if (disk != 0 || directoryDisk != 0) {
        *fault = QStringLiteral("它是分卷压缩包的一卷");
        return false;
    }
    // Tested before ReadAt, which takes the whole directory into memory.
    if (directorySize > quint64(kDirectoryLimit)) {
        *fault = QStringLiteral("压缩包的目录有 %1 字节，不是办公软件写出的").arg(directorySize);
        return false;
    }
    QByteArray directory;
    if (!ReadAt(file, directoryOffset, directorySize, &directory)) {
        *fault = QStringLiteral("压缩包的目录超出了文件，文件不完整");
        return false;
    }
    qsizetype offset = 0;
    // `count` is only the file's word. Each entry moves on by at least 46 bytes and one that
    // doesn't fit ends the loop, so a huge count can't keep it running.
    for (quint64 index = 0; index < count; ++index) {
        const char *record = directory.constData() + offset;
        if (offset + kDirectoryEntrySize > directory.size() || Le32(record) != 0x02014b50) {
            *fault = QStringLiteral("压缩包的目录不完整");
            return false;
        }
        ZipPackage::Entry entry;
        entry.flags = Le16(record + 8);
        entry.method = Le16(record + 10);
        entry.crc = Le32(record + 16);
        entry.packedSize = Le32(record + 20);
        entry.size = Le32(record + 24);
        entry.headerOffset = Le32(record + 42);
        const qsizetype nameSize = Le16(record + 28);
        const qsizetype extraSize = Le16(record + 30);
        const qsizetype commentSize = Le16(record + 32);
        // The three lengths are 16-bit values and the directory is at most 16 MB, so this can't
        // overflow. It is tested before the name and the extra field are read.
        const qsizetype next = offset + kDirectoryEntrySize + nameSize + extraSize + commentSize;
        if (next > directory.size() ||
            !ReadZip64Extra(QByteArrayView(record + kDirectoryEntrySize + nameSize, extraSize), &entry)) {
            *fault = QStringLiteral("压缩包的目录不完整");
            return false;
        }
        const QString name = QString::fromUtf8(record + kDirectoryEntrySize, nameSize);
        // Two parts of one name would let two readers see two different workbooks.
        if (entries->contains(name)) {
            *fault = QStringLiteral("压缩包中有两个 %1").arg(name);
            return false;
        }
        entries->insert(name, entry);
        offset = next;
    }
    return true;
}

// What Qt's XML reader would hold whole, bounded as the bytes go by: each token (a text, a tag, a comment,
// a CDATA section, a processing instruction), the depth of the elements, and no document type, whose
// declarations a roster never needs.
class XmlBounds {
public:
    // False at the first byte past a bound, with `*fault` in words that follow the part's name.
    bool scan(const char *data, qint64 size, QString *fault) {
        // State and count live in the object, so a chunk may end in the middle of a token. The
        // count starts at a '<' and runs on through the text behind the tag, up to the next '<'.
        for (qint64 i = 0; i < size; ++i) {
            const char c = data[i];
            if (++m_length > ZipPackage::kTokenLimit) {
                *fault = QStringLiteral("有一段长于 %1 MB 的文字或标记")
                             .arg(ZipPackage::kTokenLimit / (1024 * 1024));
                return false;
            }
            if (!step(c, fault))
                return false;
        }
        return true;
    }

private:
    // Open is just after '<', Bang after "<!" and BangDash after "<!-"; Section is a CDATA section
    // and Quoted an attribute's value.
    enum class State { Text, Open, Bang, BangDash, Tag, Quoted, Comment, Section, Instruction };

    bool step(char c, QString *fault) {
        switch (m_state) {
        case State::Text:
            if (c == '<') {
                m_state = State::Open;
                // The '<' itself is the new token's first byte.
                m_length = 1;
            }
            return true;
        case State::Open:
            // Kept because the byte may matter at the end of the token: the '/' of an end tag or
            // the '?' of an instruction.
            m_last = c;
            m_run = 0;
            m_state = c == '!' ? State::Bang : c == '?' ? State::Instruction : State::Tag;
            m_endTag = c == '/';
            return true;
        case State::Bang:
            // Only a comment or a CDATA section goes on with one of these two; in "<!DOCTYPE" the
            // D ends the scan.
            if (c != '-' && c != '[') {
                *fault = QStringLiteral("含有文档类型声明");
                return false;
            }
            m_state = c == '-' ? State::BangDash : State::Section;
            return true;
        case State::BangDash:
            // The byte is taken for the second dash unseen. m_run is still 0, so the opening
            // dashes don't count towards the closing "-->".
            m_state = State::Comment;
            return true;
        case State::Comment:
        case State::Section:
            // Two or more will do, as a section may end in "]]]>", where the first bracket is
            // text.
            if (c == '>' && m_run >= 2)
                m_state = State::Text;
            else
                m_run = c == (m_state == State::Comment ? '-' : ']') ? m_run + 1 : 0;
            return true;
        case State::Instruction:
            if (c == '>' && m_last == '?')
                m_state = State::Text;
            m_last = c;
            return true;
        case State::Tag:
            // A '>' inside quotes doesn't end the tag, as in <c t="a>b">. With the quote kept as
            // m_last, a '/' at the end of a value isn't mistaken for that of an empty element.
            if (c == '"' || c == '\'') {
                m_state = State::Quoted;
                m_quote = c;
                m_last = c;
            } else if (c == '>') {
                m_state = State::Text;
                // </a> goes one level up, <a> one down, and <a/> leaves the depth as it is.
                if (m_endTag) {
                    --m_depth;
                } else if (m_last != '/' && ++m_depth > ZipPackage::kDepthLimit) {
                    *fault = QStringLiteral("元素嵌套超过 %1 层").arg(ZipPackage::kDepthLimit);
                    return false;
                }
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                m_last = c;
            }
            return true;
        case State::Quoted:
            // Only the same kind of quote closes the value; the other is part of it.
            if (c == m_quote)
                m_state = State::Tag;
            return true;
        }
        return true;
    }

    State m_state = State::Text;
    // Bytes since the last '<', that one included.
    qint64 m_length = 0;
    // In a tag, the last byte outside quoted values and white space; in an instruction, the byte
    // before.
    char m_last = 0;
    char m_quote = 0;
    // How many '-' or ']' stand directly before the current byte.
    int m_run = 0;
    bool m_endTag = false;
    int m_depth = 0;
};

// One part, inflated as it is read, checked against the directory at its end.
class PartDevice : public QIODevice {
public:
    PartDevice(const QString &path, const QString &part, const ZipPackage::Entry &entry)
        : m_path(path), m_part(part), m_entry(entry) {}

    // inflateEnd may only follow an inflateInit2 that succeeded.
    ~PartDevice() override {
        if (m_inflating)
            inflateEnd(&m_stream);
    }

    // Must succeed before the first read: it finds the part's data and opens the device itself.
    bool start(QString *error) {
        m_file.setFileName(m_path);
        if (!m_file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("不能读取 %1：%2。").arg(m_path, m_file.errorString());
            return false;
        }
        QByteArray header;
        if (!ReadAt(m_file, m_entry.headerOffset, kLocalHeaderSize, &header) ||
            Le32(header.constData()) != 0x04034b50) {
            *error = DamagedText(m_path, QStringLiteral("%1 的文件头不对").arg(m_part));
            return false;
        }
        // The name and extra field lengths come from the local header, since its extra field may
        // differ from the directory's. A header at 0 with a 19-byte name and no extra field puts
        // the data at 49.
        const quint64 dataStart = m_entry.headerOffset + kLocalHeaderSize + Le16(header.constData() + 26) +
                                  Le16(header.constData() + 28);
        // Compared by subtraction again, as the packed size may be any 64-bit value.
        if (dataStart > quint64(m_file.size()) || m_entry.packedSize > quint64(m_file.size()) - dataStart ||
            !m_file.seek(qint64(dataStart))) {
            *error = DamagedText(m_path, QStringLiteral("%1 不完整，文件被截断了").arg(m_part));
            return false;
        }
        m_packedLeft = m_entry.packedSize;
        if (m_entry.method == kDeflated) {
            // Negative window bits mean a bare deflate stream, without the zlib header and trailer
            // that ZIP leaves out.
            if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK) {
                *error = DamagedText(m_path, QStringLiteral("%1 解压不出来").arg(m_part));
                return false;
            }
            m_inflating = true;
        }
        return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // Bytes only go forward, which the running length and checksum depend on.
    bool isSequential() const override { return true; }
    const QString &fault() const { return m_fault; }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        // Once a fault is set or the end is reached, there is nothing more, however often the
        // reader asks.
        if (!m_fault.isEmpty() || m_done)
            return -1;
        const qint64 produced = m_entry.method == kStored ? copy(data, maxSize) : inflated(data, maxSize);
        if (produced < 0)
            return -1;
        m_produced += quint64(produced);
        m_crc = crc32(m_crc, reinterpret_cast<const Bytef *>(data), uInt(produced));
        QString reason;
        // Tested on each chunk, so unpacking stops soon after the promised size and not at the end
        // of the stream.
        if (m_produced > m_entry.size)
            return damaged(QStringLiteral("解压出的数据比目录中写的多"));
        // The scan comes before the bytes are handed over, so the XML reader never gets a chunk
        // that breaks a bound.
        if (!m_bounds.scan(data, produced, &reason)) {
            m_fault = QStringLiteral("不能导入 %1：其中的 %2 %3，不是电子表格程序写出的。")
                          .arg(m_path, m_part, reason);
            return -1;
        }
        // Length and checksum can be judged only at the end. If they are wrong, the last chunk is
        // held back, but earlier ones have already been parsed.
        if (m_done && (m_produced != m_entry.size || m_crc != m_entry.crc))
            return damaged(QStringLiteral("与目录中写的长度或校验和不符"));
        // An end that comes without bytes has to be -1, because 0 would only mean that nothing is
        // there yet.
        return produced > 0 || !m_done ? produced : -1;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Returns -1 so that callers can set the fault and leave in one statement.
    qint64 damaged(const QString &what) {
        m_fault = DamagedText(m_path, QStringLiteral("%1 %2").arg(m_part, what));
        return -1;
    }

    qint64 copy(char *data, qint64 maxSize) {
        // An empty part wants 0 bytes, reads nothing and is done at once.
        const qint64 wanted = qint64(std::min<quint64>(quint64(maxSize), m_packedLeft));
        if (wanted > 0 && m_file.read(data, wanted) != wanted)
            return damaged(QStringLiteral("读不出来"));
        m_packedLeft -= quint64(wanted);
        m_done = m_packedLeft == 0;
        return wanted;
    }

    qint64 inflated(char *data, qint64 maxSize) {
        // The cap also makes the size fit zlib's 32-bit counter.
        const uInt room = uInt(std::min<qint64>(maxSize, kChunk));
        m_stream.next_out = reinterpret_cast<Bytef *>(data);
        m_stream.avail_out = room;
        // inflate may use up input without giving any output, so it is called until there is at
        // least one byte, the end or a fault.
        while (m_stream.avail_out == room) {
            // More is read only when zlib has used up the last piece, since next_in points into
            // m_input and replacing that would drop the unused bytes.
            if (m_stream.avail_in == 0 && m_packedLeft > 0) {
                m_input = m_file.read(qint64(std::min<quint64>(kChunk, m_packedLeft)));
                if (m_input.isEmpty())
                    return damaged(QStringLiteral("读不出来"));
                m_packedLeft -= quint64(m_input.size());
                m_stream.next_in = reinterpret_cast<Bytef *>(m_input.data());
                m_stream.avail_in = uInt(m_input.size());
            }
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            // Leaves the loop even without output; readData() then checks the totals.
            if (status == Z_STREAM_END) {
                m_done = true;
                break;
            }
            // Z_BUF_ERROR alone just means no progress and is cured by more input. With none left
            // in the file, the stream was cut off.
            if (status == Z_BUF_ERROR && m_stream.avail_in == 0 && m_packedLeft == 0)
                return damaged(QStringLiteral("压缩数据不完整"));
            if (status != Z_OK && status != Z_BUF_ERROR)
                return damaged(QStringLiteral("压缩数据已损坏"));
        }
        // What was filled: with room for 65536 and 60000 still free, 5536 bytes.
        return qint64(room - m_stream.avail_out);
    }

    QString m_path;
    QString m_part;
    ZipPackage::Entry m_entry;
    QFile m_file;
    // Zeroed, as inflateInit2 reads the allocator and input fields.
    z_stream m_stream{};
    bool m_inflating = false;
    // Must stay unchanged while m_stream still has input.
    QByteArray m_input;
    // Packed bytes not yet taken from the file; for a deflated part some already taken may still
    // wait in m_input.
    quint64 m_packedLeft = 0;
    quint64 m_produced = 0;
    uLong m_crc = crc32(0, nullptr, 0);
    bool m_done = false;
    XmlBounds m_bounds;
    QString m_fault;
};

} // namespace

QString ZlibVersion() {
    // The version of the library in use at run time, not that of the header compiled against.
    return QString::fromLatin1(zlibVersion());
}

// `notThisType` is the kind of file the message says this one is not. After a failure there are no
// entries, not even those of a package opened before.
bool ZipPackage::open(const QString &path, const QString &notThisType, QString *error) {
    m_path = path;
    m_entries.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("不能读取 %1：%2。").arg(path, file.errorString());
        return false;
    }
    // A package begins with its first part's local header. Testing that first gives a file of
    // another type its own message instead of one about damage.
    if (file.read(4) != QByteArrayLiteral("PK\x03\x04")) {
        *error = QStringLiteral("不能打开 %1：它不是 %2。").arg(path, notThisType);
        return false;
    }
    QString fault;
    if (!ReadDirectory(file, &m_entries, &fault)) {
        // ReadDirectory may have added entries before it met the fault.
        m_entries.clear();
        *error = DamagedText(path, fault);
        return false;
    }
    return true;
}

bool ZipPackage::has(const QString &part) const {
    // The name has to match exactly, upper and lower case included.
    return m_entries.contains(part);
}

bool ZipPackage::readXml(const QString &part, qint64 limit,
                         const std::function<bool(QXmlStreamReader &xml, QString *error)> &read,
                         QString *error) const {
    // What `read` has gathered counts only if this returns true, because a fault may show up after
    // it has seen part of the data.
    const auto found = m_entries.constFind(part);
    if (found == m_entries.cend()) {
        *error = DamagedText(m_path, QStringLiteral("缺少 %1").arg(part));
        return false;
    }
    const Entry &entry = *found;
    if (entry.flags & kEncrypted) {
        *error = QStringLiteral("不能导入 %1：其中的 %2 加了密。").arg(m_path, part);
        return false;
    }
    // A stored part is a plain copy, so its two sizes must agree.
    if ((entry.method != kStored && entry.method != kDeflated) ||
        (entry.method == kStored && entry.packedSize != entry.size)) {
        *error = DamagedText(m_path, QStringLiteral("%1 的压缩方法 %2 不对").arg(part).arg(entry.method));
        return false;
    }
    // This goes by the size in the directory, before anything is unpacked; PartDevice then holds
    // the data to that size. The message rounds the size up, so that 20000001 bytes read as 21 MB
    // and not as the 20 MB that are allowed.
    if (entry.size > quint64(limit)) {
        *error = QStringLiteral("不能导入 %1：其中的 %2 解压后有 %3 MB，名单文件的这一部分最多 %4 MB。")
                     .arg(m_path, part)
                     .arg((entry.size + 999999) / 1000000)
                     .arg(limit / 1000000);
        return false;
    }
    // The packed size is raised to 1 so that a 0 can't be divided by. 3000000 bytes from 10000
    // give a ratio of 300.
    if (entry.size > kRatioFloor &&
        entry.size / std::max<quint64>(entry.packedSize, 1) >= quint64(kRatioLimit)) {
        *error = QStringLiteral("不能导入 %1：其中的 %2 从 %3 字节解压成 %4 字节，压缩比超过 1:%5，"
                                "不是办公软件写出的文件。")
                     .arg(m_path, part)
                     .arg(entry.packedSize)
                     .arg(entry.size)
                     .arg(kRatioLimit);
        return false;
    }
    PartDevice device(m_path, part, entry);
    if (!device.start(error))
        return false;
    QXmlStreamReader xml(&device);
    QString failure;
    // The function's message goes into `failure` first, as a fault of the device or the XML may be
    // the real cause.
    const bool done = read(xml, &failure);
    // The rest of a finished document is read too, so that the part's length and checksum are checked.
    if (done && xml.atEnd() && !xml.hasError()) {
        char rest[4096];
        while (device.read(rest, sizeof rest) > 0) {
        }
    }
    // A fault in the device looks to the XML reader like a document that ends too soon, so the
    // device is asked first.
    if (!device.fault().isEmpty()) {
        *error = device.fault();
        return false;
    }
    if (xml.hasError()) {
        *error = DamagedText(m_path, QStringLiteral("%1 第 %2 行第 %3 列：%4")
                                         .arg(part)
                                         .arg(xml.lineNumber())
                                         .arg(xml.columnNumber())
                                         .arg(xml.errorString()));
        return false;
    }
    if (!done)
        *error = failure;
    return done;
}
