#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

// Comma-separated values as spreadsheets read them: a field holding a comma, a quote or a line break is
// put in quotes, its quotes doubled; every other field stands as it is. Lines end in CRLF.

inline constexpr std::string_view kCsvLineEnd = "\r\n";

// Appends one field, quoted where needed, to a line of UTF-8 text.
void AppendCsvField(QByteArray *line, std::string_view utf8);
// The field as it stands in a line.
QString CsvField(const QString &text);
