/*
 * Reads the tables of an OpenDocument spreadsheet as a stream of XML, without building a tree of
 * it. Opening goes through the content once for the table names; readRoster goes through it again,
 * counts tables up to the wanted one and feeds its rows to RosterRules. The functions share one
 * reader, and each consumes its own element to its end tag: readTable calls readRow for a row,
 * which calls ReadCell for a cell. Attributes must therefore be taken before the reader is passed
 * on.
 */
#include "settings/RosterOds.h"

#include "settings/RosterSheet.h"
#include "settings/ZipPackage.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

const QString kContent = QStringLiteral("content.xml");
const QString kTableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kOfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kTextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// A repeat count, at most `limit`: counts past what a sheet holds say no more than the sheet's end.
qint64 Repeated(const QXmlStreamAttributes &attributes, const QString &name, qint64 limit) {
    // A missing, unreadable, zero or negative count stands for 1; with a limit of 100, a count of
    // 5000 becomes 100.
    bool ok = false;
    const qint64 count = attributes.value(kTableNs, name).toLongLong(&ok);
    return ok && count > 1 ? std::min(count, limit) : 1;
}

// Compares the namespace itself, since a document may bind it to any prefix.
bool IsTableElement(const QXmlStreamReader &xml, QStringView name) {
    return xml.namespaceUri() == kTableNs && xml.name() == name;
}

// One table cell, from its start to its end. Its paragraphs' text is gathered without recursion, however
// deeply a file nests its spans: spaces, tabs and line breaks as the elements that stand for them say,
// notes left out.
RosterCell ReadCell(QXmlStreamReader &xml) {
    // Copied now, because the loop moves the reader on and the value attributes are needed after
    // it.
    const QXmlStreamAttributes attributes = xml.attributes();
    RosterCellText text;
    int depth = 0; // elements open inside the cell; the first is a paragraph
    bool firstParagraph = true;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        // An end tag at depth 0 is the cell's own; skipped elements consume theirs and do not
        // touch this count.
        if (xml.isEndElement()) {
            if (depth == 0)
                break;
            --depth;
        } else if (xml.isCharacters()) {
            if (depth > 0)
                text.append(xml.text());
        } else if (xml.isStartElement()) {
            const bool textElement = xml.namespaceUri() == kTextNs;
            if (depth == 0) {
                if (textElement && xml.name() == u"p") {
                    // A flag rather than a test for gathered text, so an empty first paragraph
                    // still puts a line break before the second.
                    if (!firstParagraph)
                        text.append(QLatin1Char('\n'));
                    firstParagraph = false;
                    ++depth;
                } else {
                    xml.skipCurrentElement();
                }
            } else if (textElement && xml.name() == u"s") {
                bool ok = false;
                const qint64 count = xml.attributes().value(kTextNs, QStringLiteral("c")).toLongLong(&ok);
                text.appendSpaces(ok && count > 0 ? count : 1);
                xml.skipCurrentElement();
            } else if (textElement && xml.name() == u"tab") {
                text.append(QLatin1Char('\t'));
                xml.skipCurrentElement();
            } else if (textElement && xml.name() == u"line-break") {
                text.append(QLatin1Char('\n'));
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == kOfficeNs && xml.name() == u"annotation") {
                xml.skipCurrentElement();
            } else {
                ++depth; // a span, a link: its text is the paragraph's
            }
        }
    }
    // For values the file gives in an attribute: the text goes through the same RosterCellText as
    // a paragraph's, and the cell is marked Text whatever take() chose.
    const auto attributeText = [&](const QString &name) {
        RosterCellText value;
        value.append(attributes.value(kOfficeNs, name));
        RosterCell cell = value.take();
        cell.kind = RosterCell::Kind::Text;
        return cell;
    };
    RosterCell cell;
    const QStringView type = attributes.value(kOfficeNs, QStringLiteral("value-type"));
    // Tested first, since a formula cell can also carry the type and value of its last result and
    // would then pass for plain data.
    if (attributes.hasAttribute(kTableNs, QStringLiteral("formula"))) {
        cell.kind = RosterCell::Kind::Formula;
    } else if (type == u"float" || type == u"percentage" || type == u"currency") {
        cell.kind = RosterCell::Kind::Number;
        // Takes the stored value, not the displayed text: a cell showing 50% gives 0.5.
        cell.number = attributes.value(kOfficeNs, QStringLiteral("value")).toDouble();
    } else if (type == u"boolean") {
        cell.kind = RosterCell::Kind::Logical;
        cell.logical = attributes.value(kOfficeNs, QStringLiteral("boolean-value")) == u"true";
    } else if (type == u"date") {
        cell = attributeText(QStringLiteral("date-value"));
    } else if (type == u"time") {
        cell = attributeText(QStringLiteral("time-value"));
    } else if (attributes.hasAttribute(kOfficeNs, QStringLiteral("string-value"))) {
        cell = attributeText(QStringLiteral("string-value"));
    } else {
        cell = text.take();
    }
    return cell;
}

// A book whose content is parsed afresh by each readRoster; only the package and the table names
// are kept in between.
class OdsBook : public RosterBook {
public:
    bool open(const QString &path, QString *error) {
        if (!m_package.open(path, QStringLiteral("OpenDocument 电子表格 (.ods)"), error))
            return false;
        return m_package.readXml(
            kContent, ZipPackage::kSheetLimit,
            [&](QXmlStreamReader &xml, QString *) {
                while (!xml.atEnd() && !xml.hasError()) {
                    xml.readNext();
                    if (xml.isStartElement() && IsTableElement(xml, u"table")) {
                        m_names.append(xml.attributes().value(kTableNs, QStringLiteral("name")).toString());
                        // Skipping to the table's end keeps tables nested in its cells out of the
                        // list. The loop in readRoster skips the same way, so the positions agree
                        // in both passes.
                        xml.skipCurrentElement();
                    }
                }
                return true;
            },
            error);
    }

