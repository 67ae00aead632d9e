/*
 * Turns the cells a reader finds in a sheet into roster rows or a refusal. A reader calls
 * startRow, hands over with take or takeSpan the cells that wants() asks for, calls endRow, and
 * after the last row calls finish. The header row fills the m_header fields, from which
 * resolveHeader settles m_columns. Below it, cells wait in m_cells until endRow checks them and
 * passes them to the sink. A step that returns false means the sheet is to be given up.
 */
#include "settings/RosterSheet.h"

#include "common/StringHelpers.h"
#include "paper/ExamNumber.h"
#include "settings/XlsRecordScan.h"
#include "store/Tables.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// The values index the arrays below as well as m_headerColumns, m_columns and m_cells, so the
// order must stay the same in them. ExamNo and Name come first because m_headerUnread has room for
// two.
enum Field { ExamNo, Name, Class };
const QString kFieldNames[3] = {QStringLiteral("考号"), QStringLiteral("姓名"), QStringLiteral("班级")};
const int kFieldLimits[3] = {kExamNumberLength, kCandidateNameLength, kRosterClassLength};
// A refused value is quoted up to this many characters.
constexpr int kQuoted = 50;

bool CheckLength(int sheetRow, Field field, const QString &value, bool cut, QString *error) {
    const qsizetype length = CharacterCount(value);
    // A cut value is too long whatever its kept part measures, because its real length is no
    // longer known.
    if (!cut && length <= kFieldLimits[field])
        return true;
    const QString shown =
        cut || length > kQuoted ? value.left(CharacterOffset(value, kQuoted)) + QStringLiteral("…") : value;
    *error = QStringLiteral("第 %1 行的%2“%3”超过 %4 个字符。")
                 .arg(sheetRow)
                 .arg(kFieldNames[field], shown)
                 .arg(kFieldLimits[field]);
    return false;
}

// Refuses the cells whose text would not be what the teacher sees.
bool CheckCellKind(const RosterCell &cell, int sheetRow, int column, QString *error) {
    const QString where = CellName(sheetRow, column);
    switch (cell.kind) {
    // An empty cell is no fault here: takeRows leaves out a row without a number or a name.
    case RosterCell::Kind::Empty:
    case RosterCell::Kind::Text:
    case RosterCell::Kind::Number:
        return true;
    case RosterCell::Kind::Formula:
        *error = where + QStringLiteral("是公式，不能导入；请先把公式换成它的值。");
        return false;
    case RosterCell::Kind::Error:
        *error = where + QStringLiteral("是错误值 %1，不能导入。").arg(cell.text);
        return false;
    case RosterCell::Kind::Logical:
        *error = where + QStringLiteral("是逻辑值 %1，不能导入。")
                             .arg(cell.logical ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        return false;
    case RosterCell::Kind::Unreadable:
        *error = where + QStringLiteral("%1，不能导入。").arg(cell.text);
        return false;
    }
    return true;
}

} // namespace

// Goes through the single-character append, so the dropped leading blanks, the limit and the cut
// mark are decided in one place, and a text may be split between calls at any point.
void RosterCellText::append(QStringView text) {
    for (const QChar c : text)
        append(c);
}

void RosterCellText::appendSpaces(qint64 count) {
    if (count <= 0)
        return;
    m_seen = true;
    // Leading spaces are dropped, though the cell then counts as Text and not as Empty. The count
    // is capped at the room left: with 250 characters kept, 1000 spaces add 6. Spaces never mark
    // the text as cut.
    if (!m_text.isEmpty())
        m_text.append(QString(qsizetype(std::min<qint64>(count, kKept - m_text.size())), QLatin1Char(' ')));
}

RosterCell RosterCellText::take() {
    RosterCell cell;
    if (m_seen) {
        cell.kind = RosterCell::Kind::Text;
        cell.text = m_text;
        cell.cut = m_cut;
    }
    *this = RosterCellText();
    return cell;
}

