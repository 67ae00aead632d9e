/*
 * Reads a roster from an .xlsx package. XlsxBook::open follows the relationships from the
 * package's root to the workbook part and from there to the sheets and the shared strings, which
 * must be loaded before a sheet because cells refer to them by number. readRoster then streams one
 * sheet, with readSheet taking rows, readRow cells and readCell values, and feeds RosterRules on
 * the way, so no sheet is held in memory. These functions share one XML reader, and each has to
 * leave it at the end of its own element or the caller loses its place.
 */
#include "settings/RosterXlsx.h"

#include "settings/RosterSheet.h"
#include "settings/ZipPackage.h"

#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

#include <deque>
#include <vector>

namespace {

// Compared with the last segment of a relationship's type, slash included, so that the differing
// URI prefixes of transitional and strict workbooks do not matter.
const QString kOfficeDocument = QStringLiteral("/officeDocument");
const QString kWorksheet = QStringLiteral("/worksheet");
const QString kSharedStrings = QStringLiteral("/sharedStrings");

// A relationship's target as a part name: relative to the folder of its source, or absolute from the
// package's root (openpyxl writes "/xl/worksheets/sheet1.xml").
QString PartName(const QString &sourceFolder, const QString &target) {
    // From "xl/", both "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" give
    // "xl/worksheets/sheet1.xml". cleanPath also resolves "..", so "../data.xml" gives "data.xml".
    const QString joined = target.startsWith(QLatin1Char('/')) ? target.mid(1) : sourceFolder + target;
    return QDir::cleanPath(joined);
}

QString FolderOf(const QString &part) {
    // Keeps the slash, so a name can be added directly: "xl/workbook.xml" gives "xl/", and a part
    // at the root gives an empty folder.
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
    // "xl/workbook.xml" leads to "xl/_rels/workbook.xml.rels". An empty `part` stands for the
    // package itself and leads to "_rels/.rels".
    const QString folder = FolderOf(part);
    const QString relsPart =
        folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels");
    if (!package.has(relsPart))
        return true;
    return package.readXml(
        relsPart, ZipPackage::kPartLimit,
        [&](QXmlStreamReader &xml, QString *) {
            while (!xml.atEnd() && !xml.hasError()) {
                xml.readNext();
                if (!xml.isStartElement() || xml.name() != u"Relationship")
                    continue;
                const QXmlStreamAttributes attributes = xml.attributes();
                // An external target lies outside the package and names no part in it.
                if (attributes.value(QLatin1String("TargetMode")) == u"External")
                    continue;
                const QString type = attributes.value(QLatin1String("Type")).toString();
                result->insert(attributes.value(QLatin1String("Id")).toString(),
                               {type.mid(type.lastIndexOf(QLatin1Char('/'))),
                                PartName(folder, attributes.value(QLatin1String("Target")).toString())});
            }
            return true;
        },
        error);
}

// The text of a shared or inline string ending with the element `end`: its runs joined, the phonetic
// guides above East Asian text left out.
void ReadStringItem(QXmlStreamReader &xml, QStringView end, RosterCellText *text) {
    // Phonetic guides hold <t> elements of their own, which would otherwise be joined to the name.
    // The count is above zero while the reader is inside one.
    int phonetic = 0;
    while (!xml.atEnd() && !xml.hasError()) {
        // Ends on the closing tag of `end`, already consumed, so the caller goes on behind the
        // string. An item whose texts are all empty appends nothing and so becomes an Empty cell.
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"rPh")
            ++phonetic;
        else if (xml.isEndElement() && xml.name() == u"rPh")
            --phonetic;
        else if (xml.isStartElement() && xml.name() == u"t" && phonetic == 0)
            text->append(xml.readElementText());
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
}

// Malformed and Beyond are kept apart for the message; ParseReference writes the row and column
// for Cell alone.
enum class Reference { Cell, Malformed, Beyond };

// "C12" as row 12 (from 1) and column 2 (from 0).
Reference ParseReference(QStringView reference, qint64 *row, int *column) {
    qint64 col = 0;
    qsizetype i = 0;
    // Letters are digits in base 26 with A as 1: "AB12" gives 1, then 1 * 26 + 2 = 28, which is
    // column 27 from 0. The cap keeps a long run of letters from overflowing and still leaves it
    // beyond the last column.
    for (; i < reference.size() && reference[i].isLetter() && reference[i].unicode() < 0x80; ++i)
        col = std::min<qint64>(col * 26 + (reference[i].toUpper().unicode() - 'A' + 1), kSheetColumns + 1);
    bool ok = false;
    const qint64 r = reference.mid(i).toLongLong(&ok);
    // Refuses "12" for its missing letters, "C" for its missing number and "C0" because rows count
    // from 1.
    if (i == 0 || !ok || r < 1)
        return Reference::Malformed;
    if (r > kSheetRows || col > kSheetColumns)
        return Reference::Beyond;
    *row = r;
    *column = int(col - 1);
    return Reference::Cell;
}

// The workbook's shared strings as RosterCellText keeps them, packed in blocks of UTF-8: a province's
// roster holds millions of them, a crafted one tens of millions of empty ones.
class SharedStrings {
public:
    void append(const RosterCell &cell) {
        // An empty string still takes its place in m_starts, or the numbers of the strings after
        // it would shift; it takes no room in the blocks.
        if (cell.kind == RosterCell::Kind::Empty) {
            m_starts.push_back(kEmpty);
            return;
        }
        const QByteArray text = cell.text.toUtf8();
        // An entry is a head of two bytes followed by its text. One that does not fit in the rest
        // of the block opens a new one, so at() can read it in one piece.
        if (m_blocks.empty() || m_blocks.back().size() + 2 + text.size() > kBlock) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(kBlock);
        }
        QByteArray &block = m_blocks.back();
        // The block's number and the offset in it as one value: offset 100 in the third block is 2
        // * 1048576 + 100 = 2097252. kEmpty cannot be a real start, since it would leave no room
        // in its block for the head.
        m_starts.push_back(quint32((m_blocks.size() - 1) * kBlock + block.size()));
        // RosterCellText keeps at most 256 UTF-16 units, which are at most 768 bytes of UTF-8, so
        // the length leaves the top bit free for the cut mark. A cut text of 300 bytes gets the
        // head 0x812C, stored as 2C 81.
        const quint16 head = quint16(text.size()) | (cell.cut ? kCut : 0);
        block.append(char(head & 0xFF));
        block.append(char(head >> 8));
        block.append(text);
    }

