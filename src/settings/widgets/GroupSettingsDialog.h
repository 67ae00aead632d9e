#pragma once

#include <QDialog>

class GroupGrid;
class GroupEditModel;
class QModelIndex;
class QStyledItemDelegate;
class Dialogs;
class ProgramDatabase;

// The group settings dialog: a grid over DTSet where the teacher edits the question groups in place.
// A row reaches DTSet when the user moves to another row, adds a row, saves or deletes it, or agrees to
// save it on closing; Esc gives it up. Questions and refusals go through `dialogs`.
class GroupSettingsDialog : public QDialog {
    Q_OBJECT

public:
    GroupSettingsDialog(ProgramDatabase &database, Dialogs &dialogs, QWidget *parent = nullptr);

    void showGroups();
    void addGroup();
    void deleteGroup();
    void saveGroups();
    void clearGroups();
    void closeDialog();

    // Every way of closing (the 关闭 button, the frame, Esc once no row is being typed) comes here; a
    // row typed but not saved is saved first or the dialog stays open, as the user chooses.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    // Reads DTSet into the grid in ID order and makes the first row current.
    void loadGrid();
    void showLoadedGrid();
    // Writes the pending row to DTSet; a refusal is shown and the row stays pending.
    bool storePending();
    // Drops the pending row, or gives a stored row its stored values back; nothing reaches DTSet.
    void giveUpPendingRow();
    void currentRowChanged(const QModelIndex &current, const QModelIndex &previous);

    ProgramDatabase &m_database;
    Dialogs &m_dialogs;
    GroupEditModel *m_model = nullptr;
    GroupGrid *m_grid = nullptr;
    QStyledItemDelegate *m_questionDelegate = nullptr;
    // The dialog, not the user, is changing the current row: nothing is stored for it.
    bool m_movingRowItself = false;
};
