#include "settings/RosterSheet.h"

#include "common/StringHelpers.h"
#include "exam/ExamNumber.h"
#include "settings/XlsRecordScan.h"
#include "store/Tables.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

bool CheckLength(const RosterRow &row, const QString &column, const QString &value, int limit,
                 QString *error) {
    if (CharacterCount(value) <= limit)
        return true;
    *error =
        QStringLiteral("第 %1 行的%2“%3”超过 %4 个字符。").arg(row.sheetRow).arg(column, value).arg(limit);
    return false;
}

// Refuses the cells whose text would not be what the teacher sees.
bool CheckCellKind(const RosterCell &cell, int sheetRow, int column, QString *error) {
    const QString where = CellName(sheetRow, column);
    switch (cell.kind) {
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

void StoredRosterSheet::set(int row, int column, const RosterCell &cell) {
    if (cell.kind == RosterCell::Kind::Empty)
        return;
    m_rowCount = std::max(m_rowCount, row + 1);
    m_columnCount = std::max(m_columnCount, column + 1);
    if (column < kColumnsKept)
        m_cells.insert({row, column}, cell);
}

bool StoredRosterSheet::cell(int row, int column, RosterCell *cell, QString *) const {
    *cell = m_cells.value({row, column});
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
        if (!std::isfinite(value))
            return {};
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    }
    default:
        return {};
    }
}

bool ReadRosterRows(const QString &sheetName, const RosterSheet &sheet, QList<RosterRow> *rows,
                    QString *error) {
    QList<RosterRow> result;
    const int rowCount = sheet.rowCount();
    const int columnCount = sheet.columnCount();
    if (rowCount <= 1) { // nothing below the header row
        *rows = result;
        return true;
    }
    if (columnCount < 2) {
        *error =
            QStringLiteral("工作表 %1 只有 %2 列，应有 考号、姓名 两列。").arg(sheetName).arg(columnCount);
        return false;
    }
    // The class column is there when its header says so.
    int columnsRead = 2;
    RosterCell header;
    if (columnCount >= 3 && sheet.cell(0, 2, &header, error) &&
        TrimControl(CellText(header)) == QStringLiteral("班级"))
        columnsRead = 3;
    for (int row = 1; row < rowCount; ++row) {
        RosterRow entry;
        entry.sheetRow = row + 1;
        QString values[3];
        for (int column = 0; column < columnsRead; ++column) {
            RosterCell cell;
            if (!sheet.cell(row, column, &cell, error) || !CheckCellKind(cell, entry.sheetRow, column, error))
                return false;
            values[column] = TrimControl(CellText(cell));
        }
        entry.examNo = values[0];
        entry.name = values[1];
        entry.className = values[2];
        if (entry.examNo.isEmpty() || entry.name.isEmpty())
            continue;
        if (!CheckLength(entry, QStringLiteral("考号"), entry.examNo, kExamNumberLength, error) ||
            !CheckLength(entry, QStringLiteral("姓名"), entry.name, kCandidateNameLength, error) ||
            !CheckLength(entry, QStringLiteral("班级"), entry.className, kRosterClassLength, error))
            return false;
        result.append(entry);
    }
    *rows = result;
    return true;
}

bool ReadRosterFile(const QString &path, QByteArray *bytes, QString *error) {
    QFile file(path);
    if (!file.exists()) {
        *error = QStringLiteral("找不到文件 %1。").arg(path);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("不能读取 %1：%2。").arg(path, file.errorString());
        return false;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("不能读取 %1：%2。").arg(path, file.errorString());
        return false;
    }
    return true;
}