    qint64 size() const { return qint64(m_starts.size()); }

    // The index must be from 0 to size() - 1; readCell checks it before calling.
    RosterCell at(qint64 index) const {
        RosterCell cell;
        const quint32 start = m_starts[size_t(index)];
        if (start == kEmpty)
            return cell;
        const QByteArray &block = m_blocks[start / kBlock];
        const qsizetype at = start % kBlock;
        // The bytes go through quint8 because char may be signed, and a byte of 0x80 or more would
        // then fill the upper bits with ones.
        const quint16 head = quint16(quint8(block[at]) | quint8(block[at + 1]) << 8);
        cell.kind = RosterCell::Kind::Text;
        cell.cut = head & kCut;
        cell.text = QString::fromUtf8(block.constData() + at + 2, head & ~kCut);
        return cell;
    }

private:
    static constexpr qsizetype kBlock = 1 << 20;
    static constexpr quint32 kEmpty = 0xFFFFFFFF;
    static constexpr quint16 kCut = 0x8000;
    std::vector<QByteArray> m_blocks;
    // A deque grows without moving what it holds, so millions of starts need no second copy while
    // the list gets longer.
    std::deque<quint32> m_starts; // in the blocks taken as one; no string spans two
};

// Keeps the sheet names, their parts and the shared strings between calls; a sheet's XML is read
// afresh by each readRoster.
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
        // A package without "_rels/.rels" ends here too, since ReadRelationships takes a missing
        // part as one without relationships.
        if (m_workbookPart.isEmpty()) {
            *error = DamagedText(path, QStringLiteral("找不到工作簿部分（_rels/.rels）"));
            return false;
        }
        QHash<QString, Relationship> parts;
        if (!ReadRelationships(m_package, m_workbookPart, &parts, error) || !readSheetList(parts, error))
            return false;
        // A workbook may have no shared strings, its texts being written inline. A cell that
        // refers to one is then refused by readCell.
        for (const Relationship &relationship : std::as_const(parts))
            if (relationship.type == kSharedStrings && !readSharedStrings(relationship.part, error))
                return false;
        return true;
    }

    QStringList sheetNames() const override { return m_sheetNames; }

    bool readRoster(const QString &sheet, const RosterRowSink &take, QString *error) override {
        const int index = SheetIndex(m_sheetNames, sheet);
        if (index < 0) {
            *error = MissingSheetText(m_package.path(), sheet);
            return false;
        }
        // Made anew for each reading, because the header and the count of rows taken belong to one
        // pass over one sheet. Messages use the workbook's own spelling of the name.
        RosterRules rules(m_sheetNames.at(index), take);
        const QString part = m_sheetParts.at(index);
        return m_package.readXml(
            part, ZipPackage::kSheetLimit,
            [&](QXmlStreamReader &xml, QString *failure) { return readSheet(xml, part, rules, failure); },
            error);
    }

