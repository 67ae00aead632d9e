#include "settings/RosterXlsx.h"

#include "settings/RosterSheet.h"
#include "settings/RosterZip.h"

#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

namespace {

const QString kOfficeDocument = QStringLiteral("/officeDocument");
const QString kWorksheet = QStringLiteral("/worksheet");
const QString kSharedStrings = QStringLiteral("/sharedStrings");

// A relationship's target as a part name: relative to the folder of its source, or absolute from the
// package's root (openpyxl writes "/xl/worksheets/sheet1.xml").
QString PartName(const QString &sourceFolder, const QString &target) {
    const QString joined = target.startsWith(QLatin1Char('/')) ? target.mid(1) : sourceFolder + target;
    return QDir::cleanPath(joined);
}

QString FolderOf(const QString &part) {
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

struct Relationship {
    QString type; // the last segment of its type URI, such as "/worksheet"
    QString part;
};

// The relationships of `part`, from "folder/_rels/name.rels", by id; a part without them has none.
bool ReadRelationships(const ZipPackage &package, const QString &part, QHash<QString, Relationship> *result,
                       QString *error) {
    const QString folder = FolderOf(part);
    const QString relsPart =
        folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels");
    if (!package.has(relsPart))
        return true;
    QByteArray bytes;
    if (!package.read(relsPart, &bytes, error))
        return false;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QStringLiteral("Relationship"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.value(QStringLiteral("TargetMode")) == QStringLiteral("External"))
            continue;
        const QString type = attributes.value(QStringLiteral("Type")).toString();
        result->insert(attributes.value(QStringLiteral("Id")).toString(),
                       {type.mid(type.lastIndexOf(QLatin1Char('/'))),
                        PartName(folder, attributes.value(QStringLiteral("Target")).toString())});
    }
    if (xml.hasError()) {
        *error = package.xmlFault(relsPart, xml);
        return false;
    }
    return true;
}

// The text of a shared or inline string ending with the element `end`: its runs joined, the phonetic
// guides above East Asian text left out.
QString ReadStringItem(QXmlStreamReader &xml, QStringView end) {
    QString text;
    int phonetic = 0;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QStringLiteral("rPh"))
            ++phonetic;
        else if (xml.isEndElement() && xml.name() == QStringLiteral("rPh"))
            --phonetic;
        else if (xml.isStartElement() && xml.name() == QStringLiteral("t") && phonetic == 0)
            text += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return text;
}

// "C12" as row 11, column 2; false when it is no cell reference.
bool ParseReference(QStringView reference, int *row, int *column) {
    int col = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter() && reference[i].unicode() < 0x80; ++i) {
        col = col * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
        if (col > (1 << 20))
            return false;
    }
    bool ok = false;
    const int r = reference.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1)
        return false;
    *row = r - 1;
    *column = col - 1;
    return true;
}

class XlsxBook : public RosterBook {
public:
    bool open(const QString &path, QString *error) {
        if (!m_package.open(path, QStringLiteral("Excel 工作簿 (.xlsx)"), error))
            return false;
        QHash<QString, Relationship> root;
        if (!ReadRelationships(m_package, QString(), &root, error))
            return false;
        for (const Relationship &relationship : std::as_const(root))
            if (relationship.type == kOfficeDocument)
                m_workbookPart = relationship.part;
        if (m_workbookPart.isEmpty()) {
            *error = DamagedText(path, QStringLiteral("找不到工作簿部分（_rels/.rels）"));
            return false;
        }
        QHash<QString, Relationship> parts;
        if (!ReadRelationships(m_package, m_workbookPart, &parts, error) || !readSheetList(parts, error))
            return false;
        for (const Relationship &relationship : std::as_const(parts))
            if (relationship.type == kSharedStrings && !readSharedStrings(relationship.part, error))
                return false;
        return true;
    }

    QStringList sheetNames() const override { return m_sheetNames; }

