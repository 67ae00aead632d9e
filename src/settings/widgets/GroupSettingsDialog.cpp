#include "settings/widgets/GroupSettingsDialog.h"

#include "common/Dialogs.h"
#include "common/StringHelpers.h"
#include "common/widgets/WindowPlacement.h"
#include "settings/GroupEditModel.h"
#include "store/GroupTable.h"

#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QBoxLayout>

#include <algorithm>
#include <functional>

namespace {

constexpr int kClientWidth = 425;
constexpr int kClientHeight = 276;

// Question numbers are typed as text, as in any other cell; what is not a whole number stays in the
// row as typed and is refused when the row is stored, so the user sees what was wrong.
class QuestionNumberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
        const QString text = static_cast<QLineEdit *>(editor)->text().trimmed();
        bool isNumber = false;
        const int number = text.toInt(&isNumber);
        if (text.isEmpty())
            model->setData(index, QVariant());
        else if (isNumber)
            model->setData(index, number);
        else
            model->setData(index, text);
    }
};

// `icon` names one of the dialog's pictures in the resources, e.g. "plus". The button shows only the
// picture; `caption` gives it its Alt key and, with `key`, its tooltip. Like a tool bar's buttons it
// takes no focus, so that its keys leave the user in the grid.
QToolButton *MakeToolButton(QWidget *parent, const char *name, const char *icon, const QString &caption,
                            const QKeySequence &key = {}) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(32, 27);
    button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setText(caption);
    button->setFocusPolicy(Qt::NoFocus);
    QStringList keys;
    if (!key.isEmpty())
        keys.append(key.toString(QKeySequence::NativeText));
    keys.append(QKeySequence::mnemonic(caption).toString(QKeySequence::NativeText));
    button->setToolTip(QStringLiteral("%1 (%2)").arg(caption.left(caption.indexOf(QLatin1Char('('))),
                                                     keys.join(QStringLiteral(", "))));
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The grid, able to hand a cell that is still being typed to its row before a tool button acts.
class GroupGrid : public QTableView {
public:
    using QTableView::QTableView;

    bool isEditing() const { return indexWidget(currentIndex()) && state() == EditingState; }

