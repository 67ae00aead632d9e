#pragma once

#include "output/xls/XlsWorkbook.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Writes a table as a workbook: the sheets "Sheet 1", "Sheet 2", … each start with the captions in
// bold, followed by the records in order, and print "Page &P of &N" as their footer. A sheet holds
// 65,535 records below its caption row; more go on to the next sheet, so nothing is cut. Columns are
// made wide enough for their captions and texts.
//
// Rows are appended one at a time, e.g. straight from a database query; the writer keeps them in a
// compact form until Save.
class XlsTableWriter {
public:
    static constexpr int kRecordsPerSheet = XlsWorksheet::kMaxRows - 1;

    explicit XlsTableWriter(const QStringList &captions);

    // Numbers become number cells, texts text cells, null values empty cells; column i of the row
    // goes under caption i.
    void AppendRow(const QList<QVariant> &values);

    qint64 RecordCount() const { return m_records; }
    // The number of sheets the table needs: at least one, for the caption row.
    int SheetCount() const { return m_book.SheetCount(); }

    // Replaces the file only by a complete one; `error` names the file.
    bool Save(const QString &path, QString *error);
    // To an open device; `error` says why without a file name, as XlsWorkbook::Write, which also says
    // what `progress` hears.
    bool Write(QIODevice &device, QString *error, const XlsRowProgress &progress = {});

private:
    void StartSheet();
    void SetColumnWidths();
    void Measure(int column, const QString &text);

    QStringList m_captions;
    XlsWorkbook m_book;
    XlsWorksheet *m_sheet = nullptr;
    int m_nextRow = 0;
    qint64 m_records = 0;
    QList<int> m_widths; // in widths of a Latin digit
};

// How wide a text shows, in widths of a Latin digit: East Asian wide characters take two.
int DisplayWidth(const QString &text);
// The width in characters a column needs for texts of that display width, with room for bold captions
// and the cell margins: at least Excel's default, at most 60 (longer texts run off screen instead).
int ColumnWidthFor(int displayWidth);

// The whole table at once; `sheetCount`, when given, receives the number of sheets written.
bool WriteXlsTable(const QString &path, const QStringList &captions, const QList<QList<QVariant>> &rows,
                   int *sheetCount, QString *error);
