#pragma once

#include "store/GroupTable.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class ProgramDatabase;

// The rows of DTSet as the group settings grid edits them: the hidden ID, then name, first and last
// question. Rows reach DTSet only through the store's functions, and only when the dialog says so
// (storePending); at most one row holds changes not stored yet. A row added in the grid gets its ID when
// it is stored.
class GroupEditModel : public QAbstractTableModel {
public:
    GroupEditModel(ProgramDatabase &database, QObject *parent);

    static constexpr int kIdColumn = 0;
    static constexpr int kNameColumn = 1;

    // Reads DTSet in ID order, dropping what was not stored; false with `*error` the message for the user.
    bool load(QString *error);

    // The row whose changes have not reached DTSet yet, or -1.
    int pendingRow() const;
    // A row added in the grid that has not reached DTSet yet.
    bool isNewRow(int row) const;
    // An added row in which nothing has been typed (a cell opened and left blank counts as nothing).
    bool isUntouchedNewRow(int row) const;
    QString name(int row) const;

    // Checks and writes the pending row; false with `*error` the message for the user, the row then still
    // pending and DTSet as it was.
    bool storePending(QString *error);
    // Drops an added row, or gives a stored row its stored values back; nothing reaches DTSet.
    void revertRow(int row);
    // Adds an empty row at the end and returns its index.
    int addRow();
    // Deletes a stored row from DTSet and reads the table again; an added row just leaves the grid.
    bool deleteRow(int row, QString *error);
    // Removes every group (see ClearGroups) and reads the table again; the failures in `*errors`.
    void clearAll(QStringList *errors);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        GroupRow stored; // as DTSet holds it; id 0 for an added row
        GroupRow shown;
        std::array<bool, 4> edited{};
        bool isPending() const;
    };
    // The value of column 1, 2 or 3 (name, first and last question).
    static QVariant &cellValue(GroupRow &row, int column);
    static const QVariant &cellValue(const GroupRow &row, int column);

    ProgramDatabase &m_database;
    std::vector<Row> m_rows;
};
