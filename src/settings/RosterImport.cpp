#include "settings/RosterImport.h"

#include "common/Dialogs.h"
#include "common/SqlHelpers.h"
#include "common/StringHelpers.h"
#include "store/DataModule.h"
#include "store/Transaction.h"

#include <freexl.h>

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>

// FreeXL leaves a formula cell empty, reads an error value or TRUE as 1, and at a damaged record stops
// reading without a word, so that the rest of the sheet reads as empty rows. The import therefore walks
// the workbook's records once more, the way FreeXL walks them, and takes FreeXL's values only where the
// two agree.
struct WorkbookRecords {
    enum class CellKind { Value, Blank, Formula, Error, Logical, RichText };
    struct Cell {
        CellKind kind = CellKind::Blank;
        quint8 code = 0; // of an error value, or the logical value
    };
    struct Sheet {
        QString name;
        bool complete = false; // its end record was reached
        QString fault;         // the first broken record, in words that follow the sheet's name
        int lastRow = -1;      // 0-based, of any cell
        bool declared = false; // the range it declares, which FreeXL holds every value to
        quint32 rowLimit = 0;
        quint32 columnLimit = 0;
        QMap<std::pair<int, int>, Cell> cells; // the data rows' columns A and B, blank cells left out
    };
    bool complete = false; // the workbook's own records, with the list of sheets, reached their end
    QList<Sheet> sheets;   // in the order of the list, as FreeXL numbers them
};

