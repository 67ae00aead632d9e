#include "settings/RosterOds.h"

#include "settings/RosterSheet.h"
#include "settings/RosterZip.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

const QString kContent = QStringLiteral("content.xml");
const QString kTableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kOfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kTextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
// Beyond the largest sheet an office program makes; repeated empty rows and columns run up to it.
constexpr int kMaxRows = 1 << 20;
constexpr int kMaxColumns = 1 << 14;

int Repeated(const QXmlStreamAttributes &attributes, const QString &name) {
    bool ok = false;
    const int count = attributes.value(kTableNs, name).toInt(&ok);
    return ok && count > 1 ? count : 1;
}

// The text of the paragraph or span being read, up to its end: spaces, tabs and line breaks as the
// elements that stand for them say, notes left out.
void AppendParagraph(QXmlStreamReader &xml, QString *text) {
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isCharacters()) {
            text->append(xml.text());
        } else if (xml.isEndElement()) {
            return;
        } else if (xml.isStartElement()) {
            if (xml.namespaceUri() == kTextNs && xml.name() == QStringLiteral("s")) {
                bool ok = false;
                const int count = xml.attributes().value(kTextNs, QStringLiteral("c")).toInt(&ok);
                text->append(QString(ok && count > 0 ? std::min(count, 1000) : 1, QLatin1Char(' ')));
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == kTextNs && xml.name() == QStringLiteral("tab")) {
                text->append(QLatin1Char('\t'));
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == kTextNs && xml.name() == QStringLiteral("line-break")) {
                text->append(QLatin1Char('\n'));
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == kOfficeNs && xml.name() == QStringLiteral("annotation")) {
                xml.skipCurrentElement();
            } else {
                AppendParagraph(xml, text);
            }
        }
    }
}

// One table cell, from its start to its end.
RosterCell ReadCell(QXmlStreamReader &xml) {
    const QXmlStreamAttributes attributes = xml.attributes();
    QString text;
    bool firstParagraph = true;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isEndElement())
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.namespaceUri() == kTextNs && xml.name() == QStringLiteral("p")) {
            if (!firstParagraph)
                text.append(QLatin1Char('\n'));
            firstParagraph = false;
            AppendParagraph(xml, &text);
        } else {
            xml.skipCurrentElement();
        }
    }
    RosterCell cell;
    const QStringView type = attributes.value(kOfficeNs, QStringLiteral("value-type"));
    if (attributes.hasAttribute(kTableNs, QStringLiteral("formula"))) {
        cell.kind = RosterCell::Kind::Formula;
    } else if (type == QStringLiteral("float") || type == QStringLiteral("percentage") ||
               type == QStringLiteral("currency")) {
        cell.kind = RosterCell::Kind::Number;
        cell.number = attributes.value(kOfficeNs, QStringLiteral("value")).toDouble();
    } else if (type == QStringLiteral("boolean")) {
        cell.kind = RosterCell::Kind::Logical;
        cell.logical = attributes.value(kOfficeNs, QStringLiteral("boolean-value")) == QStringLiteral("true");
    } else if (type == QStringLiteral("date")) {
        cell.kind = RosterCell::Kind::Text;
        cell.text = attributes.value(kOfficeNs, QStringLiteral("date-value")).toString();
    } else if (type == QStringLiteral("time")) {
        cell.kind = RosterCell::Kind::Text;
        cell.text = attributes.value(kOfficeNs, QStringLiteral("time-value")).toString();
    } else if (attributes.hasAttribute(kOfficeNs, QStringLiteral("string-value"))) {
        cell.kind = RosterCell::Kind::Text;
        cell.text = attributes.value(kOfficeNs, QStringLiteral("string-value")).toString();
    } else if (!text.isEmpty()) {
        cell.kind = RosterCell::Kind::Text;
        cell.text = text;
    }
    return cell;
}

class OdsBook : public RosterBook {
public:
    bool open(const QString &path, QString *error) {
        QByteArray bytes;
        if (!m_package.open(path, QStringLiteral("OpenDocument 电子表格 (.ods)"), error) ||
            !m_package.read(kContent, &bytes, error))
            return false;
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (xml.isStartElement() && xml.namespaceUri() == kTableNs &&
                xml.name() == QStringLiteral("table")) {
                m_names.append(xml.attributes().value(kTableNs, QStringLiteral("name")).toString());
                m_sheets.append(StoredRosterSheet());
                readTable(xml, &m_sheets.last());
            }
        }
        if (xml.hasError()) {
            *error = m_package.xmlFault(kContent, xml);
            return false;
        }
        return true;
    }

    QStringList sheetNames() const override { return m_names; }

    bool readRoster(const QString &sheet, QList<RosterRow> *rows, QString *error) override {
        const int index = SheetIndex(m_names, sheet);
        if (index < 0) {
            *error = MissingSheetText(m_package.path(), sheet);
            return false;
        }
        return ReadRosterRows(m_names.at(index), m_sheets.at(index), rows, error);
    }

private:
    // The rows of a table, inside row groups and header rows too, up to the table's end.
    static void readTable(QXmlStreamReader &xml, StoredRosterSheet *sheet) {
        int row = 0;
        int depth = 1;
        while (depth > 0 && !xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (xml.isEndElement()) {
                --depth;
            } else if (xml.isStartElement()) {
                if (xml.namespaceUri() == kTableNs && xml.name() == QStringLiteral("table-row")) {
                    const int repeated = Repeated(xml.attributes(), QStringLiteral("number-rows-repeated"));
                    readRow(xml, sheet, row, repeated);
                    row = std::min(kMaxRows, row + repeated);
                } else if (xml.namespaceUri() == kTableNs &&
                           (xml.name() == QStringLiteral("table-header-rows") ||
                            xml.name() == QStringLiteral("table-row-group") ||
                            xml.name() == QStringLiteral("table-rows"))) {
                    ++depth;
                } else {
                    xml.skipCurrentElement();
                }
            }
        }
    }

    // A row, repeated as it says; repeats of an empty row cost nothing.
    static void readRow(QXmlStreamReader &xml, StoredRosterSheet *sheet, int row, int repeated) {
        int column = 0;
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (xml.isEndElement())
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.namespaceUri() != kTableNs || (xml.name() != QStringLiteral("table-cell") &&
                                                   xml.name() != QStringLiteral("covered-table-cell"))) {
                xml.skipCurrentElement();
                continue;
            }
            const int columns = Repeated(xml.attributes(), QStringLiteral("number-columns-repeated"));
            const RosterCell cell = ReadCell(xml);
            const int end = std::min(kMaxColumns, column + columns);
            // Only the roster's columns are kept; the last repeat counts for the sheet's width.
            if (cell.kind != RosterCell::Kind::Empty && column < end)
                for (int r = row; r < std::min(kMaxRows, row + repeated); ++r) {
                    for (int c = column; c < std::min(end, StoredRosterSheet::kColumnsKept); ++c)
                        sheet->set(r, c, cell);
                    sheet->set(r, end - 1, cell);
                }
            column = end;
        }
    }

    ZipPackage m_package;
    QStringList m_names;
    QList<StoredRosterSheet> m_sheets;
};

} // namespace

std::unique_ptr<RosterBook> OpenOdsRoster(const QString &path, QString *error) {
    auto book = std::make_unique<OdsBook>();
    if (!book->open(path, error))
        return nullptr;
    return book;
}