    void finishEditing(bool keepText) {
        if (!isEditing())
            return;
        QWidget *editor = indexWidget(currentIndex());
        if (keepText)
            commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    // What Esc in a cell does to the row; the dialog decides.
    std::function<void()> escapePressed;

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override {
        // Left to the view, Esc would revert the model behind the dialog's back, and the row vanishing
        // from under the current index would be stored as the user moving on.
        if (hint != QAbstractItemDelegate::RevertModelCache) {
            QTableView::closeEditor(editor, hint);
            return;
        }
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (escapePressed)
            escapePressed();
    }
};

GroupSettingsDialog::GroupSettingsDialog(ProgramDatabase &database, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), m_database(database), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("groupSettingsDialog"));
    setWindowTitle(QStringLiteral("统计设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    m_model = new GroupEditModel(m_database, this);
    buildControls();
    // It opens at its smallest, the size it has always had; the frame makes it larger, the grid taking the
    // room.
    resize(kClientWidth, kClientHeight);
}

void GroupSettingsDialog::buildControls() {
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 4, 0, 0);
    rows->setSpacing(0);
    auto *boxRow = new QHBoxLayout;
    boxRow->setContentsMargins(8, 0, 8, 0);
    auto *box = new QGroupBox(QStringLiteral("大题设置"), this);
    box->setObjectName(QStringLiteral("groupBox"));
    box->setMinimumSize(409, 229);
    boxRow->addWidget(box);
    rows->addLayout(boxRow, 1);
    rows->addSpacing(2);

    auto *toolBar = new QFrame(box);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setFixedHeight(37);
    toolBar->setStyleSheet(QStringLiteral(
        "QFrame#toolBar { border: 1px solid rgb(172, 168, 153); border-radius: 3px; }"
        "QToolButton { background: rgb(244, 244, 240); border: 1px solid transparent; border-radius: 3px; }"
        "QToolButton:hover { border-color: rgb(255, 199, 60); }"
        "QToolButton:pressed { border-color: rgb(106, 141, 244); background: rgb(226, 232, 250); }"));
    // Insert and Delete add and delete rows, as in a grid; a cell being typed keeps Delete for its text.
    const QKeySequence insertKey(Qt::Key_Insert);
    const QKeySequence deleteKey(QKeySequence::Delete);
    auto *addButton = MakeToolButton(toolBar, "addButton", "plus", QStringLiteral("添加(&A)"), insertKey);
    auto *deleteButton =
        MakeToolButton(toolBar, "deleteButton", "cross", QStringLiteral("删除(&D)"), deleteKey);
    auto *saveButton = MakeToolButton(toolBar, "saveButton", "floppy", QStringLiteral("保存(&S)"));
    auto *clearButton = MakeToolButton(toolBar, "clearButton", "recycle-bin", QStringLiteral("清空(&C)"));
    auto *tools = new QHBoxLayout(toolBar);
    // Inside the tool bar's 1-pixel border: the buttons sit at 24, 5 as they always did.
    tools->setContentsMargins(23, 4, 0, 4);
    tools->setSpacing(0);
    tools->addWidget(addButton);
    tools->addSpacing(8);
    tools->addWidget(deleteButton);
    tools->addSpacing(7);
    tools->addWidget(saveButton);
    tools->addSpacing(8);
    tools->addWidget(clearButton);
    tools->addStretch(1);
    connect(addButton, &QToolButton::clicked, this, &GroupSettingsDialog::addGroup);
    connect(deleteButton, &QToolButton::clicked, this, &GroupSettingsDialog::deleteGroup);
    connect(saveButton, &QToolButton::clicked, this, &GroupSettingsDialog::saveGroups);
    connect(clearButton, &QToolButton::clicked, this, &GroupSettingsDialog::clearGroups);
    new QShortcut(insertKey, this, this, &GroupSettingsDialog::addGroup);
    new QShortcut(deleteKey, this, this, &GroupSettingsDialog::deleteGroup);

    m_grid = new GroupGrid(box);
    m_grid->setObjectName(QStringLiteral("groupGrid"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_grid->verticalHeader()->setMinimumWidth(14);
    m_questionDelegate = new QuestionNumberDelegate(m_grid);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &GroupSettingsDialog::currentRowChanged);
    m_grid->escapePressed = [this] { giveUpPendingRow(); };

    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_grid, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("bottomPanel"));
    bottom->setFixedHeight(41);
    rows->addWidget(bottom);
    auto *closeButton = new QPushButton(QStringLiteral("关闭(&X)"), bottom);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setFixedSize(std::max(86, closeButton->minimumSizeHint().width()), 26);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 8, 9, 7);
    bottomRow->addStretch(1);
    bottomRow->addWidget(closeButton);
    // Enter finishes a cell; it must not close the dialog.
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &GroupSettingsDialog::closeDialog);
}

void GroupSettingsDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
    showGroups();
}

void GroupSettingsDialog::showGroups() {
    QString error;
    if (!CreateGroupTable(m_database, &error))
        m_dialogs.showWarning(error);
    loadGrid();
}

void GroupSettingsDialog::loadGrid() {
    QString error;
    if (!m_model->load(&error))
        m_dialogs.showError(error);
    showLoadedGrid();
}

void GroupSettingsDialog::showLoadedGrid() {
    m_grid->setColumnHidden(GroupEditModel::kIdColumn, true);
    for (int column = GroupEditModel::kNameColumn + 1; column < m_model->columnCount(); ++column)
        m_grid->setItemDelegateForColumn(column, m_questionDelegate);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, GroupEditModel::kNameColumn));
}

bool GroupSettingsDialog::storePending() {
    QString error;
    if (m_model->storePending(&error))
        return true;
    m_dialogs.showError(error);
    return false;
}

void GroupSettingsDialog::currentRowChanged(const QModelIndex &current, const QModelIndex &previous) {
    if (m_movingRowItself || !previous.isValid() || current.row() == previous.row())
        return;
    const int pending = m_model->pendingRow();
    if (pending < 0 || pending != previous.row())
        return;
    // Leaving an added row without typing anything drops it, as a grid does.
    if (m_model->isUntouchedNewRow(pending)) {
        m_model->revertRow(pending);
        return;
    }
    if (storePending())
        return;
    const QScopedValueRollback<bool> moving(m_movingRowItself, true);
    m_grid->setCurrentIndex(m_model->index(pending, previous.column()));
}

