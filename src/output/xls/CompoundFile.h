#pragma once

#include <QByteArray>
#include <QString>

// The frame of a compound file (version 3, 512-byte sectors) that holds exactly one stream in the
// root storage. The stream's sectors come first, so a caller can write the header, then the stream's
// bytes as they are produced, then the trailer, without holding the whole file in memory.
//
// Streams shorter than the mini-stream cutoff (4096 bytes) are padded to it and stored as ordinary
// streams: the file then needs no mini stream, and readers accept the padding after the data.
class CompoundFile {
public:
    static constexpr int kSectorSize = 512;
    static constexpr quint64 kMiniStreamCutoff = 4096;
    // Version 3 files keep stream sizes below 2 GB.
    static constexpr quint64 kMaxStreamSize = 0x7FFFFFFF;

    CompoundFile(const QString &streamName, quint64 streamSize);

    // The 512-byte header, written first.
    QByteArray header() const;
    // Everything after the stream's own bytes: the padding of its last sector, the directory, the
    // allocation table (FAT) and, for files over about 7 MB, the sectors that list further FAT sectors.
    QByteArray trailer() const;

private:
    quint32 fatSector(quint32 i) const { return m_streamSectors + 1 + i; }
    QByteArray directory() const;

    QString m_streamName;
    quint64 m_streamSize;
    quint64 m_storedSize;
    quint32 m_streamSectors;
    quint32 m_fatSectors = 0;
    quint32 m_difatSectors = 0;
};
