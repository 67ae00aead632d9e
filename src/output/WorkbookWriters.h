#pragma once

#include "output/WorkbookWriter.h"

#include <memory>

// The most a sheet of each type holds, caption row included.
struct SheetLimits {
    qint64 rows;
    int columns;
};
SheetLimits SheetLimitsOf(WorkbookFormat format);

// A writer of `format`.
std::unique_ptr<WorkbookWriter> MakeWorkbookWriter(WorkbookFormat format);