private:
    bool readSheetList(const QHash<QString, Relationship> &parts, QString *error) {
        return m_package.readXml(
            m_workbookPart, ZipPackage::kPartLimit,
            [&](QXmlStreamReader &xml, QString *) {
                while (!xml.atEnd() && !xml.hasError()) {
                    xml.readNext();
                    if (!xml.isStartElement() || xml.name() != u"sheet")
                        continue;
                    QString id;
                    // The relationship's id is the attribute with a namespace. It is found by that
                    // and not by the prefix "r", which a file may choose differently.
                    for (const QXmlStreamAttribute &attribute : xml.attributes())
                        if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                            id = attribute.value().toString();
                    // An unknown id gives an empty relationship, whose type is not a worksheet's,
                    // so that sheet is left out as well.
                    const Relationship relationship = parts.value(id);
                    // Chart sheets and macro sheets hold no cells.
                    if (relationship.type != kWorksheet)
                        continue;
                    // Name and part are appended together, so that one index from SheetIndex
                    // serves both lists.
                    m_sheetNames.append(xml.attributes().value(QLatin1String("name")).toString());
                    m_sheetParts.append(relationship.part);
                }
                return true;
            },
            error);
    }

    bool readSharedStrings(const QString &part, QString *error) {
        return m_package.readXml(
            part, ZipPackage::kPartLimit,
            [&](QXmlStreamReader &xml, QString *) {
                while (!xml.atEnd() && !xml.hasError()) {
                    xml.readNext();
                    // Added in document order, empty ones included, because a cell names its
                    // string by position: the third <si> is number 2.
                    if (xml.isStartElement() && xml.name() == u"si") {
                        RosterCellText text;
                        ReadStringItem(xml, u"si", &text);
                        m_sharedStrings.append(text.take());
                    }
                }
                return true;
            },
            error);
    }

    QString damaged(const QString &what) const { return DamagedText(m_package.path(), what); }

    // One <c> element, its attributes read, up to its end. `*hasValue` tells whether it holds a value or
    // a formula; its value is read into `*cell` only when `wanted`.
    bool readCell(QXmlStreamReader &xml, QStringView type, bool wanted, const QString &part, RosterCell *cell,
                  bool *hasValue, QString *error) {
        QString value;
        bool formula = false;
        RosterCellText inlineText;
        *hasValue = false;
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            // The child elements are consumed whole below, so this end tag is the cell's own.
            if (xml.isEndElement() && xml.name() == u"c")
                break;
            if (!xml.isStartElement())
                continue;
            // The formula itself is skipped: that there is one suffices to refuse the cell,
            // whatever result is stored beside it.
            if (xml.name() == u"f") {
                formula = true;
                xml.skipCurrentElement();
            } else if (xml.name() == u"v") {
                value = xml.readElementText();
                *hasValue = true;
            } else if (xml.name() == u"is") {
                ReadStringItem(xml, u"is", &inlineText);
                *hasValue = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        *hasValue = *hasValue || formula;
        *cell = RosterCell();
        // A cell that is not wanted has been read to its end but is not interpreted, so a broken
        // number in a column the roster does not use does no harm.
        if (!wanted || !*hasValue)
            return true;
        const QString shown = value.left(20);
        // Comes before the type, since a formula cell also carries the type of its result, such as
        // "str".
        if (formula) {
            cell->kind = RosterCell::Kind::Formula;
        } else if (type == u"s") {
            bool ok = false;
            // Shared strings count from 0, so with 10 of them the number 10 is refused, as are a
            // negative one and anything that is not a number.
            const qint64 index = value.trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= m_sharedStrings.size()) {
                *error = damaged(QStringLiteral("%1 中的共享文字编号 %2 不存在").arg(part, shown));
                return false;
            }
            *cell = m_sharedStrings.at(index);
        } else if (type == u"inlineStr") {
            *cell = inlineText.take();
        } else if (type == u"str" || type == u"d") {
            // Goes through RosterCellText so that leading blanks and the length limit are treated
            // as they are for shared and inline strings. A date of type "d" is kept as the text in
            // the file.
            RosterCellText text;
            text.append(value);
            *cell = text.take();
        } else if (type == u"b") {
            cell->kind = RosterCell::Kind::Logical;
            cell->logical = value.trimmed() == u"1";
        } else if (type == u"e") {
            cell->kind = RosterCell::Kind::Error;
            cell->text = shown.trimmed();
        } else {
            // Numbers carry the type "n" or none, and an unknown type is tried as a number too. A
            // <v> without text fails here and is reported as damage.
            bool ok = false;
            cell->kind = RosterCell::Kind::Number;
            cell->number = value.trimmed().toDouble(&ok);
            if (!ok) {
                *error = damaged(QStringLiteral("%1 中的数字“%2”读不出来").arg(part, shown));
                return false;
            }
        }
        return true;
    }

    // The cells of one <row>, up to its end. A cell without a reference follows the one before.
    bool readRow(QXmlStreamReader &xml, int number, const QString &part, RosterRules &rules, QString *error) {
        rules.startRow(number);
        // One before the first column, so a first cell without a reference lands in column 0.
        // After a cell in C, one without a reference is in D.
        int column = -1;
        int width = 0;
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            // Whatever starts inside the row is consumed to its end, so the first end tag seen
            // here is the row's own.
            if (xml.isEndElement())
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            // Taken before readCell moves the reader on, and kept until it returns, because the
            // type passed to it is a view into these attributes.
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView reference = attributes.value(QLatin1String("r"));
            qint64 cellRow = number;
            if (reference.isEmpty()) {
                if (++column >= kSheetColumns) {
                    *error = damaged(QStringLiteral("%1 的第 %2 行超出了工作表的 %3 列")
                                         .arg(part)
                                         .arg(number)
                                         .arg(kSheetColumns));
                    return false;
                }
            } else {
                const Reference parsed = ParseReference(reference, &cellRow, &column);
                // A cell that names another row than the one it stands in is refused, since its
                // value could go to the wrong candidate.
                if (parsed != Reference::Cell || cellRow != number) {
                    const QString where = reference.left(20).toString();
                    *error =
                        damaged(parsed == Reference::Beyond
                                    ? QStringLiteral("%1 中的单元格“%2”超出了工作表的范围（%3 行、%4 列）")
                                          .arg(part, where)
                                          .arg(kSheetRows)
                                          .arg(kSheetColumns)
                                : parsed == Reference::Malformed
                                    ? QStringLiteral("%1 中的单元格“%2”不对").arg(part, where)
                                    : QStringLiteral("%1 中的单元格“%2”不在它所在的第 %3 行")
                                          .arg(part, where)
                                          .arg(number));
                    return false;
                }
            }
            RosterCell cell;
            bool hasValue = false;
            // Asked before the cell is read, but readCell runs either way: it must move past the
            // element, and hasValue counts for the width even in a column that is not read.
            const bool wanted = rules.wants(column);
            if (!readCell(xml, attributes.value(QLatin1String("t")), wanted, part, &cell, &hasValue, error))
                return false;
            // A cell that has a style but no content neither widens the row nor reaches the rules.
            if (!hasValue)
                continue;
            width = column + 1;
            if (wanted && !rules.take(column, cell, error))
                return false;
        }
        return rules.endRow(width, 1, error);
    }

    // The rows of a sheet in ascending order; a row without a number follows the one before.
    bool readSheet(QXmlStreamReader &xml, const QString &part, RosterRules &rules, QString *error) {
        qint64 lastRow = 0;
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != u"row")
                continue;
            const QString reference = xml.attributes().value(QLatin1String("r")).toString();
            bool ok = true;
            // After row 3, a row without a number is row 4; lastRow starts at 0, so a first one is
            // row 1.
            const qint64 number = reference.isEmpty() ? lastRow + 1 : reference.toLongLong(&ok);
            const QString shown = reference.isEmpty() ? QString::number(number) : reference.left(20);
            if (!ok || number < 1) {
                *error = damaged(QStringLiteral("%1 中的行号“%2”不对").arg(part, shown));
                return false;
            }
            // Also keeps the number within an int for the cast in the call of readRow.
            if (number > kSheetRows) {
                *error = damaged(
                    QStringLiteral("%1 中的行号 %2 超出了工作表的 %3 行").arg(part, shown).arg(kSheetRows));
                return false;
            }
            // RosterRules needs ascending rows, and a number that comes twice is refused as well
            // as one that goes back.
            if (number <= lastRow) {
                *error = damaged(
                    QStringLiteral("%1 中的第 %2 行在第 %3 行之后").arg(part).arg(number).arg(lastRow));
                return false;
            }
            lastRow = number;
            if (!readRow(xml, int(number), part, rules, error))
                return false;
        }
        // A broken document is told by the package, not as a sheet without rows.
        if (xml.hasError())
            return false;
        // Reached when the whole document was read without an error, so "no rows" is not said of a
        // sheet that broke off.
        return rules.finish(error);
    }

    ZipPackage m_package;
    QString m_workbookPart;
    QStringList m_sheetNames;
    // The part of each sheet in m_sheetNames, at the same index.
    QStringList m_sheetParts;
    SharedStrings m_sharedStrings;
};

} // namespace

std::unique_ptr<RosterBook> OpenXlsxRoster(const QString &path, QString *error) {
    return OpenBookAs<XlsxBook>(path, error);
}