    QStringList sheetNames() const override { return m_names; }

    bool readRoster(const QString &sheet, const RosterRowSink &take, QString *error) override {
        const int index = SheetIndex(m_names, sheet);
        if (index < 0) {
            *error = MissingSheetText(m_package.path(), sheet);
            return false;
        }
        RosterRules rules(m_names.at(index), take);
        return m_package.readXml(
            kContent, ZipPackage::kSheetLimit,
            [&](QXmlStreamReader &xml, QString *failure) {
                int table = -1;
                while (!xml.atEnd() && !xml.hasError()) {
                    xml.readNext();
                    if (!xml.isStartElement() || !IsTableElement(xml, u"table"))
                        continue;
                    if (++table == index)
                        return readTable(xml, m_names.at(index), rules, failure);
                    xml.skipCurrentElement();
                }
                return false; // the package tells what broke the document before the table
            },
            error);
    }

private:
    // The rows of a table, inside row groups and header rows too, up to the table's end.
    bool readTable(QXmlStreamReader &xml, const QString &name, RosterRules &rules, QString *error) {
        qint64 row = 0; // the rows before the current one, up to one past the sheet's end
        // Row groups and header rows only raise this, and the rows inside them meet the same loop;
        // an end tag at 0 is the table's own.
        int depth = 0;
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (xml.isEndElement()) {
                if (depth == 0)
                    break;
                --depth;
            } else if (xml.isStartElement()) {
                if (IsTableElement(xml, u"table-row")) {
                    const qint64 repeated =
                        Repeated(xml.attributes(), QStringLiteral("number-rows-repeated"), kSheetRows + 1);
                    // With 2 rows before it, a row repeated 3 times is passed as first 3, standing
                    // for rows 3 to 5, and `row` becomes 5.
                    if (!readRow(xml, name, row + 1, repeated, rules, error))
                        return false;
                    // Capped so that many large repeat counts cannot overflow the sum; past the
                    // end the exact number no longer matters.
                    row = std::min<qint64>(row + repeated, kSheetRows + 1);
                } else if (IsTableElement(xml, u"table-header-rows") ||
                           IsTableElement(xml, u"table-row-group") || IsTableElement(xml, u"table-rows")) {
                    ++depth;
                } else {
                    xml.skipCurrentElement();
                }
            }
        }
        // A broken document is told by the package, not as a sheet without rows.
        if (xml.hasError())
            return false;
        return rules.finish(error);
    }

    // A row, which stands for `repeated` equal rows from `first` (from 1). Rows and columns repeated past
    // the sheet's end are what office programs write after the last cell, and are passed over while they
    // are empty; a value there is refused.
    bool readRow(QXmlStreamReader &xml, const QString &name, qint64 first, qint64 repeated,
                 RosterRules &rules, QString *error) {
        // A row past the end is still read, so that a value in it is noticed, but the rules are
        // not told of it.
        const bool inside = first <= kSheetRows;
        if (inside)
            rules.startRow(int(first));
        qint64 column = 0;
        int width = 0;
        bool filled = false;
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (xml.isEndElement())
                break;
            if (!xml.isStartElement())
                continue;
            // Cells covered by a merged one count too, or the cells after them would shift to the
            // left.
            if (!IsTableElement(xml, u"table-cell") && !IsTableElement(xml, u"covered-table-cell")) {
                xml.skipCurrentElement();
                continue;
            }
            const qint64 span =
                Repeated(xml.attributes(), QStringLiteral("number-columns-repeated"), kSheetColumns + 1);
            const RosterCell cell = ReadCell(xml);
            if (cell.kind != RosterCell::Kind::Empty) {
                filled = true;
                // `column` counts from 0, so a cell at 2 with span 3 fills 2 to 4 and leaves width
                // at 5. Empty cells do not move width, which keeps a row's trailing repeats out of
                // it.
                if (column + span > kSheetColumns) {
                    *error = DamagedText(m_package.path(),
                                         QStringLiteral("%1 中表格 %2 第 %3 行的单元格超出了工作表的 %4 列")
                                             .arg(kContent, name)
                                             .arg(std::min<qint64>(first, kSheetRows + 1))
                                             .arg(kSheetColumns));
                    return false;
                }
                width = int(column + span);
                if (inside && !rules.takeSpan(int(column), width, cell, error))
                    return false;
            }
            column = std::min<qint64>(column + span, kSheetColumns + 1);
        }
        // The sum is the last row stood for: 7 for a row at 5 repeated 3 times.
        if (filled && first + repeated - 1 > kSheetRows) {
            *error = DamagedText(
                m_package.path(),
                QStringLiteral("%1 中表格 %2 的行超出了工作表的 %3 行").arg(kContent, name).arg(kSheetRows));
            return false;
        }
        if (!inside)
            return true;
        // The count is cut at the sheet's end: were that row 10, an empty row at 9 repeated 5
        // times would count as 2. A filled one has been refused above.
        return rules.endRow(width, int(std::min<qint64>(repeated, kSheetRows - first + 1)), error);
    }

    ZipPackage m_package;
    // In document order; a position here is the index readRoster counts to.
    QStringList m_names;
};

} // namespace

std::unique_ptr<RosterBook> OpenOdsRoster(const QString &path, QString *error) {
    return OpenBookAs<OdsBook>(path, error);
}
