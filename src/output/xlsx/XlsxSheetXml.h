#pragma once

#include "output/xls/XlsRecords.h"

#include <QByteArray>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The XML of a worksheet part, around the rows the writer makes.

inline constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
inline constexpr std::string_view kMainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A column's letters: 0 is "A", 26 is "AA".
std::string ColumnLetters(int column);

// Appends a number as its shortest text.
template <typename Number> void AppendNumber(std::string *out, Number value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out->append(text, size_t(result.ptr - text));
}

// The part of a sheet before its rows: its extent (`rows` × `columns`), its view (the first sheet, index 0,
// is selected) and its columns' widths: a table's are the display widths of its texts, a laid-out sheet's
// are given in characters.
std::string SheetHead(qint64 rows, int columns, const std::vector<int> &widths, bool laidOut, size_t index);
// A sheet's margins and page setup, in the order the schema wants them: Excel's own margins without one.
std::string PrintXml(const std::optional<XlsPrintSetup> &print);
// The part of a sheet after its rows: its margins and page setup (XML) and its printed footer (Excel's
// codes, as XML) when it has one.
std::string SheetTail(std::string_view print, std::string_view footer);
// The name in the package of the sheet of that index.
QByteArray SheetPartName(size_t index);