    bool readRoster(const QString &sheet, QList<RosterRow> *rows, QString *error) override {
        const int index = SheetIndex(m_sheetNames, sheet);
        if (index < 0) {
            *error = MissingSheetText(m_package.path(), sheet);
            return false;
        }
        StoredRosterSheet cells;
        return readSheet(m_sheetParts.at(index), &cells, error) &&
               ReadRosterRows(m_sheetNames.at(index), cells, rows, error);
    }

private:
    bool readSheetList(const QHash<QString, Relationship> &parts, QString *error) {
        QByteArray bytes;
        if (!m_package.read(m_workbookPart, &bytes, error))
            return false;
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != QStringLiteral("sheet"))
                continue;
            QString id;
            for (const QXmlStreamAttribute &attribute : xml.attributes())
                if (attribute.name() == QStringLiteral("id") && !attribute.namespaceUri().isEmpty())
                    id = attribute.value().toString();
            const Relationship relationship = parts.value(id);
            // Chart sheets and macro sheets hold no cells.
            if (relationship.type != kWorksheet)
                continue;
            m_sheetNames.append(xml.attributes().value(QStringLiteral("name")).toString());
            m_sheetParts.append(relationship.part);
        }
        if (xml.hasError()) {
            *error = m_package.xmlFault(m_workbookPart, xml);
            return false;
        }
        return true;
    }

    bool readSharedStrings(const QString &part, QString *error) {
        QByteArray bytes;
        if (!m_package.read(part, &bytes, error))
            return false;
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QStringLiteral("si"))
                m_sharedStrings.append(ReadStringItem(xml, u"si"));
        }
        if (xml.hasError()) {
            *error = m_package.xmlFault(part, xml);
            return false;
        }
        return true;
    }

    // One <c> element, its attributes read, up to its end.
    RosterCell readCell(QXmlStreamReader &xml, const QString &type, const QString &part, QString *fault) {
        QString value;
        bool hasValue = false;
        bool formula = false;
        QString inlineText;
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QStringLiteral("c"))
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QStringLiteral("f")) {
                formula = true;
                xml.skipCurrentElement();
            } else if (xml.name() == QStringLiteral("v")) {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == QStringLiteral("is")) {
                inlineText = ReadStringItem(xml, u"is");
                hasValue = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        RosterCell cell;
        if (formula) {
            cell.kind = RosterCell::Kind::Formula;
        } else if (!hasValue) {
            // a cell with a style only
        } else if (type == QStringLiteral("s")) {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= m_sharedStrings.size())
                *fault = QStringLiteral("%1 中的共享文字编号 %2 不存在").arg(part, value);
            cell.kind = RosterCell::Kind::Text;
            cell.text = m_sharedStrings.value(index);
        } else if (type == QStringLiteral("inlineStr")) {
            cell.kind = RosterCell::Kind::Text;
            cell.text = inlineText;
        } else if (type == QStringLiteral("str") || type == QStringLiteral("d")) {
            cell.kind = RosterCell::Kind::Text;
            cell.text = value;
        } else if (type == QStringLiteral("b")) {
            cell.kind = RosterCell::Kind::Logical;
            cell.logical = value.trimmed() == QStringLiteral("1");
        } else if (type == QStringLiteral("e")) {
            cell.kind = RosterCell::Kind::Error;
            cell.text = value.trimmed();
        } else {
            bool ok = false;
            cell.kind = RosterCell::Kind::Number;
            cell.number = value.trimmed().toDouble(&ok);
            if (!ok)
                *fault = QStringLiteral("%1 中的数字“%2”读不出来").arg(part, value);
        }
        return cell;
    }

    bool readSheet(const QString &part, StoredRosterSheet *cells, QString *error) {
        QByteArray bytes;
        if (!m_package.read(part, &bytes, error))
            return false;
        QXmlStreamReader xml(bytes);
        int row = -1;
        int column = -1;
        QString fault;
        while (!xml.atEnd() && !xml.hasError() && fault.isEmpty()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView reference = attributes.value(QStringLiteral("r"));
            if (xml.name() == QStringLiteral("row")) {
                // Rows and cells may leave out their number; then each follows the one before.
                bool ok = true;
                row = reference.isEmpty() ? row + 1 : reference.toInt(&ok) - 1;
                column = -1;
                if (!ok || row < 0)
                    fault = QStringLiteral("%1 中的行号“%2”不对").arg(part, reference.toString());
            } else if (xml.name() == QStringLiteral("c")) {
                int cellRow = row;
                int cellColumn = column + 1;
                if (!reference.isEmpty() && !ParseReference(reference, &cellRow, &cellColumn)) {
                    fault = QStringLiteral("%1 中的单元格“%2”不对").arg(part, reference.toString());
                    break;
                }
                if (cellRow < 0)
                    cellRow = 0;
                row = cellRow;
                column = cellColumn;
                const QString type = attributes.value(QStringLiteral("t")).toString();
                cells->set(cellRow, cellColumn, readCell(xml, type, part, &fault));
            }
        }
        if (!fault.isEmpty()) {
            *error = DamagedText(m_package.path(), fault);
            return false;
        }
        if (xml.hasError()) {
            *error = m_package.xmlFault(part, xml);
            return false;
        }
        return true;
    }

    ZipPackage m_package;
    QString m_workbookPart;
    QStringList m_sheetNames;
    QStringList m_sheetParts;
    QStringList m_sharedStrings;
};

} // namespace

std::unique_ptr<RosterBook> OpenXlsxRoster(const QString &path, QString *error) {
    auto book = std::make_unique<XlsxBook>();
    if (!book->open(path, error))
        return nullptr;
    return book;
}
