#pragma once

#include "output/WorkbookWriter.h"

#include <memory>
#include <vector>

// The most a sheet of each type holds, caption row included.
struct SheetLimits {
    qint64 rows;
    int columns;
};

// One type of workbook the export writes. Adding an entry to WorkbookTypes() is all a new type needs:
// the save dialog, the command line's usage, the names of the workbooks beside the score workbook and
// the sheet limits take it from there.
struct WorkbookType {
    WorkbookFormat format;
    QString suffix;  // without the dot, lower case
    QString caption; // the save dialog's name for it
    SheetLimits limits;
    bool oneTable; // holds one table: the analyses, several tables each, are left out
    std::unique_ptr<WorkbookWriter> (*make)();
};

// Every type, in the order the dialog and the usage list them; the first is the one a name of any other
// type gets.
const std::vector<WorkbookType> &WorkbookTypes();
const WorkbookType &WorkbookTypeOf(WorkbookFormat format);

// The type a name asks for by its extension (letter case ignored); the first type for any other.
WorkbookFormat WorkbookFormatOf(const QString &path);
// ".xls", ".xlsx" or ".csv".
QString WorkbookSuffix(WorkbookFormat format);
// `name` with the extension of `format` ("正答率表.xls" → "正答率表.xlsx").
QString WithWorkbookSuffix(const QString &name, WorkbookFormat format);
// The save dialog's types.
QString WorkbookFileFilter();
// "PATH.xls|PATH.xlsx|PATH.csv" for a usage line.
QString WorkbookFileUsage();

SheetLimits SheetLimitsOf(WorkbookFormat format);
// A CSV file holds one table: the analyses are left out of a CSV export (the .xls and .xlsx workbooks and
// the reports show them).
bool LeavesAnalysesOut(WorkbookFormat format);
// A writer of `format`.
std::unique_ptr<WorkbookWriter> MakeWorkbookWriter(WorkbookFormat format);
