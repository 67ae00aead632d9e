#pragma once

#include <QString>

#include <memory>

class RosterBook;

// Opens an OpenDocument spreadsheet (.ods) and reads the cells of all its sheets.
std::unique_ptr<RosterBook> OpenOdsRoster(const QString &path, QString *error);