RosterRules::RosterRules(const QString &sheetName, const RosterRowSink &take)
    : m_sheetName(sheetName), m_take(take) {}

bool RosterRules::wants(int column) const {
    if (!m_headerRead)
        return column >= 0 && column < kSheetColumns;
    // A column that is not read is stored as -1, so a negative `column` would match it without the
    // first test.
    return column >= 0 &&
           std::find(std::begin(m_columns), std::end(m_columns), column) != std::end(m_columns);
}

void RosterRules::startRow(int sheetRow) {
    // A sheet whose first row is missing has an empty header: the usual places, never refused.
    if (!m_headerRead && sheetRow > 1) {
        // The header must be settled before the row's cells come, or a candidate in row 2 would be
        // taken for headers.
        QString refusal;
        resolveHeader(&refusal);
    }
    m_row = sheetRow;
}

bool RosterRules::take(int column, const RosterCell &cell, QString *error) {
    if (!m_headerRead) {
        // A cut text is far longer than a header name, so it counts as blank, as a formula does
        // through CellText.
        const QString text = cell.cut ? QString() : TrimControl(CellText(cell));
        if (column < 2)
            m_headerUnread[column] =
                cell.kind != RosterCell::Kind::Text && cell.kind != RosterCell::Kind::Number;
        if (column == 2)
            m_thirdHeader = text;
        // The first column with a name wins. A second one is noted, not refused, because it
        // matters only when resolveHeader reads the columns by name.
        for (int field = ExamNo; field <= Class; ++field) {
            if (text != kFieldNames[field])
                continue;
            if (m_headerColumns[field] < 0)
                m_headerColumns[field] = column;
            else if (m_duplicate.isEmpty())
                m_duplicate = QStringLiteral("“%1”（第 %2 列和第 %3 列）")
                                  .arg(text, ColumnName(m_headerColumns[field]), ColumnName(column));
        }
        return true;
    }
    for (int field = ExamNo; field <= Class; ++field)
        if (m_columns[field] == column) {
            if (!CheckCellKind(cell, m_row, column, error))
                return false;
            m_cells[field] = cell;
        }
    return true;
}

bool RosterRules::takeSpan(int first, int end, const RosterCell &cell, QString *error) {
    // The header row is visited column by column, so this limit also bounds the work for a span
    // that claims to be endless.
    end = std::min(end, kSheetColumns);
    if (!m_headerRead) {
        for (int column = std::max(first, 0); column < end; ++column)
            if (!take(column, cell, error))
                return false;
        return true;
    }
    // Below the header only the roster's few columns are visited, however wide the span.
    for (const int column : m_columns)
        if (column >= first && column < end && !take(column, cell, error))
            return false;
    return true;
}

bool RosterRules::endRow(int width, int repeat, QString *error) {
    m_widest = std::max(m_widest, width);
    // The header row's repeats would be more headers, never candidates.
    if (!m_headerRead)
        return resolveHeader(error);
    if (width > 0)
        m_rowsBelowHeader = true;
    // One column is not enough for this refusal; finish then tells the user that the sheet is too
    // narrow.
    if (!m_halfHeader.isEmpty() && width >= 2) {
        *error = m_halfHeader;
        return false;
    }
    const bool taken = takeRows(repeat, error);
    // Readers skip cells without a value, so a name left here would pass to the next row that
    // lacks one.
    for (RosterCell &cell : m_cells)
        cell = RosterCell();
    return taken;
}

bool RosterRules::finish(QString *error) {
    if (m_taken > 0)
        return true;
    // Tested before the half header: a sheet with 考号 alone in a single column is told about its
    // missing column, not its header.
    if (m_rowsBelowHeader && m_widest < 2)
        *error =
            QStringLiteral("工作表 %1 只有 %2 列，应有 考号、姓名 两列。").arg(m_sheetName).arg(m_widest);
    else if (!m_halfHeader.isEmpty())
        *error = m_halfHeader;
    else
        *error = QStringLiteral("工作表 %1 中没有可以导入的行：表头下面没有一行同时写了考号和姓名。")
                     .arg(m_sheetName);
    return false;
}

