#include "settings/XlsRecordScan.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <functional>

namespace {

using CellKind = WorkbookRecords::CellKind;
using CellRecord = WorkbookRecords::Cell;

quint16 Le16(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

quint32 Le32(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

QString Utf16LeText(QByteArrayView bytes) {
    QString text;
    for (qsizetype at = 0; at + 1 < bytes.size(); at += 2)
        text.append(QChar(Le16(bytes, at)));
    return text;
}

// ---- The compound file around the workbook ----

constexpr quint32 kLastRegularSector = 0xFFFFFFFA; // the numbers above mark free and special sectors
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kNoSector = 0xFFFFFFFF;
const QString kFileIncomplete = QStringLiteral("文件不完整");
const QString kFileTableDamaged = QStringLiteral("文件的扇区分配表已损坏");
constexpr int kHeaderFatEntries = 109; // the allocation table's first sectors, listed in the header
constexpr qsizetype kMiniSectorSize = 64;
constexpr qsizetype kDirectoryEntrySize = 128;

// The `size` bytes of `bytes` from `at`, fewer where `bytes` ends early.
QByteArrayView Piece(QByteArrayView bytes, qint64 at, qsizetype size) {
    if (at >= bytes.size())
        return {};
    return bytes.sliced(at, std::min<qint64>(size, bytes.size() - at));
}

// Where a directory entry's stream starts and how long it is.
quint32 EntryStart(QByteArrayView directory, qsizetype entry) {
    return Le32(directory, entry + 116);
}
quint32 EntrySize(QByteArrayView directory, qsizetype entry) {
    return Le32(directory, entry + 120);
}

// Gathers `size` bytes from the chain of `table` that starts at `start`, or with a negative size every
// sector up to the chain's end. `sectorAt` gives a sector's bytes, fewer where the file ends early.
bool ReadChain(QByteArrayView table, quint32 start, qint64 size, qsizetype sectorSize,
               const std::function<QByteArrayView(quint32)> &sectorAt, QByteArray *out, QString *error) {
    const quint32 entries = quint32(table.size() / 4);
    QList<bool> visited(entries, false);
    out->clear();
    for (quint32 sector = start; size < 0 ? sector != kEndOfChain : out->size() < size;
         sector = Le32(table, qsizetype(sector) * 4)) {
        // A chain that ends early, leaves the table or runs in a circle.
        if (sector >= entries || visited[sector]) {
            *error = sector == kEndOfChain ? kFileIncomplete : kFileTableDamaged;
            return false;
        }
        visited[sector] = true;
        const qsizetype wanted = size < 0 ? sectorSize : std::min<qint64>(sectorSize, size - out->size());
        const QByteArrayView bytes = sectorAt(sector);
        if (bytes.size() < wanted) {
            *error = kFileIncomplete;
            return false;
        }
        out->append(bytes.first(wanted));
    }
    return true;
}

// The stream "Workbook" (Excel 97 on) or "Book" (Excel 5 and 95) of a compound file.
FileRead WorkbookStreamOf(const QByteArray &file, QByteArray *stream, QString *error) {
    if (!file.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return FileRead::NotAWorkbook;
    if (file.size() < 512) {
        *error = kFileIncomplete;
        return FileRead::Damaged;
    }
    const quint16 sectorShift = Le16(file, 30);
    const quint16 miniSectorShift = Le16(file, 32);
    if ((sectorShift != 9 && sectorShift != 12) || miniSectorShift != 6) {
        *error = kFileTableDamaged;
        return FileRead::Damaged;
    }
    const qsizetype sectorSize = qsizetype(1) << sectorShift;
    const auto sectorAt = [&](quint32 sector) {
        return Piece(file, (qint64(sector) + 1) * sectorSize, sectorSize); // the header fills sector -1
    };

    // The allocation table's own sectors: the first listed in the header, the rest in a chain of list
    // sectors.
    const quint32 fatSectors = Le32(file, 44);
    if (fatSectors > file.size() / sectorSize) {
        *error = kFileIncomplete;
        return FileRead::Damaged;
    }
    QList<quint32> fatList;
    for (int i = 0; i < kHeaderFatEntries && quint32(fatList.size()) < fatSectors; ++i)
        fatList.append(Le32(file, 76 + 4 * i));
    // A sector number past the end of the file means a cut file; one of the special numbers, a bad table.
    const auto missingSector = [&](quint32 sector) {
        *error = sector < kLastRegularSector ? kFileIncomplete : kFileTableDamaged;
        return FileRead::Damaged;
    };
    quint32 listSector = Le32(file, 68);
    for (quint32 steps = 0; quint32(fatList.size()) < fatSectors; ++steps) {
        const QByteArrayView list = sectorAt(listSector);
        if (steps >= fatSectors)
            return missingSector(kNoSector);
        if (list.size() < sectorSize)
            return missingSector(listSector);
        for (qsizetype at = 0; at + 4 < sectorSize && quint32(fatList.size()) < fatSectors; at += 4)
            fatList.append(Le32(list, at));
        listSector = Le32(list, sectorSize - 4);
    }
    QByteArray fat;
    for (const quint32 sector : std::as_const(fatList)) {
        const QByteArrayView bytes = sectorAt(sector);
        if (bytes.size() < sectorSize)
            return missingSector(sector);
        fat.append(bytes);
    }

    QByteArray directory;
    if (!ReadChain(fat, Le32(file, 48), -1, sectorSize, sectorAt, &directory, error))
        return FileRead::Damaged;
    const auto entryName = [&](qsizetype at) {
        const qsizetype length = std::clamp<qsizetype>(Le16(directory, at + 64), 2, 64) - 2; // less the 0
        return Utf16LeText(QByteArrayView(directory).sliced(at, length));
    };
    qsizetype workbook = -1;
    for (qsizetype at = 0; workbook < 0 && at + kDirectoryEntrySize <= directory.size();
         at += kDirectoryEntrySize) {
        const QString name = entryName(at);
        if (directory[at + 66] == 2 && (name == QLatin1String("Workbook") || name == QLatin1String("Book")))
            workbook = at;
    }
    if (workbook < 0)
        return FileRead::NotAWorkbook;

    const quint32 start = EntryStart(directory, workbook);
    const quint32 size = EntrySize(directory, workbook);
    if (size >= Le32(file, 56))
        return ReadChain(fat, start, size, sectorSize, sectorAt, stream, error) ? FileRead::Workbook
                                                                                : FileRead::Damaged;
    // Short streams live in the small sectors of the mini stream, the root entry's stream.
    QByteArray miniStream;
    QByteArray miniFat;
    if (!ReadChain(fat, EntryStart(directory, 0), EntrySize(directory, 0), sectorSize, sectorAt, &miniStream,
                   error) ||
        !ReadChain(fat, Le32(file, 60), -1, sectorSize, sectorAt, &miniFat, error))
        return FileRead::Damaged;
    const auto miniSectorAt = [&](quint32 sector) {
        return Piece(miniStream, qint64(sector) * kMiniSectorSize, kMiniSectorSize);
    };
    return ReadChain(miniFat, start, size, kMiniSectorSize, miniSectorAt, stream, error) ? FileRead::Workbook
                                                                                         : FileRead::Damaged;
}

// ---- The workbook's records ----

constexpr quint16 kBofRecord = 0x0809;
constexpr quint16 kEofRecord = 0x000A;
constexpr quint16 kSheetRecord = 0x0085;
constexpr quint16 kDimensionRecord = 0x0200;
constexpr quint16 kBoolErrRecord = 0x0205;
constexpr quint16 kSharedStringRecord = 0x00FC;
constexpr quint16 kFilePassRecord = 0x002F;
constexpr quint16 kBiff8Version = 0x0600; // in the globals' BOF; BIFF5 lays out names and ranges otherwise
// FreeXL's record buffer: it takes a longer record for the end of the stream.
constexpr qsizetype kLongestRecord = 8224;

struct CellRecordType {
    quint16 type;
    qsizetype minimumSize;
    CellKind kind;
    qsizetype entrySize; // of each cell of a record that holds a run of cells, else 0
};

constexpr CellRecordType kCellRecordTypes[] = {
    {0x0203, 14, CellKind::Value, 0},        // NUMBER
    {0x027E, 10, CellKind::Value, 0},        // RK
    {0x00BD, 12, CellKind::Value, 6},        // MULRK
    {0x0204, 8, CellKind::Value, 0},         // LABEL
    {0x00FD, 10, CellKind::Value, 0},        // LABELSST
    {0x0201, 6, CellKind::Blank, 0},         // BLANK
    {0x00BE, 8, CellKind::Blank, 2},         // MULBLANK
    {kBoolErrRecord, 8, CellKind::Error, 0}, // BOOLERR, an error value or a logical value
    {0x0006, 20, CellKind::Formula, 0},      // FORMULA
    {0x00D6, 8, CellKind::RichText, 0},      // RSTRING, which FreeXL skips
};

void NoteFault(WorkbookRecords::Sheet *sheet, const QString &fault) {
    if (sheet->fault.isEmpty())
        sheet->fault = fault;
}

void NoteDimensions(QByteArrayView data, bool biff8, WorkbookRecords::Sheet *sheet) {
    if (data.size() < (biff8 ? 14 : 10))
        return NoteFault(sheet, QStringLiteral("声明范围的记录不完整"));
    sheet->declared = true;
    sheet->rowLimit = biff8 ? Le32(data, 4) : Le16(data, 2);
    sheet->columnLimit = Le16(data, biff8 ? 10 : 6);
}

void NoteCells(const CellRecordType &type, QByteArrayView data, WorkbookRecords::Sheet *sheet) {
    if (data.size() < type.minimumSize)
        return NoteFault(sheet, QStringLiteral("有不完整的单元格记录"));
    CellRecord cell{type.kind};
    if (type.type == kBoolErrRecord) {
        cell.kind = data[7] ? CellKind::Error : CellKind::Logical;
        cell.code = quint8(data[6]);
    }
    const int row = Le16(data, 0);
    const int first = Le16(data, 2);
    int last = first;
    if (type.entrySize > 0) {
        // Row, first column, the entries, last column.
        const qsizetype entryBytes = data.size() - 6;
        last = Le16(data, data.size() - 2);
        if (entryBytes % type.entrySize != 0 || last - first + 1 != entryBytes / type.entrySize)
            return NoteFault(sheet, QStringLiteral("第 %1 行有不完整的单元格记录").arg(row + 1));
    }
    // FreeXL keeps values, error and logical cells in the declared range and gives up on one outside it.
    const bool stored =
        cell.kind == CellKind::Value || cell.kind == CellKind::Error || cell.kind == CellKind::Logical;
    sheet->lastRow = std::max(sheet->lastRow, row);
    for (int column = first; column <= last; ++column) {
        if (stored && sheet->declared &&
            (quint32(row) >= sheet->rowLimit || quint32(column) >= sheet->columnLimit))
            NoteFault(sheet, CellName(row + 1, column) + QStringLiteral("超出了工作表声明的范围"));
        if (column >= kXlsColumns)
            continue;
        if (size_t(row) >= sheet->values.size())
            sheet->values.resize(size_t(row) + 1);
        // A later record replaces an earlier one of the same cell, as in FreeXL.
        sheet->values[size_t(row)].set(size_t(column), cell.kind == CellKind::Value);
        if (cell.kind == CellKind::Value || cell.kind == CellKind::Blank)
            sheet->cells.remove({row, column});
        else
            sheet->cells.insert({row, column}, cell);
        if (cell.kind != CellKind::Blank)
            sheet->lastCellRow = std::max(sheet->lastCellRow, row);
    }
}

// Adds the sheet a BOUNDSHEET record lists; `*starts` maps where its records begin to its index.
bool AddSheet(QByteArrayView data, bool biff8, WorkbookRecords *book, QHash<quint32, int> *starts) {
    if (data.size() < 8)
        return false;
    // The name: a count of characters, in BIFF8 a flag for two bytes a character, and the characters.
    const qsizetype length = quint8(data[6]);
    const bool wide = biff8 && (data[7] & 1);
    const qsizetype at = biff8 ? 8 : 7;
    const qsizetype bytes = wide ? 2 * length : length;
    if (data.size() < at + bytes)
        return false;
    WorkbookRecords::Sheet sheet;
    sheet.name = wide ? Utf16LeText(data.sliced(at, bytes)) : QString::fromLatin1(data.sliced(at, bytes));
    starts->insert(Le32(data, 0), int(book->sheets.size()));
    book->sheets.append(sheet);
    return true;
}

// Walks the records of the stream in order, as FreeXL reads them, and stops where FreeXL stops.
void WalkRecords(const QByteArray &stream, WorkbookRecords *book) {
    QHash<quint32, int> starts;
    bool biff8 = true;
    bool inGlobals = false;
    int sheet = -1; // the sheet whose records these are
    int depth = 0;  // of nested substreams: a chart's records sit inside its sheet's
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = Le16(stream, at);
        const quint16 size = Le16(stream, at + 2);
        if ((type == 0 && size == 0) || size > kLongestRecord || at + 4 + size > stream.size())
            return;
        const QByteArrayView data = QByteArrayView(stream).sliced(at + 4, size);
        const qsizetype start = at;
        at += 4 + size;
        if (depth == 0) {
            // Every part of the stream starts with a BOF record; FreeXL refuses anything else there.
            if (type != kBofRecord)
                return;
            inGlobals = start == 0;
            if (inGlobals)
                biff8 = size >= 2 && Le16(data, 0) == kBiff8Version;
            sheet = starts.value(quint32(start), -1);
            depth = 1;
        } else if (type == kBofRecord) {
            ++depth;
        } else if (type == kEofRecord) {
            if (--depth == 0 && inGlobals)
                book->complete = true;
            else if (depth == 0 && sheet >= 0)
                book->sheets[sheet].complete = true;
        } else if (depth > 1) {
            continue;
        } else if (inGlobals) {
            if (type == kSheetRecord && !AddSheet(data, biff8, book, &starts))
                return;
            if (type == kSharedStringRecord && data.size() >= 8)
                book->sharedStringCount = Le32(data, 4);
            if (type == kFilePassRecord)
                book->encrypted = true;
        } else if (sheet >= 0) {
            WorkbookRecords::Sheet *target = &book->sheets[sheet];
            if (type == kDimensionRecord)
                NoteDimensions(data, biff8, target);
            const auto cellType = std::find_if(std::begin(kCellRecordTypes), std::end(kCellRecordTypes),
                                               [&](const CellRecordType &t) { return t.type == type; });
            if (cellType != std::end(kCellRecordTypes))
                NoteCells(*cellType, data, target);
        }
    }
}

} // namespace

WorkbookRecords::Cell WorkbookRecords::Sheet::cellAt(int row, int column) const {
    const auto found = cells.constFind({row, column});
    if (found != cells.cend())
        return *found;
    const bool value = row >= 0 && size_t(row) < values.size() && column >= 0 && column < kXlsColumns &&
                       values[size_t(row)].test(size_t(column));
    return {value ? CellKind::Value : CellKind::Blank};
}

QString ColumnName(int column) {
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString CellName(int sheetRow, int column) {
    return QStringLiteral("第 %1 行第 %2 列").arg(sheetRow).arg(ColumnName(column));
}

FileRead ReadWorkbookStream(const QString &path, QByteArray *stream, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return FileRead::Damaged;
    }
    // Mapped rather than read: a county's workbook is then not held twice, as file and as stream.
    if (uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr)
        return WorkbookStreamOf(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), file.size()),
                                stream, error);
    return WorkbookStreamOf(file.readAll(), stream, error);
}

FileRead ReadWorkbookRecords(const QString &path, WorkbookRecords *book, QString *error) {
    QByteArray stream;
    const FileRead read = ReadWorkbookStream(path, &stream, error);
    if (read != FileRead::Workbook)
        return read;
    WalkRecords(stream, book);
    if (!book->complete) {
        *error = QStringLiteral("工作簿的全局记录不完整");
        return FileRead::Damaged;
    }
    return FileRead::Workbook;
}

QString SheetDamage(const WorkbookRecords::Sheet &sheet) {
    if (!sheet.fault.isEmpty())
        return sheet.fault;
    if (sheet.complete)
        return {};
    return sheet.lastRow < 0 ? QStringLiteral("在第一行之前中断")
                             : QStringLiteral("在第 %1 行之后中断").arg(sheet.lastRow + 1);
}

QString ErrorValueName(quint8 code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("（代码 %1）").arg(code);
    }
}
