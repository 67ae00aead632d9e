#pragma once

#include <QDialog>

class GroupGrid;
class QModelIndex;
class QSqlTableModel;
class QStyledItemDelegate;
class TDM;

// The group settings dialog: a grid over DTSet where the teacher edits the question groups in place.
// A row reaches DTSet when the user moves to another row, adds a row, saves or deletes it.
class TFrmSet : public QDialog {
    Q_OBJECT

public:
    explicit TFrmSet(TDM &dm, QWidget *parent = nullptr);

    void FormShow();
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void RzBitBtn3Click();
    void RzBitBtn4Click();
    void RzButton2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    // Reads DTSet into the grid in ID order and makes the first row current.
    void LoadGrid();
    // The row whose changes have not reached DTSet yet, or -1.
    int PendingRow() const;
    // A row added in the grid that has not reached DTSet yet.
    bool IsNewRow(int row) const;
    // An added row in which nothing has been typed.
    bool IsUntouchedNewRow(int row) const;
    // Writes the pending row to DTSet; a refusal is shown and the row stays pending.
    bool StorePending();
    void CurrentRowChanged(const QModelIndex &current, const QModelIndex &previous);

    TDM &m_dm;
    QSqlTableModel *m_model = nullptr;
    GroupGrid *m_grid = nullptr;
    QStyledItemDelegate *m_questionDelegate = nullptr;
    bool m_returningToRow = false;
};
