#pragma once

#include <QString>

#include <memory>

class RosterBook;

// Opens an Excel workbook (.xlsx): its sheets' names and its shared strings; a sheet's cells are read
// when the roster is.
std::unique_ptr<RosterBook> OpenXlsxRoster(const QString &path, QString *error);
