/*
 * Builds the XML of the package parts that tie the sheets together. Parts with an entry per sheet
 * come back as a head, a callback and a tail, which the caller joins by calling the callback for
 * each index in order; the others come back as whole strings. The parts agree by numbering alone:
 * sheet index i is sheet i + 1 in part names, sheet ids and relationship ids. The same sheet count
 * and the same choice about shared strings must therefore go into every part of one workbook.
 */
#include "output/xlsx/XlsxPackage.h"

#include "output/xlsx/XlsxSheetXml.h"
#include "output/xlsx/XlsxText.h"

namespace {

// Number formats of a workbook's own are numbered from here.
constexpr int kFirstOwnFormat = 164;

} // namespace

// The returned item keeps its own copy of `sheetName` and calls it only when the part is written,
// so whatever that function refers to must live until then. Index 0 gives sheetId 1 and rId1,
// which WorkbookRelationshipsPart resolves to worksheets/sheet1.xml.
XlsxListPart WorkbookPart(std::function<const QString &(size_t sheet)> sheetName) {
    const std::string relationships(kRelationships);
    std::string workbook(kXmlDeclaration);
    workbook += "<workbook xmlns=\"" + std::string(kMainNamespace) + "\" xmlns:r=\"" + relationships +
                "\"><bookViews><workbookView/></bookViews><sheets>";
    return {"xl/workbook.xml", workbook,
            [sheetName](size_t i, std::string *out) {
                const std::string number = std::to_string(i + 1);
                *out += "<sheet name=\"" + XmlText(sheetName(i)) + "\" sheetId=\"" + number +
                        "\" r:id=\"rId" + number + "\"/>";
            },
            "</sheets><calcPr fullCalcOnLoad=\"1\"/></workbook>"};
}

// The sheets take rId1 up to the sheet count, since the workbook part refers to them by those ids.
// The styles and the shared strings come after them so that no id occurs twice: with 3 sheets they
// are rId4 and rId5. Targets are relative to the xl folder.
XlsxListPart WorkbookRelationshipsPart(size_t sheetCount, bool sharedStrings) {
    const std::string relationships(kRelationships);
    std::string others = "<Relationship Id=\"rId" + std::to_string(sheetCount + 1) + "\" Type=\"" +
                         relationships + "/styles\" Target=\"styles.xml\"/>";
    if (sharedStrings)
        others += "<Relationship Id=\"rId" + std::to_string(sheetCount + 2) + "\" Type=\"" + relationships +
                  "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    return {"xl/_rels/workbook.xml.rels",
            std::string(kXmlDeclaration) +
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">",
            [relationships](size_t i, std::string *out) {
                const std::string number = std::to_string(i + 1);
                *out += "<Relationship Id=\"rId" + number + "\" Type=\"" + relationships +
                        "/worksheet\" Target=\"worksheets/sheet" + number + ".xml\"/>";
            },
            others + "</Relationships>"};
}

// The defaults settle a part's type by its extension. The workbook, the styles, the shared strings
// and the sheets are .xml too, so each needs an override, or it would count as plain XML.
XlsxListPart ContentTypesPart(bool sharedStrings) {
    std::string types(kXmlDeclaration);
    types += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             "<Override PartName=\"/xl/styles.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    // Declared only when the package has that part, on the same condition as its relationship.
    if (sharedStrings)
        types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    return {
        "[Content_Types].xml", types,
        [](size_t i, std::string *out) {
            *out +=
                "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i + 1) +
                ".xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        },
        "</Types>"};
}

// Cells name a style by its position in cellXfs, so the order in which the entries are written
// here is what gives them their numbers. Changing it would restyle the cells already written.
std::string StylesPart(const QStringList &numberFormats) {
    // The workbook's default font, as every cell's, is 宋体 12; font 1 is its bold.
    std::string styles(kXmlDeclaration);
    styles += "<styleSheet xmlns=\"" + std::string(kMainNamespace) + "\">";
    // Without own formats the whole element is left out, rather than written with a count of 0.
    if (!numberFormats.isEmpty()) {
        styles += "<numFmts count=\"" + std::to_string(numberFormats.size()) + "\">";
        for (qsizetype i = 0; i < numberFormats.size(); ++i)
            styles += "<numFmt numFmtId=\"" + std::to_string(kFirstOwnFormat + i) + "\" formatCode=\"" +
                      XmlText(numberFormats.at(i)) + "\"/>";
        styles += "</numFmts>";
    }
    // Excel keeps the first two fills for itself, none and gray125, so both are written though the
    // cells use only fill 0.
    styles += "<fonts count=\"2\"><font><sz val=\"12\"/><name val=\"宋体\"/><family val=\"2\"/></font>"
              "<font><b/><sz val=\"12\"/><name val=\"宋体\"/><family val=\"2\"/></font></fonts>"
              "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
              "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
              "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
              "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
              "borderId=\"0\"/></cellStyleXfs>";
    // Two General styles and a pair for each format: with 3 formats the count is 2 + 2 * 3 = 8.
    styles += "<cellXfs count=\"" + std::to_string(kFirstFormatStyle + 2 * numberFormats.size()) + "\">";
    styles += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
              "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>";
    // The order has to match XlsxTableWriter::formatStyle, which computes 2 + 2 * index, plus 1
    // for bold. The second format (index 1) has the number 165 and the styles 4 (plain) and 5
    // (bold).
    for (qsizetype i = 0; i < numberFormats.size(); ++i) {
        for (const char *font : {"0", "1"})
            styles += "<xf numFmtId=\"" + std::to_string(kFirstOwnFormat + i) + "\" fontId=\"" + font +
                      "\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\" applyFont=\"1\"/>";
    }
    styles += "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
              "</cellStyles></styleSheet>";
    return styles;
}

// Cells refer to a string by its position, counted from 0, so `strings` must come in the order in
// which those numbers were given out.
std::string SharedStringsPart(const std::vector<std::string> &strings) {
    std::string shared(kXmlDeclaration);
    shared += "<sst xmlns=\"" + std::string(kMainNamespace) + "\" uniqueCount=\"" +
              std::to_string(strings.size()) + "\">";
    for (const std::string &text : strings) {
        shared += "<si>";
        AppendStringItem(&shared, text);
        shared += "</si>";
    }
    return shared + "</sst>";
}

// A reader starts here to find the workbook. The target is relative to the root of the package,
// hence the xl/ that the workbook's own relationships go without.
std::string PackageRelationshipsPart() {
    return std::string(kXmlDeclaration) +
           "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" +
           std::string(kRelationships) + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}