namespace {

using CellKind = WorkbookRecords::CellKind;
using CellRecord = WorkbookRecords::Cell;

// A cell as text. Exam numbers typed as numbers must read as the digits the teacher typed, so numbers
// are written in plain notation, never with an exponent.
QString CellText(const FreeXL_CellValue &cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: {
        const double value = cell.value.double_value + 0.0; // no "-0"
        if (!std::isfinite(value))
            return {};
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    default:
        return {};
    }
}

// Characters as the database's length() counts them.
qsizetype CharacterCount(const QString &text) {
    return text.toUcs4().size();
}

bool CheckLength(const RosterRow &row, const QString &column, const QString &value, int limit,
                 QString *error) {
    if (CharacterCount(value) <= limit)
        return true;
    *error =
        QStringLiteral("第 %1 行的%2“%3”超过 %4 个字符。").arg(row.sheetRow).arg(column, value).arg(limit);
    return false;
}

bool WriteRoster(TDM &dm, const QList<RosterRow> &rows, int *count, QString *error) {
    QSqlQuery &command = dm.ADOC();
    if (!RunSql(command, QStringLiteral("delete from XMK"), error))
        return false;
    const QString insert = QStringLiteral("insert into XMK (考号, 姓名) values (:kh, :xm)");
    if (!command.prepare(insert)) {
        *error = SqlErrorText(insert, command.lastError());
        return false;
    }
    for (const RosterRow &row : rows) {
        command.bindValue(QStringLiteral(":kh"), row.examNo);
        command.bindValue(QStringLiteral(":xm"), row.name);
        if (!command.exec()) {
            *error = QStringLiteral("第 %1 行不能写入名单。\r\n").arg(row.sheetRow) +
                     SqlErrorText(insert, command.lastError());
            command.finish();
            return false;
        }
    }
    command.finish();

    const QString countSql = QStringLiteral("select count(*) from XMK");
    QSqlQuery counter(dm.ADOcon());
    if (!RunSql(counter, countSql, error))
        return false;
    if (!counter.next()) {
        *error = SqlErrorText(countSql, counter.lastError());
        return false;
    }
    *count = counter.value(0).toInt();
    return true;
}

// The busy cursor for a scope; `end` switches it off earlier, before a message box.
class BusyCursor {
public:
    BusyCursor() { SetBusyCursor(true); }
    ~BusyCursor() { end(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
    void end() {
        if (m_on)
            SetBusyCursor(false);
        m_on = false;
    }

private:
    bool m_on = true;
};

QString MissingSheetText(const QString &path, const QString &sheet) {
    return QStringLiteral("工作簿 %1 中没有名为 %2 的工作表。").arg(path, sheet);
}

// Names a column as Excel does: A, B, …, Z, AA, …
QString ColumnName(int column) {
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString CellName(int sheetRow, int column) {
    return QStringLiteral("第 %1 行第 %2 列").arg(sheetRow).arg(ColumnName(column));
}

QString DamagedText(const QString &path, const QString &what) {
    return QStringLiteral("工作簿 %1 已损坏：%2。").arg(path, what);
}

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

// Gathers `size` bytes from the chain of `table` that starts at `start`, or with a negative size every
// sector up to the chain's end. `sectorAt` gives a sector's bytes, fewer where the file ends early.
bool ReadChain(QByteArrayView table, quint32 start, qint64 size, qsizetype sectorSize,
               const std::function<QByteArrayView(quint32)> &sectorAt, QByteArray *out, QString *reason) {
    const quint32 entries = quint32(table.size() / 4);
    QList<bool> visited(entries, false);
    out->clear();
    for (quint32 sector = start; size < 0 ? sector != kEndOfChain : out->size() < size;
         sector = Le32(table, qsizetype(sector) * 4)) {
        // A chain that ends early, leaves the table or runs in a circle.
        if (sector >= entries || visited[sector]) {
            *reason = sector == kEndOfChain ? kFileIncomplete : kFileTableDamaged;
            return false;
        }
        visited[sector] = true;
        const qsizetype wanted = size < 0 ? sectorSize : std::min<qint64>(sectorSize, size - out->size());
        const QByteArrayView bytes = sectorAt(sector);
        if (bytes.size() < wanted) {
            *reason = kFileIncomplete;
            return false;
        }
        out->append(bytes.first(wanted));
    }
    return true;
}

enum class FileRead { Workbook, NotAWorkbook, Damaged };

// The stream "Workbook" (Excel 97 on) or "Book" (Excel 5 and 95) of a compound file.
FileRead ReadWorkbookStream(const QByteArray &file, QByteArray *stream, QString *reason) {
    if (!file.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return FileRead::NotAWorkbook;
    if (file.size() < 512) {
        *reason = kFileIncomplete;
        return FileRead::Damaged;
    }
    const quint16 sectorShift = Le16(file, 30);
    const quint16 miniSectorShift = Le16(file, 32);
    if ((sectorShift != 9 && sectorShift != 12) || miniSectorShift != 6) {
        *reason = kFileTableDamaged;
        return FileRead::Damaged;
    }
    const qsizetype sectorSize = qsizetype(1) << sectorShift;
    const auto sectorAt = [&](quint32 sector) -> QByteArrayView {
        const qint64 at = (qint64(sector) + 1) * sectorSize;
        if (at >= file.size())
            return {};
        return QByteArrayView(file).sliced(at, std::min<qint64>(sectorSize, file.size() - at));
    };

    // The allocation table's own sectors: 109 listed in the header, the rest in a chain of list sectors.
    const quint32 fatSectors = Le32(file, 44);
    if (fatSectors > file.size() / sectorSize) {
        *reason = kFileIncomplete;
        return FileRead::Damaged;
    }
    QList<quint32> fatList;
    for (int i = 0; i < 109 && quint32(fatList.size()) < fatSectors; ++i)
        fatList.append(Le32(file, 76 + 4 * i));
    // A sector number past the end of the file means a cut file; one of the special numbers, a bad table.
    const auto missingSector = [&](quint32 sector) {
        *reason = sector < kLastRegularSector ? kFileIncomplete : kFileTableDamaged;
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
    if (!ReadChain(fat, Le32(file, 48), -1, sectorSize, sectorAt, &directory, reason))
        return FileRead::Damaged;
    const auto entryName = [&](qsizetype at) {
        const qsizetype length = std::clamp<qsizetype>(Le16(directory, at + 64), 2, 64) - 2; // less the 0
        return Utf16LeText(QByteArrayView(directory).sliced(at, length));
    };
    qsizetype workbook = -1;
    for (qsizetype at = 0; workbook < 0 && at + 128 <= directory.size(); at += 128) {
        const QString name = entryName(at);
        if (directory[at + 66] == 2 && (name == QLatin1String("Workbook") || name == QLatin1String("Book")))
            workbook = at;
    }
    if (workbook < 0)
        return FileRead::NotAWorkbook;

    const quint32 start = Le32(directory, workbook + 116);
    const quint32 size = Le32(directory, workbook + 120);
    if (size >= Le32(file, 56)) {
        if (!ReadChain(fat, start, size, sectorSize, sectorAt, stream, reason))
            return FileRead::Damaged;
        return FileRead::Workbook;
    }
    // Short streams live in 64-byte sectors of the mini stream, the root entry's stream.
    QByteArray miniStream;
    QByteArray miniFat;
    if (!ReadChain(fat, Le32(directory, 116), Le32(directory, 120), sectorSize, sectorAt, &miniStream,
                   reason) ||
        !ReadChain(fat, Le32(file, 60), -1, sectorSize, sectorAt, &miniFat, reason))
        return FileRead::Damaged;
    const auto miniSectorAt = [&](quint32 sector) -> QByteArrayView {
        const qint64 at = qint64(sector) * 64;
        if (at >= miniStream.size())
            return {};
        return QByteArrayView(miniStream).sliced(at, std::min<qint64>(64, miniStream.size() - at));
    };
    if (!ReadChain(miniFat, start, size, 64, miniSectorAt, stream, reason))
        return FileRead::Damaged;
    return FileRead::Workbook;
}

// ---- The workbook's records ----

constexpr quint16 kBofRecord = 0x0809;
constexpr quint16 kEofRecord = 0x000A;
constexpr quint16 kSheetRecord = 0x0085;
constexpr quint16 kDimensionRecord = 0x0200;
constexpr quint16 kBoolErrRecord = 0x0205;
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
        last = Le16(data, data.size() - 2);
        if ((data.size() - 6) % type.entrySize != 0 || last - first + 1 != (data.size() - 6) / type.entrySize)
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
        if (row < 1 || column > 1)
            continue;
        if (cell.kind == CellKind::Blank)
            sheet->cells.remove({row, column});
        else
            sheet->cells.insert({row, column}, cell);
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
                biff8 = size >= 2 && Le16(data, 0) == 0x0600;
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

// Reads the records of the workbook file at `path`; `*reason` says what is damaged.
FileRead ReadWorkbookRecords(const QString &path, WorkbookRecords *book, QString *reason) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return FileRead::Damaged;
    }
    QByteArray stream;
    const FileRead read = ReadWorkbookStream(file.readAll(), &stream, reason);
    if (read != FileRead::Workbook)
        return read;
    WalkRecords(stream, book);
    if (!book->complete) {
        *reason = QStringLiteral("工作簿的全局记录不完整");
        return FileRead::Damaged;
    }
    return FileRead::Workbook;
}

// What keeps FreeXL from reading the whole sheet, in words that follow its name; empty when nothing does.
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

// Refuses the cells FreeXL would misread as empty or as 1.
bool CheckCellKind(const CellRecord &cell, int sheetRow, int column, QString *error) {
    const QString where = CellName(sheetRow, column);
    switch (cell.kind) {
    case CellKind::Value:
    case CellKind::Blank:
        return true;
    case CellKind::Formula:
        *error = where + QStringLiteral("是公式，不能导入；请先把公式换成它的值。");
        return false;
    case CellKind::Error:
        *error = where + QStringLiteral("是错误值 %1，不能导入。").arg(ErrorValueName(cell.code));
        return false;
    case CellKind::Logical:
        *error = where + QStringLiteral("是逻辑值 %1，不能导入。")
                             .arg(cell.code ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        return false;
    case CellKind::RichText:
        *error = where + QStringLiteral("是 FreeXL 不能读取的带格式文字，不能导入。");
        return false;
    }
    return true;
}

} // namespace

RosterWorkbook::RosterWorkbook() = default;

RosterWorkbook::~RosterWorkbook() {
    if (m_handle)
        freexl_close(m_handle);
}

bool RosterWorkbook::open(const QString &path, QString *error) {
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_path = path;
    m_records = std::make_unique<WorkbookRecords>();
    const void *handle = nullptr;
    const int status = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (status == FREEXL_FILE_NOT_FOUND) {
        // FreeXL wants the handle closed even when opening failed.
        freexl_close(handle);
        *error = QStringLiteral("找不到文件 %1。").arg(path);
        return false;
    }
    QString damage;
    const FileRead read = ReadWorkbookRecords(path, m_records.get(), &damage);
    // FreeXL answers some damaged workbooks with success and no handle.
    if (status != FREEXL_OK || !handle) {
        freexl_close(handle);
        if (read == FileRead::NotAWorkbook) {
            *error = QStringLiteral("不能打开 %1：它不是 Excel 97-2003 工作簿 (.xls)。").arg(path);
            return false;
        }
        for (const WorkbookRecords::Sheet &sheet : std::as_const(m_records->sheets))
            if (damage.isEmpty() && !SheetDamage(sheet).isEmpty())
                damage = QStringLiteral("工作表 %1 %2").arg(sheet.name, SheetDamage(sheet));
        if (damage.isEmpty())
            damage = status == FREEXL_OK ? QStringLiteral("FreeXL 没能读完它")
                                         : QStringLiteral("FreeXL 不能读取它（错误 %1）").arg(status);
        *error = DamagedText(path, damage);
        return false;
    }
    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        *error = QStringLiteral("不能打开 %1：工作簿有密码保护。").arg(path);
        return false;
    }
    // FreeXL opens many a damaged workbook and stops at the damage without a word.
    if (read == FileRead::Damaged) {
        freexl_close(handle);
        *error = DamagedText(path, damage);
        return false;
    }
    // FreeXL opens Excel 2.x–4.0 worksheets too, which are no compound files and have no records here:
    // FreeXL names their one sheet "Worksheet", never the roster's.
    m_handle = handle;
    return true;
}

int RosterWorkbook::sheetIndex(const QString &name) const {
    unsigned int sheetCount = 0;
    if (!m_handle || freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        return -1;
    for (unsigned int index = 0; index < sheetCount; ++index) {
        const char *sheetName = nullptr;
        // Sheet names compare without regard to case, as Excel's own do.
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(index), &sheetName) ==
                FREEXL_OK &&
            sheetName && SameNameIgnoringAsciiCase(QString::fromUtf8(sheetName), name))
            return int(index);
    }
    return -1;
}

bool RosterWorkbook::hasSheet(const QString &name) const {
    return sheetIndex(name) >= 0;
}

bool RosterWorkbook::readRoster(const QString &sheet, QList<RosterRow> *rows, QString *error) {
    const int found = sheetIndex(sheet);
    if (found < 0) {
        *error = MissingSheetText(m_path, sheet);
        return false;
    }
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (found >= m_records->sheets.size() ||
        freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(found)) != FREEXL_OK ||
        freexl_worksheet_dimensions(m_handle, &rowCount, &columnCount) != FREEXL_OK) {
        *error = QStringLiteral("不能读取工作簿 %1 的工作表 %2。").arg(m_path, sheet);
        return false;
    }
    const WorkbookRecords::Sheet &records = m_records->sheets.at(found);
    const auto damaged = [&](const QString &what) {
        *error = DamagedText(m_path, QStringLiteral("工作表 %1 %2").arg(sheet, what));
        return false;
    };
    if (!SheetDamage(records).isEmpty())
        return damaged(SheetDamage(records));
    // Cells FreeXL leaves out, such as formulas, count even past the rows it holds.
    const int lastRow = records.cells.isEmpty() ? 0 : records.cells.lastKey().first;
    const int rowsToRead = std::max(int(rowCount), lastRow + 1);
    QList<RosterRow> result;
    if (rowsToRead <= 1) { // nothing below the header row
        *rows = result;
        return true;
    }
    if (columnCount < 2) {
        *error = QStringLiteral("工作表 %1 只有 %2 列，应有 考号、姓名 两列。").arg(sheet).arg(columnCount);
        return false;
    }
    for (int row = 1; row < rowsToRead; ++row) {
        RosterRow entry;
        entry.sheetRow = row + 1;
        QString values[2];
        for (unsigned short column = 0; column < 2; ++column) {
            const CellRecord record = records.cells.value({row, int(column)});
            if (!CheckCellKind(record, entry.sheetRow, column, error))
                return false;
            FreeXL_CellValue cell;
            cell.type = FREEXL_CELL_NULL;
            const int status =
                row < int(rowCount) ? freexl_get_cell_value(m_handle, row, column, &cell) : FREEXL_OK;
            if (status != FREEXL_OK) {
                *error = CellName(entry.sheetRow, column) +
                         QStringLiteral("不能读取（FreeXL 错误 %1）。").arg(status);
                return false;
            }
            if ((record.kind == CellKind::Value) != (cell.type != FREEXL_CELL_NULL))
                return damaged(CellName(entry.sheetRow, column) + QStringLiteral("读出的值与文件不符"));
            values[column] = TrimControl(CellText(cell));
        }
        entry.examNo = values[0];
        entry.name = values[1];
        if (entry.examNo.isEmpty() || entry.name.isEmpty())
            continue;
        if (!CheckLength(entry, QStringLiteral("考号"), entry.examNo, kExamNoLength, error) ||
            !CheckLength(entry, QStringLiteral("姓名"), entry.name, kNameLength, error))
            return false;
        result.append(entry);
    }
    *rows = result;
    return true;
}

bool ReplaceRoster(TDM &dm, const QList<RosterRow> &rows, int *count, QString *error) {
    if (!dm.isConnected()) {
        *error = QStringLiteral("数据库 %1 没有打开，不能导入名单。").arg(dm.databasePath());
        return false;
    }
    int written = 0;
    if (!RunInTransaction(
            dm.ADOcon(), QStringLiteral("名单"),
            [&](QString *failure) { return WriteRoster(dm, rows, &written, failure); }, error))
        return false;
    *count = written;
    return true;
}

bool ImportRosterFile(TDM &dm, const QString &path, int *count, QString *error) {
    RosterWorkbook workbook;
    QList<RosterRow> rows;
    return workbook.open(path, error) && workbook.readRoster(kRosterSheet, &rows, error) &&
           ReplaceRoster(dm, rows, count, error);
}

RosterImportOutcome RunRosterImport(TDM &dm, const QString &path, int *count) {
    if (!AskConfirm(kRosterFormatQuestion))
        return RosterImportOutcome::Cancelled;
    QString chosen = path;
    if (chosen.isEmpty()) {
        chosen = CurrentDialogs().ChooseOpenFile(kRosterDialogTitle, kRosterDialogFilter);
        if (IsBlank(chosen))
            return RosterImportOutcome::Cancelled;
    }
    QString error;
    RosterWorkbook workbook;
    if (!workbook.open(chosen, &error)) {
        ShowError(error);
        return RosterImportOutcome::Failed;
    }
    if (!AskConfirm(kRosterReplaceQuestion))
        return RosterImportOutcome::Cancelled;
    if (!workbook.hasSheet(kRosterSheet)) {
        ShowWarning(MissingSheetText(chosen, kRosterSheet));
        ShowInfo(kRosterNoSheet);
        return RosterImportOutcome::Failed;
    }

    BusyCursor busy;
    QList<RosterRow> rows;
    int imported = 0;
    const bool done =
        workbook.readRoster(kRosterSheet, &rows, &error) && ReplaceRoster(dm, rows, &imported, &error);
    busy.end();
    if (!done) {
        ShowInfo(kRosterBadStructure + QStringLiteral("\r\n") + error);
        return RosterImportOutcome::Failed;
    }
    ShowInfo(kRosterImported + QString::number(imported));
    if (count)
        *count = imported;
    return RosterImportOutcome::Imported;
}
