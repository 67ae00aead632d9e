#pragma once

#include <QString>

#include <memory>

class RosterBook;

// Opens a CSV roster: one table, named after the file. Its text is UTF-16 when it starts with that byte
// order mark (a spreadsheet's "Unicode text"), UTF-8 when it starts with that one; without a mark UTF-8
// when every line is, else GBK. Fields are separated by tabs when the first line holds more tabs than
// commas outside quotes, else by commas; quoted fields hold separators, doubled quotes and line breaks;
// records end with LF, CR LF or CR, and a lone quote inside an unquoted field is kept as text, as
// spreadsheet programs do. Opening reads the whole file once and refuses, naming the line, a broken
// quote, a NUL byte, and a line that is not valid text in the file's encoding (a UTF-8 line in a GBK file
// too); the rows are then read as the roster is, a few at a time, however large the file.
std::unique_ptr<RosterBook> OpenCsvRoster(const QString &path, QString *error);
