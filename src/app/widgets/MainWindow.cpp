#include "app/widgets/MainWindow.h"

#include "app/ExcelExportFlow.h"
#include "app/RosterImportFlow.h"
#include "app/StatisticsRun.h"
#include "app/widgets/AppIcon.h"
#include "app/widgets/GradientSeparator.h"
#include "common/BusyCursor.h"
#include "common/Dialogs.h"
#include "common/Files.h"
#include "common/ProgressThrottle.h"
#include "common/widgets/WindowPlacement.h"
#include "settings/widgets/GroupSettingsDialog.h"
#include "store/ExamNoSetting.h"
#include "store/ProgramDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

namespace {

constexpr int kClientWidth = 443;
constexpr int kClientHeight = 376;

template <typename Widget>
Widget *Place(Widget *widget, const char *name, int left, int top, int width, int height) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text, int left, int top, int width,
                  int height) {
    return Place(new QLabel(text, parent), name, left, top, width, height);
}

QListWidget *MakeCheckList(QWidget *parent, const char *name, int left, int top, int width, int height) {
    auto *list = Place(new QListWidget(parent), name, left, top, width, height);
    list->setUniformItemSizes(true);
    return list;
}

QListWidgetItem *AddCheckItem(QListWidget *list, const QString &text, Qt::CheckState state) {
    auto *item = new QListWidgetItem(text, list);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(state);
    item->setSizeHint(QSize(0, 17));
    return item;
}

} // namespace

MainWindow::MainWindow(ProgramDatabase &dm, Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent), m_dm(dm), m_dialogs(dialogs), m_report(dialogs) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quillmark V1.25"));
    setWindowIcon(QIcon(AppIconPixmap()));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);

    buildMenu();
    buildControls();
    orderTabs();
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    listExamFiles();
}

void MainWindow::buildMenu() {
    QMenuBar *menu = menuBar();
    menu->setObjectName(QStringLiteral("mainMenu"));
    m_groupsAction = menu->addAction(QStringLiteral("大题设置(&S)"));
    m_groupsAction->setObjectName(QStringLiteral("groupsAction"));
    connect(m_groupsAction, &QAction::triggered, this, &MainWindow::editQuestionGroups);
    m_rosterAction = menu->addAction(QStringLiteral("导入姓名库"));
    m_rosterAction->setObjectName(QStringLiteral("rosterAction"));
    connect(m_rosterAction, &QAction::triggered, this, &MainWindow::importRoster);
}

void MainWindow::buildControls() {
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    client->setFixedSize(kClientWidth, kClientHeight);
    client->setAutoFillBackground(true);
    client->setBackgroundRole(QPalette::Button);
    setCentralWidget(client);

    auto *image = Place(new QLabel(client), "appIcon", 23, 21, 41, 33);
    image->setPixmap(AppIconPixmap());
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    MakeLabel(client, "introLabel",
              QStringLiteral("初始设置选项, 从文件列表中选择对应的读卡文件与标答文件。"), 76, 37, 336, 12);
    Place(new GradientSeparator(GradientSeparator::Highlight::UpperLeft, client), "upperSeparator", 25, 60,
          413, 4);

    MakeLabel(client, "cardFilesLabel", QStringLiteral("读卡文件列表"), 24, 72, 72, 12);
    m_cardList = MakeCheckList(client, "cardFileList", 24, 87, 175, 132);

    m_selectAll = Place(new QCheckBox(QStringLiteral("全选(&A)"), client), "selectAllBox", 128, 224, 73, 17);
    connect(m_selectAll, &QCheckBox::clicked, this, &MainWindow::tickAllCardFiles);

    MakeLabel(client, "reportsLabel", QStringLiteral("统计报表"), 232, 72, 48, 12);
    m_reportList = MakeCheckList(client, "reportList", 232, 87, 175, 217);
    for (const QString &report :
         {QStringLiteral("考试成绩表"), QStringLiteral("正答率分析"), QStringLiteral("试题错答表")})
        AddCheckItem(m_reportList, report, Qt::Checked)->setFlags(Qt::ItemIsUserCheckable);
    m_reportList->setEnabled(false);

    MakeLabel(client, "examNumberLabel", QStringLiteral("考号提取："), 24, 252, 60, 12);
    m_modeBox = Place(new QComboBox(client), "examNumberSideBox", 85, 248, 59, 20);
    m_modeBox->addItems({QStringLiteral("左取"), QStringLiteral("右取")});
    m_modeBox->setCurrentIndex(0);

    m_widthEdit = Place(new QLineEdit(QStringLiteral("8"), client), "examNumberWidthEdit", 148, 248, 29, 20);
    m_widthEdit->installEventFilter(this);
    MakeLabel(client, "digitsLabel", QStringLiteral("位"), 184, 252, 12, 12);

    MakeLabel(client, "keyFileLabel", QStringLiteral("选择标答文件"), 24, 273, 72, 12);
    m_keyBox = Place(new QComboBox(client), "keyFileBox", 24, 288, 177, 20);

    Place(new GradientSeparator(GradientSeparator::Highlight::LowerRight, client), "lowerSeparator", 45, 316,
          392, 5);

    m_runButton = Place(new QPushButton(QStringLiteral("统计(&T)"), client), "runButton", 40, 328, 86, 24);
    m_previewButton =
        Place(new QPushButton(QStringLiteral("报表预览(&P)"), client), "previewButton", 140, 328, 92, 24);
    m_exportButton =
        Place(new QPushButton(QStringLiteral("导出Excel(&O)"), client), "exportButton", 236, 328, 109, 24);
    m_closeButton =
        Place(new QPushButton(QStringLiteral("关闭(&X)"), client), "closeButton", 353, 328, 81, 24);
    connect(m_closeButton, &QPushButton::clicked, this, &MainWindow::closeWindow);
    connect(m_runButton, &QPushButton::clicked, this, &MainWindow::runStatistics);
    connect(m_exportButton, &QPushButton::clicked, this, &MainWindow::exportWorkbooks);
    connect(m_previewButton, &QPushButton::clicked, this, &MainWindow::previewReports);

    m_statusBar = Place(new QStatusBar(client), "statusBar", 0, 357, kClientWidth, 19);
    m_statusBar->setSizeGripEnabled(false);
    m_statusPanel = new QLabel(m_statusBar);
    m_statusPanel->setObjectName(QStringLiteral("statusPanel"));
    m_statusPanel->setFixedWidth(100);
    m_statusBar->addWidget(m_statusPanel);
    m_progressPanel = new QLabel(m_statusBar);
    m_progressPanel->setObjectName(QStringLiteral("progressPanel"));
    m_statusBar->addWidget(m_progressPanel, 1);
}

