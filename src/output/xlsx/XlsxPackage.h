#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

// The parts of an .xlsx package beside its sheets: the workbook, the relationships, the styles, the
// shared strings and the content types.

// Cell styles in StylesPart: plain and bold 宋体 12 in the General number format (styles 0 and 1), then a
// plain and a bold one for each number format of the workbook, from here.
inline constexpr int kFirstFormatStyle = 2;

// A part made of a head, one item per sheet and a tail, so that a workbook of many sheets (a report's
// pages) never holds its lists of them whole.
struct XlsxListPart {
    QByteArray name;
    std::string head;
    std::function<void(size_t sheet, std::string *)> item;
    std::string tail;
};

// xl/workbook.xml: the sheets by name.
XlsxListPart WorkbookPart(std::function<const QString &(size_t sheet)> sheetName);
// xl/_rels/workbook.xml.rels: the sheets, the styles and, when there are some, the shared strings.
XlsxListPart WorkbookRelationshipsPart(size_t sheetCount, bool sharedStrings);
// [Content_Types].xml.
XlsxListPart ContentTypesPart(bool sharedStrings);

// xl/styles.xml with the workbook's own number formats.
std::string StylesPart(const QStringList &numberFormats);
// xl/sharedStrings.xml.
std::string SharedStringsPart(const std::vector<std::string> &strings);
// _rels/.rels.
std::string PackageRelationshipsPart();