void GroupSettingsDialog::addGroup() {
    m_grid->finishEditing(true);
    const int nameColumn = GroupEditModel::kNameColumn;
    int row = m_model->pendingRow();
    if (!m_model->isUntouchedNewRow(row)) {
        if (!storePending())
            return;
        row = m_model->addRow();
    }
    const QModelIndex index = m_model->index(row, nameColumn);
    m_grid->setCurrentIndex(index);
    m_grid->setFocus();
    m_grid->edit(index);
}

void GroupSettingsDialog::deleteGroup() {
    if (m_model->rowCount() == 0)
        return;
    if (!m_dialogs.confirm(MessageIcon::Question, QStringLiteral("提示"), QStringLiteral("删除当前记录？")))
        return;
    // Deleting throws away what was typed into the row.
    m_grid->finishEditing(false);
    const QModelIndex current = m_grid->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int column = current.isValid() ? current.column() : GroupEditModel::kNameColumn;
    {
        // The grid moves to another row meanwhile, which must not try to store the row being dropped.
        const QScopedValueRollback<bool> moving(m_movingRowItself, true);
        // What was typed into another row is given up with it: the table is read again.
        const int pending = m_model->pendingRow();
        if (pending >= 0 && pending != row)
            m_model->revertRow(pending);
        QString error;
        if (!m_model->deleteRow(row, &error))
            m_dialogs.showError(error);
    }
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(std::min(row, m_model->rowCount() - 1), column));
}

void GroupSettingsDialog::saveGroups() {
    m_grid->finishEditing(true);
    // An empty grid, or an added row left blank, has nothing to store.
    if (m_model->rowCount() == 0 || m_model->isUntouchedNewRow(m_model->pendingRow()))
        return;
    storePending();
}

void GroupSettingsDialog::clearGroups() {
    // What is being typed stays in its row when the user changes their mind.
    m_grid->finishEditing(true);
    if (m_model->rowCount() > 0 &&
        !m_dialogs.confirm(MessageIcon::Question, QStringLiteral("提示"),
                           QStringLiteral("清空全部大题？所有大题设置都将删除，不能恢复。")))
        return;
    QStringList errors;
    m_model->clearAll(&errors);
    for (const QString &error : errors)
        m_dialogs.showWarning(error);
    showLoadedGrid();
}

void GroupSettingsDialog::giveUpPendingRow() {
    const int row = m_model->pendingRow();
    if (row < 0)
        return;
    const int column =
        m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : GroupEditModel::kNameColumn;
    {
        // An added row leaves the grid: the row the grid moves to meanwhile is not the user's choice.
        const QScopedValueRollback<bool> moving(m_movingRowItself, true);
        m_model->revertRow(row);
    }
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(std::min(row, m_model->rowCount() - 1), column));
    m_grid->setFocus();
}

void GroupSettingsDialog::keyPressEvent(QKeyEvent *event) {
    // Esc gives up the row being typed, as in the cell; with nothing typed it closes the dialog.
    if (event->matches(QKeySequence::Cancel) && (m_grid->isEditing() || m_model->pendingRow() >= 0)) {
        m_grid->finishEditing(false);
        giveUpPendingRow();
        return;
    }
    QDialog::keyPressEvent(event);
}

void GroupSettingsDialog::closeDialog() {
    close();
}

void GroupSettingsDialog::reject() {
    m_grid->finishEditing(true);
    const int row = m_model->pendingRow();
    if (row >= 0 && !m_model->isUntouchedNewRow(row)) {
        const QString name = m_model->name(row);
        const QString which = IsBlank(name) ? QStringLiteral("第 %1 行的大题").arg(row + 1)
                                            : QStringLiteral("大题“%1”").arg(name);
        const bool store = m_dialogs.confirm(
            MessageIcon::Question, QStringLiteral("提示"),
            which + QStringLiteral("还没有保存。\n按“确定”保存后关闭，按“取消”回到这一行。"));
        if (!store || !storePending()) {
            m_grid->setFocus();
            return;
        }
    }
    QDialog::reject();
}
