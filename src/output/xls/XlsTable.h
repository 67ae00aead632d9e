#pragma once

#include "output/xls/XlsWorkbook.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// Writes tables as a workbook. Each sheet starts with its table's captions in bold, followed by the
// records in order, and prints "Page &P of &N" as its footer. A sheet holds 65,535 records below its
// caption row; more go on to the next sheet, so nothing is cut. Columns are made wide enough for their
// captions and texts.
//
// One table fills the sheets "Sheet 1", "Sheet 2", …; a workbook of several tables names each table's
// sheet, its continuations "数据检查 2", "数据检查 3", …
//
// Rows are appended one at a time, e.g. straight from a database query; the writer keeps them in a
// compact form until Save.
class XlsTableWriter {
public:
    static constexpr int kRecordsPerSheet = XlsWorksheet::kMaxRows - 1;

    // The one table of the workbook.
    explicit XlsTableWriter(const QStringList &captions);
    // A workbook of tables, each started by StartTable.
    XlsTableWriter() = default;

    // The next table, on a sheet of its own called `sheetName` (empty: "Sheet 1", … as for the one table).
    void StartTable(const QString &sheetName, const QStringList &captions);

    // Numbers become number cells, texts text cells, null values empty cells; column i of the row
    // goes under caption i of the current table.
    void AppendRow(const QList<QVariant> &values);

    // The current table's records and the sheets it takes (at least one, for the caption row).
    qint64 RecordCount() const { return m_tables.back().records; }
    int TableSheetCount() const { return m_tables.back().sheets; }
    // The sheets of the whole workbook.
    int SheetCount() const { return m_book.SheetCount(); }

    // Replaces the file only by a complete one; `error` names the file.
    bool Save(const QString &path, QString *error);
    // To an open device; `error` says why without a file name, as XlsWorkbook::Write, which also says
    // what `progress` hears.
    bool Write(QIODevice &device, QString *error, const XlsRowProgress &progress = {});

private:
    struct Table {
        QString name; // empty for the one table of "Sheet 1", "Sheet 2", …
        QStringList captions;
        int firstSheet = 0;
        int sheets = 0;
        qint64 records = 0;
        QList<int> widths; // in widths of a Latin digit
    };

    void StartSheet();
    void SetColumnWidths();
    void Measure(int column, const QString &text);

    XlsWorkbook m_book;
    std::vector<Table> m_tables;
    XlsWorksheet *m_sheet = nullptr;
    int m_nextRow = 0;
};

// The width in characters a column needs for texts of that display width, with room for bold captions
// and the cell margins: at least Excel's default, at most 60 (longer texts run off screen instead).
int ColumnWidthFor(int displayWidth);

// The whole table at once; `sheetCount`, when given, receives the number of sheets written.
bool WriteXlsTable(const QString &path, const QStringList &captions, const QList<QList<QVariant>> &rows,
                   int *sheetCount, QString *error);
