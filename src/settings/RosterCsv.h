#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class RosterBook;

// The records of CSV text: fields separated by `separator`, quoted fields holding separators, doubled
// quotes and line breaks; records end with LF, CR LF or CR. `*faultLine` gets the line (from 1) of the
// first quote that breaks these rules, or stays 0. A lone quote inside an unquoted field is kept as text,
// as spreadsheet programs do.
QList<QStringList> ParseCsv(const QString &text, QChar separator, int *faultLine, QString *fault);

// The separator a CSV file uses: a tab when its first line holds more tabs than commas outside quotes,
// else a comma.
QChar CsvSeparator(const QString &text);

// The text of CSV bytes: UTF-8 (its byte order mark dropped) when they are valid UTF-8, else GBK.
QString DecodeCsv(const QByteArray &bytes);

// Opens a CSV roster: one table, named after the file.
std::unique_ptr<RosterBook> OpenCsvRoster(const QString &path, QString *error);
