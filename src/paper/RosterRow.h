#pragma once

#include <QString>

// One candidate of the roster workbook, trimmed; `sheetRow` is the 1-based row of the sheet, so that
// messages can name it.
struct RosterRow {
    int sheetRow = 0;
    QString examNo;
    QString name;
    QString className; // the optional third column headed "班级"; empty when the sheet has none
};
