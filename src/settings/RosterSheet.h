#pragma once

#include "exam/RosterRow.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

// One cell of a roster sheet as its file's reader found it. Whatever the format, the same rules then
// decide what becomes of it (ReadRosterRows).
struct RosterCell {
    enum class Kind { Empty, Text, Number, Formula, Error, Logical, Unreadable };
    Kind kind = Kind::Empty;
    QString text;      // of Text; Error's name (#DIV/0!); for Unreadable what the cell is ("是 …")
    double number = 0; // of Number
    bool logical = false;
};

// The cells of one sheet, as a reader hands them to the rules, row and column counting from 0.
class RosterSheet {
public:
    virtual ~RosterSheet() = default;
    // Rows and columns the sheet holds, with its header row.
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // False with `*error` set when the file cannot be trusted for this cell.
    virtual bool cell(int row, int column, RosterCell *cell, QString *error) const = 0;
};

// A sheet read at once, as the .xlsx, .ods and .csv readers do: only the columns the roster uses are
// kept, while the counts cover every cell with a value.
class StoredRosterSheet : public RosterSheet {
public:
    static constexpr int kColumnsKept = 3;

    void set(int row, int column, const RosterCell &cell);
    int rowCount() const override { return m_rowCount; }
    int columnCount() const override { return m_columnCount; }
    bool cell(int row, int column, RosterCell *cell, QString *error) const override;

private:
    int m_rowCount = 0;
    int m_columnCount = 0;
    QMap<std::pair<int, int>, RosterCell> m_cells;
};

// A roster file opened for the import, whatever its format: a workbook's sheets, or the one table of a
// CSV file (named after the file).
class RosterBook {
public:
    virtual ~RosterBook() = default;
    // The names of its sheets, in the workbook's order.
    virtual QStringList sheetNames() const = 0;
    // The rows of the sheet named `sheet` (compared without regard to case), by the rules of
    // ReadRosterRows; a missing sheet gets MissingSheetText.
    virtual bool readRoster(const QString &sheet, QList<RosterRow> *rows, QString *error) = 0;
};

// What the user is told when the workbook at `path` has no sheet of that name.
QString MissingSheetText(const QString &path, const QString &sheet);

// What the user is told when a file at `path` is damaged.
QString DamagedText(const QString &path, const QString &what);

// The index of `name` in `names`, compared without regard to case as Excel does, or -1.
int SheetIndex(const QStringList &names, const QString &name);

// A cell as text: numbers in plain notation, so that an exam number typed as a number reads as the digits
// the teacher typed (202300001, never 2.023e+08).
QString CellText(const RosterCell &cell);

// Every row of `sheet` below its header row: column 1 the exam number, column 2 the name, both trimmed;
// rows with either value empty are left out. Refuses a sheet with data rows but fewer than two columns, a
// value longer than its column, and a formula, error, logical or unreadable cell in those columns, naming
// the row and column. When the header of column 3 is "班级", that column is each row's class, under the
// same rules (a row may leave it empty).
bool ReadRosterRows(const QString &sheetName, const RosterSheet &sheet, QList<RosterRow> *rows,
                    QString *error);

// The bytes of the roster file at `path`; `*error` says when it is missing or cannot be read.
bool ReadRosterFile(const QString &path, QByteArray *bytes, QString *error);
