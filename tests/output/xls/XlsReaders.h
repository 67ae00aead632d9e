#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>

// Rows of cells as a reader finds them: double for a number, QString for a text, an invalid
// QVariant where there is no cell; empty cells at the end of a row are left out.
using CellRows = QList<QList<QVariant>>;

struct ReadSheet {
    QString name;
    CellRows rows;
    // The following only from xlrd and openpyxl.
    QSet<QPair<int, int>> boldCells; // (row, column)
    QString footer;
    // "paper orientation left top right bottom": Excel's paper number, "portrait" or "landscape", the
    // margins in millimetres to the hundredth; empty for an .xls sheet without a print setup.
    QString print;
    QMap<int, int> widths; // column → width in 1/256 of a character
    QSet<QString> fonts;   // "name size" of every cell
    // The number format of every number cell ("General", "0.00").
    QMap<QPair<int, int>, QString> numberFormats;
};

struct ReadBook {
    QList<ReadSheet> sheets;
    QString warnings; // what xlrd logged about the file's structure
};

// Reads an .xls workbook with xlrd (through dump_xls.py and Debian's Python) or with FreeXL. Problems with
// the reader itself are reported as test failures.
ReadBook ReadWithXlrd(const QString &path);
ReadBook ReadWithFreeXl(const QString &path);
// Reads an .xlsx workbook with openpyxl (dump_xlsx.py).
ReadBook ReadWithOpenpyxl(const QString &path);

// A table's values as the readers report them: numbers as double, texts as QString, no cell for
// null values and empty texts.
CellRows Normalized(const CellRows &rows);

// Compares cell by cell and names the first cells that differ.
::testing::AssertionResult SameCells(const CellRows &actual, const CellRows &expected);

// An .xlsx read by openpyxl against an .xls read by xlrd: the same sheets, cells, bold cells, number
// formats, footers and column widths (in whole characters: .xlsx stores the cell margin beside them);
// names the first difference.
::testing::AssertionResult SameSheets(const ReadBook &xlsx, const ReadBook &xls);
