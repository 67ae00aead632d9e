#pragma once

#include "paper/RosterRow.h"
#include "store/RosterTable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// What a sheet can hold, in Excel and in LibreOffice alike: rows and columns a file numbers or repeats past
// these hold no roster, however the file counts them.
inline constexpr int kSheetRows = 1 << 20;
inline constexpr int kSheetColumns = 1 << 14;

// One cell of a roster sheet as its file's reader found it. Whatever the format, the same rules then
// decide what becomes of it (RosterRules).
struct RosterCell {
    enum class Kind { Empty, Text, Number, Formula, Error, Logical, Unreadable };
    Kind kind = Kind::Empty;
    QString text;      // of Text; Error's name (#DIV/0!); for Unreadable what the cell is ("是 …")
    double number = 0; // of Number
    bool logical = false;
    bool cut = false; // Text went on past what RosterCellText keeps
};

// A cell's text as a reader gathers it, piece by piece. Only its beginning can matter to a roster (a
// header, an exam number, a name, a class), so a cell of any length costs little: the leading spaces and
// control characters are dropped and the first kKept characters after them kept; anything more but
// spaces and control characters marks the text as cut.
class RosterCellText {
public:
    static constexpr qsizetype kKept = 256;

    void append(QChar c) {
        m_seen = true;
        if (m_text.size() < kKept) {
            if (!m_text.isEmpty() || c.unicode() > 32)
                m_text.append(c);
        } else if (c.unicode() > 32) {
            m_cut = true;
        }
    }
    void append(QStringView text);
    void appendSpaces(qint64 count);
    // Text when anything came, else Empty; the text starts again empty.
    RosterCell take();

private:
    QString m_text;
    bool m_seen = false;
    bool m_cut = false;
};

// The rules every format shares, fed by the format's reader one row at a time, so that a roster of any
// size is read in little memory. The sheet's first row is its header: when it names both 考号 and 姓名,
// those columns (and a column headed 班级) are read wherever they stand; when it names neither, the exam
// number is the first column, the name the second, and the class the third when it is headed 班级; a
// header naming only one of them is refused. Every row below it with both an exam number and a name
// goes to `take` at once, trimmed; the other rows are left out. Refused, naming the row and column: a
// value longer than its column, and a formula, error, logical or unreadable cell in a column read.
// A sheet that gives no row at all is refused too, since an import replaces the whole roster.
class RosterRules {
public:
    RosterRules(const QString &sheetName, const RosterRowSink &take);

    // Whether the cells of `column` matter in the current row: all of them in the header row, the
    // roster's columns below it. Readers hand over only these, and only those with a value.
    bool wants(int column) const;
    // Starts row `sheetRow` (from 1); rows come in ascending order and a row never started is empty.
    void startRow(int sheetRow);
    // The cell of a column read in the current row.
    bool take(int column, const RosterCell &cell, QString *error);
    // Hands `cell` over for every column read in [first, end): a cell a reader repeats across columns.
    bool takeSpan(int first, int end, const RosterCell &cell, QString *error);
    // Ends the current row, which `repeat` rows of the sheet share; `width` is the number of columns up to
    // its last cell with a value.
    bool endRow(int width, int repeat, QString *error);
    // After the sheet's last row.
    bool finish(QString *error);

private:
    bool resolveHeader(QString *error);
    bool takeRows(int repeat, QString *error);

    QString m_sheetName;
    RosterRowSink m_take;
    int m_row = 0;
    bool m_headerRead = false;
    // The header row's columns named 考号, 姓名 and 班级, and the text of its third column.
    int m_headerColumns[3] = {-1, -1, -1};
    QString m_thirdHeader;
    QString m_duplicate;                     // a header name found in two columns, with both
    bool m_headerUnread[2] = {false, false}; // its first two cells hold a formula or another value not read
    QString m_halfHeader;                    // the refusal of a header naming only one of 考号 and 姓名
    // Below the header: the column of the exam number, the name and the class (-1: none).
    int m_columns[3] = {-1, -1, -1};
    RosterCell m_cells[3];
    int m_widest = 0;
    bool m_rowsBelowHeader = false;
    qint64 m_taken = 0;
};

// A roster file opened for the import, whatever its format: a workbook's sheets, or the one table of a
// CSV file (named after the file).
class RosterBook {
public:
    virtual ~RosterBook() = default;
    // The names of its sheets, in the workbook's order.
    virtual QStringList sheetNames() const = 0;
    // Reads the sheet named `sheet` (compared without regard to case) by RosterRules, handing each row of
    // the roster to `take` as it is read; a missing sheet gets MissingSheetText.
    virtual bool readRoster(const QString &sheet, const RosterRowSink &take, QString *error) = 0;
};

// Opens `path` as a `Book` (a RosterBook with `bool open(path, error)`), or nothing, said in `error`.
template <class Book> std::unique_ptr<RosterBook> OpenBookAs(const QString &path, QString *error) {
    auto book = std::make_unique<Book>();
    if (!book->open(path, error))
        return nullptr;
    return book;
}

// What the user is told when the workbook at `path` has no sheet of that name.
QString MissingSheetText(const QString &path, const QString &sheet);

// What the user is told when a file at `path` is damaged.
QString DamagedText(const QString &path, const QString &what);

// The index of `name` in `names`, compared without regard to case as Excel does, or -1.
int SheetIndex(const QStringList &names, const QString &name);

// A cell as text: numbers in plain notation, so that an exam number typed as a number reads as the digits
// the teacher typed (202300001, never 2.023e+08).
QString CellText(const RosterCell &cell);
