#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <bitset>
#include <utility>
#include <vector>

// The columns of an Excel 97–2003 sheet.
inline constexpr int kXlsColumns = 256;

// FreeXL leaves a formula cell empty, reads an error value or TRUE as 1, and at a damaged record stops
// reading without a word, so that the rest of the sheet reads as empty rows. The roster import therefore
// walks the workbook's compound file and records once more here, the way FreeXL walks them, and takes
// FreeXL's values only where the two agree. Only what that comparison needs is kept.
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
        // Every cell but values and blanks by row and column, and a bit for each value: the roster's
        // columns are found by the header and may stand anywhere in the sheet's 256.
        QMap<std::pair<int, int>, Cell> cells;
        std::vector<std::bitset<kXlsColumns>> values;
        int lastCellRow = -1; // of a value or a cell in `cells`

        // The cell at `row` and `column` (from 0) as the records left it.
        Cell cellAt(int row, int column) const;
    };
    bool complete = false;         // the workbook's own records, with the list of sheets, reached their end
    quint32 sharedStringCount = 0; // the different texts its shared string table declares
    bool encrypted = false;        // a password guards it
    QList<Sheet> sheets;           // in the order of the list, as FreeXL numbers them
};

enum class FileRead { Workbook, NotAWorkbook, Damaged };

// The stream "Workbook" (Excel 97 on) or "Book" (Excel 5 and 95) of the compound file at `path`.
FileRead ReadWorkbookStream(const QString &path, QByteArray *stream, QString *error);

// Reads the records of the workbook file at `path`; `*error` says what is damaged. A file that is no
// compound file, or holds no workbook stream, is NotAWorkbook.
FileRead ReadWorkbookRecords(const QString &path, WorkbookRecords *book, QString *error);

// What keeps FreeXL from reading the whole sheet, in words that follow its name; empty when nothing does.
QString SheetDamage(const WorkbookRecords::Sheet &sheet);

// Excel's name of an error value's code, such as #DIV/0!.
QString ErrorValueName(quint8 code);

// A column as Excel names it (from 0): A, B, …, Z, AA, …
QString ColumnName(int column);

// A cell as messages name it; `sheetRow` counts from 1, `column` from 0.
QString CellName(int sheetRow, int column);
