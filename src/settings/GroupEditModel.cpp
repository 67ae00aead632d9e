/*
 * Keeps the grid's edits in memory, apart from DTSet, until they are stored or dropped. Each row
 * holds the stored values, the shown values and a flag per edited column: setData changes only the
 * shown side, storePending checks and writes it, and revertRow copies the stored side back. An id
 * of 0 marks an added row throughout. Since storePending handles just the first pending row, the
 * caller must store or revert one row before another is edited. load discards every edit, and
 * deleting a stored row or clearing the table ends in it.
 */
#include "settings/GroupEditModel.h"

#include "common/StringHelpers.h"
#include "settings/GroupChanges.h"
#include "store/Tables.h"

#include <algorithm>

namespace {

// The position here is the model's column number, so the order must match cellValue. At this scope
// kIdColumn is the column's name; inside the members the same word means the class's index 0.
const QStringList kColumns = {kIdColumn, kGroupNameColumn, kFirstQuestionColumn, kLastQuestionColumn};

// A cell emptied by the user: NULL in DTSet, unlike a cell never typed into, which takes the default.
QVariant TypedNull() {
    return QVariant(QMetaType::fromType<QString>());
}

// Two nulls are equal whatever their type, so emptying a stored cell that is already NULL is no
// edit. Null and an empty string differ.
bool SameValue(const QVariant &a, const QVariant &b) {
    return a.isNull() == b.isNull() && (a.isNull() || a == b);
}

} // namespace

GroupEditModel::GroupEditModel(ProgramDatabase &database, QObject *parent)
    : QAbstractTableModel(parent), m_database(database) {}

// An added row is pending from the start, even with no cell edited.
bool GroupEditModel::Row::isPending() const {
    return shown.id == 0 || std::any_of(edited.begin(), edited.end(), [](bool e) { return e; });
}

// Any column other than 1 or 2 yields the last question, so callers must deal with the ID column
// first.
QVariant &GroupEditModel::cellValue(GroupRow &row, int column) {
    return column == 1 ? row.name : column == 2 ? row.firstQuestion : row.lastQuestion;
}

const QVariant &GroupEditModel::cellValue(const GroupRow &row, int column) {
    return column == 1 ? row.name : column == 2 ? row.firstQuestion : row.lastQuestion;
}

// `*error` is written only on failure, which deleteRow relies on. The rows are replaced in either
// case, so a failed read still loses unsaved edits.
bool GroupEditModel::load(QString *error) {
    std::vector<GroupRow> stored;
    QString reason;
    const bool loaded = LoadGroupRows(m_database, &stored, &reason);
    beginResetModel();
    m_rows.clear();
    for (const GroupRow &row : stored)
        m_rows.push_back({row, row, {}});
    endResetModel();
    if (!loaded)
        *error = QStringLiteral("无法读取大题设置表 DTSet：%1").arg(reason);
    return loaded;
}

int GroupEditModel::pendingRow() const {
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].isPending())
            return int(row);
    }
    return -1;
}

bool GroupEditModel::isNewRow(int row) const {
    return row >= 0 && row < rowCount() && m_rows[size_t(row)].shown.id == 0;
}

// Looks at the values, not the edited flags, because blanking a cell sets its flag too.
bool GroupEditModel::isUntouchedNewRow(int row) const {
    if (!isNewRow(row))
        return false;
    for (int column = 1; column < columnCount(); ++column) {
        const QVariant &value = cellValue(m_rows[size_t(row)].shown, column);
        if (!value.isNull() && !value.toString().isEmpty())
            return false;
    }
    return true;
}

QString GroupEditModel::name(int row) const {
    return m_rows[size_t(row)].shown.name.toString();
}

