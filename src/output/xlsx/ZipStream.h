#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

class QIODevice;

struct z_stream_s;

// Raw deflate (no zlib header) at the fastest level, the CRC-32 and the sizes counted as it goes.
// Pieces deflated by separate Deflaters, each but the last ended by finish(false), make one valid
// stream when laid one after another: each ends on a byte boundary and never refers to another's bytes.
class Deflater {
public:
    Deflater();
    ~Deflater();
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    // Compresses `bytes` into `out` (appended).
    void write(std::string_view bytes, std::string *out);
    // Ends this piece: the stream's last one when `last`, else one that another may follow.
    void finish(bool last, std::string *out);
    // Starts a new piece, forgetting the counts.
    void reset();

    quint32 crc() const { return m_crc; }
    quint64 size() const { return m_size; } // uncompressed

private:
    void run(std::string_view bytes, int flush, std::string *out);

    z_stream_s *m_stream;
    quint32 m_crc = 0;
    quint64 m_size = 0;
};

// A ZIP archive written front to back into a device that need not seek: each entry's local header,
// its deflated bytes, then a data descriptor with the CRC and sizes; the central directory at the end.
// Entries opened with `zip64` carry 8-byte sizes, so they may pass 4 GiB; the archive's end switches to
// ZIP64 by itself when the directory lies beyond 4 GiB or holds more than 65,535 entries.
class ZipStream {
public:
    explicit ZipStream(QIODevice &device) : m_device(device) {}

    // A whole small entry.
    void addEntry(const QByteArray &name, std::string_view bytes);
    // An entry whose deflated bytes follow through writeDeflated(); ended by endEntry() with the CRC-32
    // and size of the uncompressed bytes.
    void beginEntry(const QByteArray &name, bool zip64);
    void writeDeflated(std::string_view bytes);
    // Counts deflated bytes of the open entry that the caller wrote to the device itself.
    void wroteDeflated(quint64 bytes) { m_offset += bytes; }
    void endEntry(quint32 crc, quint64 size);
    // Writes the central directory. False with the device's reason when any write failed.
    bool finish(QString *error);

    // Bytes written so far (the offset of what comes next).
    quint64 offset() const { return m_offset; }

private:
    struct Entry {
        QByteArray name;
        bool zip64 = false;
        quint32 crc = 0;
        quint64 compressed = 0;
        quint64 size = 0;
        quint64 headerOffset = 0;
    };

    void put(std::string_view bytes);

    QIODevice &m_device;
    std::vector<Entry> m_entries;
    quint64 m_offset = 0;
    quint64 m_dataStart = 0; // where the open entry's deflated bytes began
    bool m_failed = false;
    std::string m_scratch;
};
