#include "output/xls/CompoundFile.h"

#include <QtEndian>

#include <cstring>

namespace {

// Special values of the allocation table and the sector fields.
constexpr quint32 kDifatSect = 0xFFFFFFFC;  // a sector holding part of the FAT sector list
constexpr quint32 kFatSect = 0xFFFFFFFD;    // a sector holding part of the FAT
constexpr quint32 kEndOfChain = 0xFFFFFFFE; // last sector of a chain
constexpr quint32 kFreeSect = 0xFFFFFFFF;   // unused sector
constexpr quint32 kNoStream = 0xFFFFFFFF;   // no sibling or child in the directory tree

constexpr int kEntriesPerSector = CompoundFile::kSectorSize / 4;
// The header lists the first 109 FAT sectors; each further list sector holds 127 and a link.
constexpr quint32 kHeaderDifatEntries = 109;
constexpr quint32 kDifatEntriesPerSector = kEntriesPerSector - 1;
constexpr int kDirectoryEntrySize = 128;

// Directory entry object types.
constexpr quint8 kStreamObject = 2;
constexpr quint8 kRootStorageObject = 5;
constexpr quint8 kBlack = 1; // red-black tree colour; a single child is trivially black

quint32 DivideUp(quint64 value, quint64 by) {
    return quint32((value + by - 1) / by);
}

void Put16(QByteArray &out, int at, quint16 value) {
    qToLittleEndian(value, out.data() + at);
}
void Put32(QByteArray &out, int at, quint32 value) {
    qToLittleEndian(value, out.data() + at);
}
void Put64(QByteArray &out, int at, quint64 value) {
    qToLittleEndian(value, out.data() + at);
}

QByteArray DirectoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint64 size) {
    QByteArray entry(kDirectoryEntrySize, '\0');
    const QString shortName = name.left(31); // 32 UTF-16 units including the terminating zero
    for (int i = 0; i < shortName.size(); ++i)
        Put16(entry, 2 * i, shortName.at(i).unicode());
    Put16(entry, 64, quint16(2 * (shortName.size() + 1)));
    entry[66] = char(type);
    entry[67] = char(kBlack);
    Put32(entry, 68, kNoStream);
    Put32(entry, 72, kNoStream);
    Put32(entry, 76, child);
    Put32(entry, 116, start);
    Put64(entry, 120, size);
    return entry;
}

} // namespace

CompoundFile::CompoundFile(const QString &streamName, quint64 streamSize)
    : m_streamName(streamName), m_streamSize(streamSize), m_storedSize(qMax(streamSize, kMiniStreamCutoff)),
      m_streamSectors(DivideUp(m_storedSize, kSectorSize)) {
    // The FAT covers its own sectors and the list sectors too, so grow both until they settle.
    for (;;) {
        const quint64 sectors = quint64(m_streamSectors) + 1 + m_fatSectors + m_difatSectors;
        const quint32 fat = DivideUp(sectors, kEntriesPerSector);
        const quint32 difat =
            fat > kHeaderDifatEntries ? DivideUp(fat - kHeaderDifatEntries, kDifatEntriesPerSector) : 0;
        if (fat == m_fatSectors && difat == m_difatSectors)
            break;
        m_fatSectors = fat;
        m_difatSectors = difat;
    }
}

QByteArray CompoundFile::header() const {
    QByteArray header(kSectorSize, '\0');
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.data(), kSignature, sizeof kSignature);
    Put16(header, 24, 0x003E); // minor version
    Put16(header, 26, 0x0003); // major version 3: 512-byte sectors
    Put16(header, 28, 0xFFFE); // little-endian byte order mark
    Put16(header, 30, 9);      // sector size 2^9
    Put16(header, 32, 6);      // mini sector size 2^6
    Put32(header, 44, m_fatSectors);
    Put32(header, 48, m_streamSectors); // the directory sector follows the stream
    Put32(header, 56, quint32(kMiniStreamCutoff));
    Put32(header, 60, kEndOfChain); // no mini FAT
    Put32(header, 68, m_difatSectors ? fatSector(m_fatSectors) : kEndOfChain);
    Put32(header, 72, m_difatSectors);
    for (quint32 i = 0; i < kHeaderDifatEntries; ++i)
        Put32(header, 76 + 4 * i, i < m_fatSectors ? fatSector(i) : kFreeSect);
    return header;
}

QByteArray CompoundFile::directory() const {
    QByteArray sector;
    sector += DirectoryEntry(QStringLiteral("Root Entry"), kRootStorageObject, 1, kEndOfChain, 0);
    sector += DirectoryEntry(m_streamName, kStreamObject, kNoStream, 0, m_storedSize);
    // Unused entries: empty names and no tree links.
    for (int i = 2; i < kSectorSize / kDirectoryEntrySize; ++i) {
        QByteArray unused(kDirectoryEntrySize, '\0');
        Put32(unused, 68, kNoStream);
        Put32(unused, 72, kNoStream);
        Put32(unused, 76, kNoStream);
        sector += unused;
    }
    return sector;
}

QByteArray CompoundFile::trailer() const {
    const qsizetype padding = qsizetype(quint64(m_streamSectors) * kSectorSize - m_streamSize);
    QByteArray out(padding, '\0');
    out += directory();

    QByteArray fat(qsizetype(m_fatSectors) * kSectorSize, char(0xFF)); // every entry kFreeSect
    for (quint32 i = 0; i < m_streamSectors; ++i)
        Put32(fat, 4 * i, i + 1 < m_streamSectors ? i + 1 : kEndOfChain);
    Put32(fat, 4 * m_streamSectors, kEndOfChain); // the one directory sector
    for (quint32 i = 0; i < m_fatSectors; ++i)
        Put32(fat, 4 * fatSector(i), kFatSect);
    for (quint32 i = 0; i < m_difatSectors; ++i)
        Put32(fat, 4 * fatSector(m_fatSectors + i), kDifatSect);
    out += fat;

    QByteArray difat(qsizetype(m_difatSectors) * kSectorSize, char(0xFF));
    for (quint32 i = kHeaderDifatEntries; i < m_fatSectors; ++i) {
        const quint32 listIndex = i - kHeaderDifatEntries;
        const quint32 sector = listIndex / kDifatEntriesPerSector;
        const quint32 slot = listIndex % kDifatEntriesPerSector;
        Put32(difat, int(sector * kSectorSize + 4 * slot), fatSector(i));
    }
    for (quint32 i = 0; i < m_difatSectors; ++i) {
        const quint32 next = i + 1 < m_difatSectors ? fatSector(m_fatSectors + i + 1) : kEndOfChain;
        Put32(difat, int(i * kSectorSize + 4 * kDifatEntriesPerSector), next);
    }
    out += difat;
    return out;
}
