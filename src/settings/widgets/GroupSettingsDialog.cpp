#include "settings/widgets/GroupSettingsDialog.h"

#include "common/Dialogs.h"
#include "common/StringHelpers.h"
#include "common/widgets/WindowPlacement.h"
#include "settings/GroupTable.h"
#include "store/GroupTable.h"
#include "store/Tables.h"

#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSqlError>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

constexpr int kClientWidth = 425;
constexpr int kClientHeight = 276;

const QStringList kQuestionColumns = {kFirstQuestionColumn, kLastQuestionColumn};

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
QToolButton *MakeToolButton(QWidget *parent, const char *name, int left, const char *icon,
                            const QString &caption, const QKeySequence &key = {}) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 5, 32, 27);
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
    setFixedSize(kClientWidth, kClientHeight);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    m_model = new GroupTableModel(m_database, this);
    buildControls();
}

void GroupSettingsDialog::buildControls() {
    auto *box = new QGroupBox(QStringLiteral("大题设置"), this);
    box->setObjectName(QStringLiteral("groupBox"));
    box->setGeometry(8, 4, 409, 229);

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
    auto *addButton = MakeToolButton(toolBar, "addButton", 24, "plus", QStringLiteral("添加(&A)"), insertKey);
    auto *deleteButton =
        MakeToolButton(toolBar, "deleteButton", 64, "cross", QStringLiteral("删除(&D)"), deleteKey);
    auto *saveButton = MakeToolButton(toolBar, "saveButton", 103, "floppy", QStringLiteral("保存(&S)"));
    auto *clearButton =
        MakeToolButton(toolBar, "clearButton", 143, "recycle-bin", QStringLiteral("清空(&C)"));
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
    bottom->setGeometry(0, kClientHeight - 41, kClientWidth, 41);
    auto *closeButton = new QPushButton(QStringLiteral("关闭(&X)"), bottom);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setGeometry(330, 8, 86, 26);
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
    if (!m_model->selectGroups()) {
        m_dialogs.showError(QStringLiteral("无法读取大题设置表 DTSet：%1").arg(m_model->lastError().text()));
        return;
    }
    m_grid->setColumnHidden(m_model->fieldIndex(kIdColumn), true);
    for (const QString &column : kQuestionColumns)
        m_grid->setItemDelegateForColumn(m_model->fieldIndex(column), m_questionDelegate);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, m_model->fieldIndex(kGroupNameColumn)));
}

int GroupSettingsDialog::pendingRow() const {
    for (int row = 0; row < m_model->rowCount(); ++row) {
        for (int column = 0; column < m_model->columnCount(); ++column) {
            if (m_model->isDirty(m_model->index(row, column)))
                return row;
        }
    }
    return -1;
}

bool GroupSettingsDialog::isNewRow(int row) const {
    // An added row is dirty in every column, an edited one only in those typed into (never the hidden ID).
    return row >= 0 && m_model->isDirty(m_model->index(row, m_model->fieldIndex(kIdColumn)));
}

bool GroupSettingsDialog::isUntouchedNewRow(int row) const {
    if (!isNewRow(row))
        return false;
    // A cell that was opened and left blank still counts as nothing typed.
    const QSqlRecord record = m_model->record(row);
    for (int column = 0; column < record.count(); ++column) {
        const QVariant value = record.value(column);
        if (!value.isNull() && !value.toString().isEmpty())
            return false;
    }
    return true;
}

bool GroupSettingsDialog::storePending() {
    const int row = pendingRow();
    if (row < 0)
        return true;
    const QSqlRecord record = m_model->record(row);
    // SQLite would keep text in an integer column; such a row would only fail later, in a run.
    for (const QString &column : kQuestionColumns) {
        const QVariant value = record.value(column);
        bool isNumber = false;
        value.toString().toInt(&isNumber);
        if (!value.isNull() && !isNumber) {
            m_dialogs.showError(QStringLiteral("%1必须是整数，“%2”不是整数；这一行没有保存，请改正。")
                                    .arg(column, value.toString()));
            return false;
        }
    }
    QString refusal;
    if (!CheckGroupName(record.value(kGroupNameColumn).toString(), &refusal)) {
        m_dialogs.showError(refusal + QStringLiteral("；这一行没有保存，请改正。"));
        return false;
    }
    if (m_model->submitAll())
        return true;
    m_dialogs.showError(QStringLiteral("大题“%1”没有保存到 DTSet：%2\n请改正这一行。")
                            .arg(record.value(kGroupNameColumn).toString(), m_model->lastError().text()));
    return false;
}

void GroupSettingsDialog::currentRowChanged(const QModelIndex &current, const QModelIndex &previous) {
    if (m_movingRowItself || !previous.isValid() || current.row() == previous.row())
        return;
    const int pending = pendingRow();
    if (pending < 0 || pending != previous.row())
        return;
    // Leaving an added row without typing anything drops it, as a grid does.
    if (isUntouchedNewRow(pending)) {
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
    const int nameColumn = m_model->fieldIndex(kGroupNameColumn);
    int row = pendingRow();
    if (!isUntouchedNewRow(row)) {
        if (!storePending())
            return;
        row = m_model->rowCount();
        if (!m_model->insertRow(row)) {
            m_dialogs.showError(QStringLiteral("无法添加大题：%1").arg(m_model->lastError().text()));
            return;
        }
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
    const int column = current.isValid() ? current.column() : m_model->fieldIndex(kGroupNameColumn);
    if (isNewRow(row)) {
        // It never reached DTSet: dropping it from the grid is all there is to do. The grid moves to
        // another row meanwhile, which must not try to store the row being dropped.
        const QScopedValueRollback<bool> moving(m_movingRowItself, true);
        m_model->revertRow(row);
    } else {
        const int pending = pendingRow();
        if (pending >= 0)
            m_model->revertRow(pending);
        if (!m_model->removeRow(row) || !m_model->submitAll())
            m_dialogs.showError(QStringLiteral("无法删除这一行：%1").arg(m_model->lastError().text()));
    }
    // A deleted row stays in the model as a blank line until the table is read again.
    m_model->select();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(std::min(row, m_model->rowCount() - 1), column));
}

void GroupSettingsDialog::saveGroups() {
    m_grid->finishEditing(true);
    // An empty grid, or an added row left blank, has nothing to store.
    if (m_model->rowCount() == 0 || isUntouchedNewRow(pendingRow()))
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
    // The grid's query must let go of the table before it can be dropped.
    m_model->clear();
    QStringList errors;
    ClearGroups(m_database, &errors);
    for (const QString &error : errors)
        m_dialogs.showWarning(error);
    loadGrid();
}

void GroupSettingsDialog::giveUpPendingRow() {
    const int row = pendingRow();
    if (row < 0)
        return;
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column()
                                                        : m_model->fieldIndex(kGroupNameColumn);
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
    if (event->matches(QKeySequence::Cancel) && (m_grid->isEditing() || pendingRow() >= 0)) {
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
    const int row = pendingRow();
    if (row >= 0 && !isUntouchedNewRow(row)) {
        const QString name = m_model->record(row).value(kGroupNameColumn).toString();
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
