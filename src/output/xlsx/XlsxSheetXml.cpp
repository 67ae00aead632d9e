#include "output/xlsx/XlsxSheetXml.h"

#include "output/xls/XlsTableWriter.h"

#include <algorithm>
#include <cmath>

namespace {

// The width Excel stores for a column of `characters` characters: the text and the 5-pixel cell margin
// in units of the 7-pixel digit of the default font, cut to 1/256.
double StoredColumnWidth(int characters) {
    return std::floor((characters * 7 + 5) / 7.0 * 256.0) / 256.0;
}

} // namespace

std::string ColumnLetters(int column) {
    std::string letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

std::string SheetHead(qint64 rows, int columns, const std::vector<int> &widths, bool laidOut, size_t index) {
    std::string head(kXmlDeclaration);
    head += "<worksheet xmlns=\"";
    head += kMainNamespace;
    head += "\" xmlns:r=\"";
    head += kRelationships;
    head += "\"><dimension ref=\"A1";
    if (rows > 1 || columns > 1) {
        head += ':';
        head += ColumnLetters(std::max(columns, 1) - 1);
        AppendNumber(&head, std::max<qint64>(rows, 1));
    }
    head += index == 0 ? "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                       : "\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>";
    head += "<sheetFormatPr defaultRowHeight=\"15\"/>";
    if (!widths.empty()) {
        head += "<cols>";
        for (size_t column = 0; column < widths.size(); ++column) {
            // A table's widths are its texts'; a laid-out sheet's are given in characters.
            const int characters = laidOut ? widths[column] : ColumnWidthFor(widths[column]);
            head += "<col min=\"";
            AppendNumber(&head, column + 1);
            head += "\" max=\"";
            AppendNumber(&head, column + 1);
            head += "\" width=\"";
            AppendNumber(&head, StoredColumnWidth(characters));
            head += "\" customWidth=\"1\"/>";
        }
        head += "</cols>";
    }
    head += "<sheetData>";
    return head;
}

// A sheet's margins and page setup, in the order the schema wants them: Excel's own margins without one.
std::string PrintXml(const std::optional<XlsPrintSetup> &print) {
    if (!print)
        return "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
               "footer=\"0.3\"/>";
    const auto inches = [](double value) {
        char digits[32];
        return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    std::string xml = "<pageMargins left=\"" + inches(print->inches.left()) + "\" right=\"" +
                      inches(print->inches.right()) + "\" top=\"" + inches(print->inches.top()) +
                      "\" bottom=\"" + inches(print->inches.bottom()) + "\" header=\"0.3\" footer=\"0.3\"/>";
    xml += "<pageSetup";
    // Without a number of Excel's the printer's own paper is used.
    if (print->paper != 0)
        xml += " paperSize=\"" + std::to_string(print->paper) + "\"";
    xml += print->landscape ? " orientation=\"landscape\"/>" : " orientation=\"portrait\"/>";
    return xml;
}

// The part of a sheet after its rows: its margins and page setup (XML) and its printed footer (Excel's
// codes, as XML) when it has one.
std::string SheetTail(std::string_view print, std::string_view footer) {
    std::string tail = "</sheetData>";
    tail += print;
    if (!footer.empty()) {
        tail += "<headerFooter><oddFooter>";
        tail += footer;
        tail += "</oddFooter></headerFooter>";
    }
    return tail + "</worksheet>";
}

QByteArray SheetPartName(size_t index) {
    return "xl/worksheets/sheet" + QByteArray::number(qulonglong(index + 1)) + ".xml";
}
