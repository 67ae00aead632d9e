#pragma once

#include "settings/XlsRecordScan.h"

#include <QString>

#include <vector>

// FreeXL gives up on a workbook whose shared string table holds more texts than this, and says nothing
// but that it could not open it: a district's roster exported to .xls holds that many.
inline constexpr quint32 kFreeXlSharedStringLimit = 1024 * 1024;

// The values of one sheet read from the workbook's records, for a workbook FreeXL cannot open. They are
// read as FreeXL reads them: numbers as numbers, texts as texts, and a number in a date or time format as
// the text FreeXL makes of it ("2024-09-01", "2024-09-01 08:30:00", "08:30:00"). Formulas, error and
// logical values are left to the sheet's records (WorkbookRecords).
class XlsSheetValues {
public:
    struct Value {
        bool isText = false;
        double number = 0;
        QString text;
    };

    // Reads sheet `sheet` (its place in WorkbookRecords::sheets) of the workbook at `path`; `*error` says
    // what is damaged.
    FileRead read(const QString &path, int sheet, QString *error);

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columnCount; }
    // False, leaving `*value` alone, for a cell that holds no value.
    bool value(int row, int column, Value *value) const;

private:
    enum class Kind : quint8 { Number, Date, DateTime, Time, SharedText, Text };
    struct Cell {
        quint16 column;
        Kind kind;
        double number;  // of a number, a date or time
        quint32 string; // of a shared text, or a text in m_texts
    };

    void put(int row, int column, Kind kind, double number, quint32 string);
    void clear(int row, int column);
    Kind numberKind(quint16 xf) const;
    QString sharedText(quint32 index) const;

    // The shared strings, one pool of UTF-16 with where each starts (and one more for the end).
    std::vector<char16_t> m_sharedChars;
    std::vector<qsizetype> m_sharedStarts;
    QStringList m_texts; // of LABEL records, which hold their text themselves
    std::vector<quint16> m_xfFormats;
    std::vector<std::pair<quint16, Kind>> m_dateFormats; // the workbook's own date and time formats
    bool m_from1904 = false;
    std::vector<std::vector<Cell>> m_rows;
    int m_columnCount = 0;
};