bool RosterRules::resolveHeader(QString *error) {
    m_headerRead = true;
    const bool examNamed = m_headerColumns[ExamNo] >= 0;
    const bool nameNamed = m_headerColumns[Name] >= 0;
    if (examNamed && nameNamed) {
        if (!m_duplicate.isEmpty()) {
            *error =
                QStringLiteral("工作表 %1 的表头有两列%2，不知道该读哪一列。").arg(m_sheetName, m_duplicate);
            return false;
        }
        std::copy(std::begin(m_headerColumns), std::end(m_headerColumns), std::begin(m_columns));
        return true;
    }
    // A formula Excel shows as the missing name says nothing here: with the other name in its own
    // column the header is the usual one.
    const bool usualPlaces = examNamed ? m_headerColumns[ExamNo] == 0 && m_headerUnread[Name]
                                       : m_headerColumns[Name] == 1 && m_headerUnread[ExamNo];
    // With 考号 in the first column and a formula in the second, the usual places are read. With the
    // text 名字 in the second, the header is half.
    if ((examNamed || nameNamed) && !usualPlaces) {
        // Nothing is read below it. It is refused when a row shows the sheet wide enough to hold both
        // columns; in a sheet of one column that column is the fault.
        m_halfHeader =
            QStringLiteral("工作表 %1 的表头有“%2”，没有“%3”：表头要么写出 考号 和 姓名 两列（顺序不限），"
                           "要么两个都不写（那时第一列是考号，第二列是姓名）。")
                .arg(m_sheetName, kFieldNames[examNamed ? ExamNo : Name],
                     kFieldNames[examNamed ? Name : ExamNo]);
        // m_columns stays at -1 throughout, so no cell below is read until endRow or finish gives
        // the message.
        return true;
    }
    m_columns[ExamNo] = 0;
    m_columns[Name] = 1;
    // The class counts here only in the third column; 班级 in the fourth is ignored unless both
    // other names are in the header.
    m_columns[Class] = m_thirdHeader == kFieldNames[Class] ? 2 : -1;
    return true;
}

bool RosterRules::takeRows(int repeat, QString *error) {
    QString values[3];
    for (int field = ExamNo; field <= Class; ++field)
        values[field] = TrimControl(CellText(m_cells[field]));
    // Comes before the length check, so an overlong value in a row that is left out anyway does
    // not stop the import.
    if (values[ExamNo].isEmpty() || values[Name].isEmpty())
        return true;
    for (int field = ExamNo; field <= Class; ++field)
        if (!CheckLength(m_row, Field(field), values[field], m_cells[field].cut, error))
            return false;
    // Repeated rows keep their own numbers: row 5 with a repeat of 3 reaches the sink as rows 5, 6
    // and 7.
    for (int copy = 0; copy < repeat; ++copy) {
        const RosterRow row{m_row + copy, values[ExamNo], values[Name], values[Class]};
        if (!m_take(row, error))
            return false;
        ++m_taken;
    }
    return true;
}

QString MissingSheetText(const QString &path, const QString &sheet) {
    return QStringLiteral("工作簿 %1 中没有名为 %2 的工作表。").arg(path, sheet);
}

QString DamagedText(const QString &path, const QString &what) {
    return QStringLiteral("工作簿 %1 已损坏：%2。").arg(path, what);
}

int SheetIndex(const QStringList &names, const QString &name) {
    for (qsizetype i = 0; i < names.size(); ++i)
        if (SameNameIgnoringAsciiCase(names.at(i), name))
            return int(i);
    return -1;
}

QString CellText(const RosterCell &cell) {
    switch (cell.kind) {
    case RosterCell::Kind::Text:
        return cell.text;
    case RosterCell::Kind::Number: {
        const double value = cell.number + 0.0; // no "-0"
        // Infinity and NaN become empty text, so as an exam number they count as missing.
        if (!std::isfinite(value))
            return {};
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    }
    default:
        return {};
    }
}
