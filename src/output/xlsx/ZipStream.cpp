#include "output/xlsx/ZipStream.h"

#include <QIODevice>

#include <zlib.h>

namespace {

constexpr size_t kOutChunk = 64 * 1024;
constexpr quint16 kZip64Extra = 0x0001;
constexpr quint16 kDataDescriptorFlag = 0x0008;
constexpr quint16 kUtf8NamesFlag = 0x0800;
// 1980-01-01 00:00, as other writers of these files give when they have no time to tell.
constexpr quint16 kDosDate = (0 << 9) | (1 << 5) | 1;

void Put16(std::string *out, quint16 value) {
    out->push_back(char(value & 0xFF));
    out->push_back(char(value >> 8));
}

void Put32(std::string *out, quint32 value) {
    Put16(out, quint16(value & 0xFFFF));
    Put16(out, quint16(value >> 16));
}

void Put64(std::string *out, quint64 value) {
    Put32(out, quint32(value & 0xFFFFFFFF));
    Put32(out, quint32(value >> 32));
}

constexpr quint32 kMax32 = 0xFFFFFFFF;

} // namespace

Deflater::Deflater() : m_stream(new z_stream{}) {
    // Level 1: the sheets are repetitive XML, and the time goes into deflating them.
    deflateInit2(m_stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    m_crc = quint32(crc32(0, nullptr, 0));
}

Deflater::~Deflater() {
    deflateEnd(m_stream);
    delete m_stream;
}

void Deflater::reset() {
    deflateReset(m_stream);
    m_crc = quint32(crc32(0, nullptr, 0));
    m_size = 0;
}

void Deflater::write(std::string_view bytes, std::string *out) {
    m_crc = quint32(crc32_z(m_crc, reinterpret_cast<const Bytef *>(bytes.data()), bytes.size()));
    m_size += bytes.size();
    run(bytes, Z_NO_FLUSH, out);
}

void Deflater::finish(bool last, std::string *out) {
    run({}, last ? Z_FINISH : Z_SYNC_FLUSH, out);
}

void Deflater::run(std::string_view bytes, int flush, std::string *out) {
    m_stream->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    m_stream->avail_in = uInt(bytes.size());
    do {
        const size_t at = out->size();
        out->resize(at + kOutChunk);
        m_stream->next_out = reinterpret_cast<Bytef *>(out->data() + at);
        m_stream->avail_out = uInt(kOutChunk);
        deflate(m_stream, flush);
        out->resize(at + kOutChunk - m_stream->avail_out);
        // More output may wait while the last call filled the chunk.
    } while (m_stream->avail_out == 0 || m_stream->avail_in > 0);
}

void ZipStream::put(std::string_view bytes) {
    m_offset += bytes.size();
    // A device that failed keeps failing (AtomicFile); the failure is told in finish().
    if (!m_failed && m_device.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        m_failed = true;
}

void ZipStream::beginEntry(const QByteArray &name, bool zip64) {
    m_entries.push_back({name, zip64, 0, 0, 0, m_offset});
    std::string &h = m_scratch;
    h.clear();
    Put32(&h, 0x04034b50);
    Put16(&h, zip64 ? 45 : 20);
    Put16(&h, kDataDescriptorFlag | kUtf8NamesFlag);
    Put16(&h, Z_DEFLATED);
    Put16(&h, 0); // time
    Put16(&h, kDosDate);
    Put32(&h, 0); // CRC and sizes follow in the data descriptor
    Put32(&h, zip64 ? kMax32 : 0);
    Put32(&h, zip64 ? kMax32 : 0);
    Put16(&h, quint16(name.size()));
    Put16(&h, zip64 ? 20 : 0);
    h.append(name.constData(), size_t(name.size()));
    if (zip64) {
        // Sizes unknown yet: zero here, the data descriptor has them.
        Put16(&h, kZip64Extra);
        Put16(&h, 16);
        Put64(&h, 0);
        Put64(&h, 0);
    }
    put(h);
    m_dataStart = m_offset;
}

void ZipStream::writeDeflated(std::string_view bytes) {
    put(bytes);
}

void ZipStream::endEntry(quint32 crc, quint64 size) {
    Entry &entry = m_entries.back();
    entry.crc = crc;
    entry.compressed = m_offset - m_dataStart;
    entry.size = size;
    std::string &d = m_scratch;
    d.clear();
    Put32(&d, 0x08074b50);
    Put32(&d, crc);
    if (entry.zip64) {
        Put64(&d, entry.compressed);
        Put64(&d, size);
    } else {
        // Without ZIP64 the entry must stay below 4 GiB; the callers open larger ones with it.
        Put32(&d, quint32(entry.compressed));
        Put32(&d, quint32(size));
    }
    put(d);
}

void ZipStream::addEntry(const QByteArray &name, std::string_view bytes) {
    Deflater deflater;
    std::string deflated;
    deflater.write(bytes, &deflated);
    deflater.finish(true, &deflated);
    beginEntry(name, false);
    writeDeflated(deflated);
    endEntry(deflater.crc(), deflater.size());
}

bool ZipStream::finish(QString *error) {
    const quint64 directoryStart = m_offset;
    std::string &c = m_scratch;
    for (const Entry &entry : m_entries) {
        c.clear();
        // The ZIP64 field holds, in this order, only the values too large for their 4 bytes.
        std::string extra;
        const bool bigSize = entry.size >= kMax32;
        const bool bigCompressed = entry.compressed >= kMax32;
        const bool bigOffset = entry.headerOffset >= kMax32;
        if (bigSize)
            Put64(&extra, entry.size);
        if (bigCompressed)
            Put64(&extra, entry.compressed);
        if (bigOffset)
            Put64(&extra, entry.headerOffset);
        Put32(&c, 0x02014b50);
        Put16(&c, (3 << 8) | 45); // made on Unix
        Put16(&c, entry.zip64 || !extra.empty() ? 45 : 20);
        Put16(&c, kDataDescriptorFlag | kUtf8NamesFlag);
        Put16(&c, Z_DEFLATED);
        Put16(&c, 0);
        Put16(&c, kDosDate);
        Put32(&c, entry.crc);
        Put32(&c, bigCompressed ? kMax32 : quint32(entry.compressed));
        Put32(&c, bigSize ? kMax32 : quint32(entry.size));
        Put16(&c, quint16(entry.name.size()));
        Put16(&c, quint16(extra.empty() ? 0 : extra.size() + 4));
        Put16(&c, 0);              // comment
        Put16(&c, 0);              // disk
        Put16(&c, 0);              // internal attributes
        Put32(&c, 0100644u << 16); // a plain file, rw-r--r--
        Put32(&c, bigOffset ? kMax32 : quint32(entry.headerOffset));
        c.append(entry.name.constData(), size_t(entry.name.size()));
        if (!extra.empty()) {
            Put16(&c, kZip64Extra);
            Put16(&c, quint16(extra.size()));
            c += extra;
        }
        put(c);
    }
    const quint64 directorySize = m_offset - directoryStart;
    const quint64 count = m_entries.size();
    // Past these the plain end's fields cannot hold the directory's place, size or count.
    constexpr quint64 kMaxOffset = 0xFFFFFFFE;
    constexpr quint64 kMaxEntries = 0xFFFE;
    const bool zip64End = directoryStart > kMaxOffset || directorySize > kMaxOffset || count > kMaxEntries;
    c.clear();
    if (zip64End) {
        const quint64 recordStart = m_offset;
        Put32(&c, 0x06064b50);
        Put64(&c, 44); // the record's size after this field
        Put16(&c, (3 << 8) | 45);
        Put16(&c, 45);
        Put32(&c, 0);
        Put32(&c, 0);
        Put64(&c, count);
        Put64(&c, count);
        Put64(&c, directorySize);
        Put64(&c, directoryStart);
        Put32(&c, 0x07064b50); // the locator
        Put32(&c, 0);
        Put64(&c, recordStart);
        Put32(&c, 1);
    }
    Put32(&c, 0x06054b50);
    Put16(&c, 0);
    Put16(&c, 0);
    Put16(&c, zip64End ? 0xFFFF : quint16(count));
    Put16(&c, zip64End ? 0xFFFF : quint16(count));
    Put32(&c, zip64End ? kMax32 : quint32(directorySize));
    Put32(&c, zip64End ? kMax32 : quint32(directoryStart));
    Put16(&c, 0);
    put(c);
    if (m_failed)
        *error = m_device.errorString();
    return !m_failed;
}