void MainWindow::orderTabs() {
    const QList<QWidget *> order = {m_cardList,  m_reportList,    m_runButton, m_closeButton,
                                    m_keyBox,    m_previewButton, m_selectAll, m_modeBox,
                                    m_widthEdit, m_exportButton};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
}

QString MainWindow::statusText() const {
    return m_statusPanel->text();
}

void MainWindow::setStatusText(const QString &text) {
    m_statusPanel->setText(text);
}

void MainWindow::listExamFiles() {
    for (const QString &name : ListFiles(m_dm.folder(), QStringLiteral("*.Txt")))
        AddCheckItem(m_cardList, name, Qt::Unchecked);
    m_keyBox->addItems(ListFiles(m_dm.folder(), QStringLiteral("*.DA")));
    m_keyBox->setCurrentIndex(-1);
}

void MainWindow::showExamNumberSetting() {
    // Without a connection the start-up has already said why; a second box would only repeat it.
    if (!m_dm.isConnected())
        return;
    QString error;
    const std::optional<ExamNoSetting> setting = LoadExamNoSetting(m_dm, &error);
    if (!setting) {
        m_dialogs.showWarning(error);
        return;
    }
    m_modeBox->setCurrentIndex(setting->modeIndex == 0 || setting->modeIndex == 1 ? setting->modeIndex : -1);
    m_widthEdit->setText(setting->width);
}

void MainWindow::tickAllCardFiles() {
    const Qt::CheckState state = m_selectAll->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < m_cardList->count(); ++i)
        m_cardList->item(i)->setCheckState(state);
}

void MainWindow::closeWindow() {
    close();
}

void MainWindow::exportWorkbooks() {
    RunExcelExport(m_dm, m_dialogs, m_keyBox->currentText(), QString(), nullptr);
}

void MainWindow::importRoster() {
    RunRosterImport(m_dm, m_dialogs, QString(), nullptr);
}

void MainWindow::editQuestionGroups() {
    GroupSettingsDialog dialog(m_dm, m_dialogs, this);
    dialog.exec();
}

void MainWindow::previewReports() {
    m_report.previewReports(m_dm, this);
}

QStringList MainWindow::checkedCardFiles() const {
    QStringList names;
    for (int i = 0; i < m_cardList->count(); ++i) {
        if (m_cardList->item(i)->checkState() == Qt::Checked)
            names.append(m_cardList->item(i)->text());
    }
    return names;
}

void MainWindow::setCommandsEnabled(bool enabled) {
    for (QWidget *widget :
         std::initializer_list<QWidget *>{m_cardList, m_selectAll, m_modeBox, m_widthEdit, m_keyBox,
                                          m_runButton, m_previewButton, m_exportButton, m_closeButton})
        widget->setEnabled(enabled);
    menuBar()->setEnabled(enabled);
}

void MainWindow::runStatistics() {
    if (m_running)
        return;
    RunRequest request;
    request.keyFile = m_keyBox->currentText();
    request.cardFiles = checkedCardFiles();
    QString error;
    if (!CheckRunChoices(request, &error)) {
        m_dialogs.showInfo(error);
        return;
    }
    request.mode = m_modeBox->currentIndex();
    if (!ParseWidth(m_widthEdit->text(), &request.width, &error)) {
        m_dialogs.showError(error);
        return;
    }

    m_running = true;
    BusyCursor busy(m_dialogs);
    setCommandsEnabled(false);
    // Repaint every few tens of milliseconds, not per card, so that painting does not slow a long run.
    ProgressThrottle throttle(40);
    throttle.restart();
    RunObserver observer;
    observer.status = [this, &throttle](const QString &text) {
        setStatusText(text);
        m_progressPanel->clear();
        QCoreApplication::processEvents();
        throttle.restart();
    };
    observer.progress = [this, &throttle](qint64 done, qint64 total) {
        if (!throttle.due(done, total))
            return;
        m_progressPanel->setText(total < 0 ? QString::number(done)
                                           : QStringLiteral("%1 / %2").arg(done).arg(total));
        QCoreApplication::processEvents();
    };
    RunSummary summary;
    const bool completed = RunStatistics(m_dm, request, observer, &summary, &error);
    m_progressPanel->clear();
    setCommandsEnabled(true);
    busy.end();
    m_running = false;
    if (completed)
        m_dialogs.showInfo(QStringLiteral("统计完毕!"));
    else
        m_dialogs.showError(error);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (m_running) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    CentreOnScreen(this);
    showExamNumberSetting();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    // the width filter: only the digits get through; keys that type no character (Delete, arrows) still work.
    if (watched == m_widthEdit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (!text.isEmpty() && key->key() != Qt::Key_Delete) {
            for (QChar c : text) {
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