// Both checks run before the write, and the row is changed only after the write succeeds, so each
// early return leaves it pending with the user's text intact.
bool GroupEditModel::storePending(QString *error) {
    const int pending = pendingRow();
    if (pending < 0)
        return true;
    Row &row = m_rows[size_t(pending)];
    // SQLite would keep text in an integer column; such a row would only fail later, in a run.
    for (int column : {2, 3}) {
        // "12" and null pass; "3.5", "12a" and an empty string that is not null are refused.
        const QVariant &value = cellValue(row.shown, column);
        bool isNumber = false;
        value.toString().toInt(&isNumber);
        if (!value.isNull() && !isNumber) {
            *error = QStringLiteral("%1必须是整数，“%2”不是整数；这一行没有保存，请改正。")
                         .arg(kColumns.at(column), value.toString());
            return false;
        }
    }
    QString refusal;
    if (!CheckGroupName(row.shown.name.toString(), &refusal)) {
        *error = refusal + QStringLiteral("；这一行没有保存，请改正。");
        return false;
    }
    // The save works on a copy, which brings back the ID; a failed save therefore cannot alter the
    // row being edited.
    GroupRow written = row.shown;
    QString reason;
    if (!SaveGroupRow(m_database, &written, &reason)) {
        *error = QStringLiteral("大题“%1”没有保存到 DTSet：%2\n请改正这一行。")
                     .arg(row.shown.name.toString(), reason);
        return false;
    }
    // Must be read before the ID is assigned, after which the row no longer looks new.
    const bool added = row.shown.id == 0;
    row.shown.id = written.id;
    // Copied after the ID is set, so that a later revert keeps it.
    row.stored = row.shown;
    row.edited = {};
    // The typed cells are already on screen; only the ID and the row header, which goes from "*"
    // to a number, have changed.
    if (added) {
        emit dataChanged(index(pending, kIdColumn), index(pending, kIdColumn));
        emit headerDataChanged(Qt::Vertical, pending, pending);
    }
    return true;
}

// A row outside the grid is ignored, so the -1 of pendingRow can be passed straight in.
void GroupEditModel::revertRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    if (isNewRow(row)) {
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
        return;
    }
    Row &reverted = m_rows[size_t(row)];
    reverted.shown = reverted.stored;
    reverted.edited = {};
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int GroupEditModel::addRow() {
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back({});
    endInsertRows();
    return row;
}

// `row` must be in the grid. The table is read again even when the deletion failed, and the
// deletion's error then takes precedence over one from reading.
bool GroupEditModel::deleteRow(int row, QString *error) {
    if (isNewRow(row)) {
        revertRow(row);
        return true;
    }
    QString reason;
    const bool deleted = DeleteGroupRow(m_database, m_rows[size_t(row)].stored.id, &reason);
    if (!deleted)
        *error = QStringLiteral("无法删除这一行：%1").arg(reason);
    QString unread;
    if (!load(&unread) && deleted)
        *error = unread;
    return deleted && unread.isEmpty();
}

// The reload follows even a failed clearing, so the grid shows what DTSet really holds.
void GroupEditModel::clearAll(QStringList *errors) {
    ClearGroups(m_database, errors);
    QString error;
    if (!load(&error))
        errors->append(error);
}

// A table has no child rows, so a valid parent gets 0.
int GroupEditModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GroupEditModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(kColumns.size());
}

QVariant GroupEditModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const GroupRow &row = m_rows[size_t(index.row())].shown;
    if (index.column() == kIdColumn)
        return row.id == 0 ? QVariant() : QVariant(row.id);
    return cellValue(row, index.column());
}

bool GroupEditModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() == kIdColumn)
        return false;
    Row &row = m_rows[size_t(index.row())];
    QVariant &cell = cellValue(row.shown, index.column());
    // Setting a stored row's value again changes nothing, as the user sees it.
    if (row.shown.id != 0 && SameValue(cell, value))
        return true;
    // An invalid value means the cell was emptied. On an added row this counts even if the cell
    // was already null, as the typed null is stored differently from an untouched cell.
    cell = value.isValid() ? value : TypedNull();
    // Flags are not cleared by typing the old value back: 3 changed to 4 and then to 3 leaves the
    // row pending until it is stored or reverted.
    row.edited[size_t(index.column())] = true;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags GroupEditModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant GroupEditModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return kColumns.value(section);
    // An added row not stored yet is marked, as a database grid marks it.
    return isNewRow(section) ? QVariant(QStringLiteral("*")) : QVariant(section + 1);
}
