#include "app/widgets/MainWindow.h"

#include "app/AboutText.h"
#include "app/ExamFolder.h"
#include "app/ExcelExportFlow.h"
#include "app/FolderMemory.h"
#include "app/ProgramStart.h"
#include "app/RosterImportFlow.h"
#include "app/StatisticsRun.h"
#include "app/widgets/AnalysisSettingsDialog.h"
#include "app/widgets/AppIcon.h"
#include "app/widgets/ExamFileLists.h"
#include "app/widgets/GradientSeparator.h"
#include "app/widgets/SlipsPreview.h"
#include "common/BusyCursor.h"
#include "common/Dialogs.h"
#include "common/Files.h"
#include "common/ProgressThrottle.h"
#include "common/Version.h"
#include "common/widgets/WindowPlacement.h"
#include "output/ReportEntries.h"
#include "settings/widgets/GroupSettingsDialog.h"
#include "store/ExamNoSetting.h"
#include "store/ProgramDatabase.h"
#include "store/RunInfo.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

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

// The local paths a drag carries; empty when it carries anything else.
QStringList DroppedPaths(const QMimeData *data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}

constexpr int kFolderPanelWidth = 140;

} // namespace

MainWindow::MainWindow(ProgramDatabase &database, Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent), m_database(&database), m_dialogs(dialogs), m_report(dialogs) {
    setObjectName(QStringLiteral("mainWindow"));
    setAcceptDrops(true);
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

    const FolderChoices remembered = LoadFolderChoices(folder());
    listExamFiles(remembered.tickedCards, remembered.keyFile);
    showFolder();
}

MainWindow::~MainWindow() = default;

QString MainWindow::folder() const {
    return CleanFolderPath(m_database->folder());
}

void MainWindow::buildMenu() {
    QMenuBar *menu = menuBar();
    menu->setObjectName(QStringLiteral("mainMenu"));

    m_fileMenu = menu->addMenu(QStringLiteral("文件(&F)"));
    m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
    QAction *open =
        m_fileMenu->addAction(QStringLiteral("打开考试文件夹…(&O)"), this, &MainWindow::chooseFolder);
    open->setObjectName(QStringLiteral("openFolderAction"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction *refresh =
        m_fileMenu->addAction(QStringLiteral("刷新文件列表(&R)"), this, &MainWindow::refreshFileLists);
    refresh->setObjectName(QStringLiteral("refreshAction"));
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    m_recentSeparator = m_fileMenu->addSeparator();
    for (int i = 0; i < kRecentFolderCount; ++i) {
        QAction *recent = m_fileMenu->addAction(QString());
        recent->setObjectName(QStringLiteral("recentFolderAction%1").arg(i + 1));
        connect(recent, &QAction::triggered, this, [this, recent] {
            const QString chosen = recent->data().toString();
            if (!openFolder(chosen) && !QFileInfo(chosen).isDir()) {
                RemoveRecentFolder(chosen);
                showRecentFolders();
            }
        });
        m_recentActions.append(recent);
    }
    m_fileMenu->addSeparator();
    QAction *quit = m_fileMenu->addAction(QStringLiteral("退出(&X)"), this, &MainWindow::closeWindow);
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    showRecentFolders();

    m_groupsAction = menu->addAction(QStringLiteral("大题设置(&S)"));
    m_groupsAction->setObjectName(QStringLiteral("groupsAction"));
    connect(m_groupsAction, &QAction::triggered, this, &MainWindow::editQuestionGroups);
    m_rosterAction = menu->addAction(QStringLiteral("导入姓名库(&I)"));
    m_rosterAction->setObjectName(QStringLiteral("rosterAction"));
    connect(m_rosterAction, &QAction::triggered, this, &MainWindow::importRoster);
    buildAnalysisMenu(menu);

    QMenu *help = menu->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("helpMenu"));
    help->addAction(QStringLiteral("关于 Quillmark(&A)"), this, &MainWindow::showAbout)
        ->setObjectName(QStringLiteral("aboutAction"));
}

void MainWindow::buildAnalysisMenu(QMenuBar *menu) {
    QMenu *analysis = menu->addMenu(QStringLiteral("分析(&N)"));
    analysis->setObjectName(QStringLiteral("analysisMenu"));
    analysis->addAction(QStringLiteral("分析设置…(&A)"), this, &MainWindow::editAnalysisSettings)
        ->setObjectName(QStringLiteral("analysisSettingsAction"));
    analysis->addAction(QStringLiteral("预览成绩单…(&L)"), this, &MainWindow::previewSlips)
        ->setObjectName(QStringLiteral("previewSlipsAction"));
}

void MainWindow::editAnalysisSettings() {
    startWaitingDatabase();
    DataCheckSummary checks;
    if (EditAnalysisSettings(*m_database, m_dialogs, this, &checks))
        showDataChecks(checks);
}

void MainWindow::showDataChecks(const DataCheckSummary &checks) {
    const QString text = DataCheckText(checks);
    if (!text.isEmpty())
        m_dialogs.showWarning(text);
}

void MainWindow::showRecentFolders() {
    const QStringList folders = RecentFolders();
    for (int i = 0; i < m_recentActions.size(); ++i) {
        QAction *action = m_recentActions.at(i);
        const bool used = i < folders.size();
        action->setVisible(used);
        if (!used)
            continue;
        // "&1 /path": the digit picks the folder from the keyboard; a "&" of the path stays a "&".
        QString path = QDir::toNativeSeparators(folders.at(i));
        path.replace(QLatin1Char('&'), QStringLiteral("&&"));
        action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        action->setData(folders.at(i));
    }
    m_recentSeparator->setVisible(!folders.isEmpty());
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
    fillReportList();

    MakeLabel(client, "examNumberLabel", QStringLiteral("考号提取："), 24, 252, 60, 12);
    m_modeBox = Place(new QComboBox(client), "examNumberSideBox", 85, 248, 59, 20);
    m_modeBox->addItems({QStringLiteral("左取"), QStringLiteral("右取")});
    m_modeBox->setCurrentIndex(0);

    m_widthEdit = Place(new QLineEdit(QStringLiteral("8"), client), "examNumberWidthEdit", 148, 248, 29, 20);
    m_widthEdit->installEventFilter(this);
    // A folder dropped here opens it, as anywhere else on the window, rather than typing its path.
    m_widthEdit->setAcceptDrops(false);
    MakeLabel(client, "digitsLabel", QStringLiteral("位"), 184, 252, 12, 12);

    MakeLabel(client, "keyFileLabel", QStringLiteral("选择标答文件"), 24, 273, 72, 12);
    m_keyBox = Place(new QComboBox(client), "keyFileBox", 24, 288, 177, 20);
    connect(m_keyBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_keyBox->setToolTip(m_keyBox->itemData(index, Qt::ToolTipRole).toString());
    });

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
    m_folderPanel = new QLabel(m_statusBar);
    m_folderPanel->setObjectName(QStringLiteral("folderPanel"));
    m_statusBar->addWidget(m_folderPanel);
    m_progressPanel = new QLabel(m_statusBar);
    m_progressPanel->setObjectName(QStringLiteral("progressPanel"));
    m_statusBar->addWidget(m_progressPanel, 1);
}

void MainWindow::fillReportList() {
    // The last run's three reports are always built: ticked, and not to be unticked.
    for (const ReportEntry &entry : ReportEntries()) {
        if (!entry.analysis)
            AddCheckItem(m_reportList, entry.caption, Qt::Checked)->setFlags(Qt::ItemIsEnabled);
    }
    const QList<AnalysisReport> chosen = ChosenAnalysisReports();
    for (const AnalysisReport report : AllAnalysisReports()) {
        QListWidgetItem *item = AddCheckItem(m_reportList, AnalysisReportCaption(report),
                                             chosen.contains(report) ? Qt::Checked : Qt::Unchecked);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setData(Qt::UserRole, int(report));
    }
    // Space toggles the current item: start at the first one that can be toggled.
    m_reportList->setCurrentRow(m_reportList->count() - int(AllAnalysisReports().size()),
                                QItemSelectionModel::NoUpdate);
    connect(m_reportList, &QListWidget::itemChanged, this,
            [this] { SaveChosenAnalysisReports(chosenAnalysisReports()); });
}

QList<AnalysisReport> MainWindow::chosenAnalysisReports() const {
    QList<AnalysisReport> chosen;
    for (int i = 0; i < m_reportList->count(); ++i) {
        const QListWidgetItem *item = m_reportList->item(i);
        const QVariant report = item->data(Qt::UserRole);
        if (report.isValid() && item->checkState() == Qt::Checked)
            chosen.append(AnalysisReport(report.toInt()));
    }
    return chosen;
}

void MainWindow::orderTabs() {
    // Reading order: the left column from the top, the report list beside it, then the buttons.
    const QList<QWidget *> order = {m_cardList,     m_selectAll,  m_modeBox,   m_widthEdit,
                                    m_keyBox,       m_reportList, m_runButton, m_previewButton,
                                    m_exportButton, m_closeButton};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
}

QString MainWindow::statusText() const {
    return m_statusPanel->text();
}

void MainWindow::setStatusText(const QString &text) {
    m_statusPanel->setText(text);
}

QString MainWindow::summaryText() const {
    return m_progressPanel->text();
}

void MainWindow::listExamFiles(const QStringList &tickedCards, const QString &keyFile) {
    FillCardList(m_cardList, ListFilesInNameOrder(m_database->folder(), kCardFileMask), tickedCards);
    FillKeyBox(m_keyBox, ListFilesInNameOrder(m_database->folder(), kKeyFileMask), keyFile);
}

void MainWindow::refreshFileLists() {
    listExamFiles(TickedItems(m_cardList), m_keyBox->currentText());
}

void MainWindow::showFolder() {
    const QString name = FolderDisplayName(folder());
    setWindowTitle(QStringLiteral("Quillmark V%1 — %2").arg(ProgramVersion(), name));
    m_folderPanel->setText(m_folderPanel->fontMetrics().elidedText(name, Qt::ElideMiddle, kFolderPanelWidth));
    m_folderPanel->setToolTip(QDir::toNativeSeparators(folder()));
    m_progressPanel->setText(
        m_databaseWaiting ? QStringLiteral("请打开考试文件夹（文件 → 打开考试文件夹，Ctrl+O）") : m_summary);
    m_progressPanel->setToolTip(m_databaseWaiting ? QString() : m_summaryError);
}

void MainWindow::loadStoredSummary() {
    m_summary.clear();
    m_summaryError.clear();
    if (!m_database->isConnected())
        return;
    std::optional<StoredRunFigures> figures;
    QString error;
    if (!LoadRunFigures(*m_database, &figures, &error)) {
        // Said here, not in a box: the commands that need the results tell the user what failed.
        m_summary = QStringLiteral("上次的统计结果读不出来，请重新统计");
        m_summaryError = error;
    } else if (figures) {
        RunSummary summary;
        summary.cards = figures->cards;
        summary.questions = figures->questions;
        summary.average = figures->average;
        m_summary = RunSummaryText(summary);
    }
}

void MainWindow::askForExamFolder() {
    m_databaseWaiting = true;
    showFolder();
}

void MainWindow::startWaitingDatabase(DatabaseUse use) {
    if (!m_databaseWaiting || (use == DatabaseUse::Read && !QFileInfo::exists(m_database->databasePath())))
        return;
    m_databaseWaiting = false;
    // As at start: a failure is told, and the command goes on to fail with its own message.
    StartProgramDatabase(*m_database, m_dialogs);
    AddRecentFolder(folder());
    showRecentFolders();
    loadStoredSummary();
    showFolder();
}

void MainWindow::chooseFolder() {
    const QString chosen = m_dialogs.chooseFolder(QStringLiteral("打开考试文件夹"), folder());
    if (!chosen.isEmpty())
        openFolder(chosen);
}

bool MainWindow::openFolder(const QString &path) {
    if (m_running)
        return false;
    QString error;
    if (!CheckExamFolder(path, &error)) {
        m_dialogs.showError(
            error + QStringLiteral("\r\n\r\n仍使用原来的文件夹：%1").arg(QDir::toNativeSeparators(folder())));
        return false;
    }
    if (CleanFolderPath(path) == folder()) {
        // The folder shown: read its files again, or start the database that waited for a choice.
        refreshFileLists();
        startWaitingDatabase();
        return true;
    }
    auto opened = std::make_unique<ProgramDatabase>(CleanFolderPath(path));
    if (!StartProgramDatabase(*opened, m_dialogs))
        return false;
    if (!m_databaseWaiting)
        rememberChoices();
    m_database->disconnect();
    m_ownDatabase = std::move(opened);
    m_database = m_ownDatabase.get();
    m_databaseWaiting = false;
    loadStoredSummary();
    enterFolder();
    return true;
}

void MainWindow::enterFolder() {
    const FolderChoices remembered = LoadFolderChoices(folder());
    listExamFiles(remembered.tickedCards, remembered.keyFile);
    m_selectAll->setChecked(false);
    showExamNumberSetting();
    showFolder();
    AddRecentFolder(folder());
    showRecentFolders();
}

FolderChoices MainWindow::currentChoices() {
    FolderChoices choices;
    choices.tickedCards = TickedItems(m_cardList);
    choices.keyFile = m_keyBox->currentText();
    choices.shownSetting = ExamNoSetting{m_modeBox->currentIndex(), m_widthEdit->text()};
    // Only to see later whether the database changed behind the window; unreadable, it does not count.
    QString ignored;
    if (m_database->isConnected())
        choices.storedSetting = LoadExamNoSetting(*m_database, &ignored);
    return choices;
}

void MainWindow::rememberChoices() {
    SaveFolderChoices(folder(), currentChoices());
}

void MainWindow::showExamNumberSetting() {
    // Without a connection the start-up has already said why; a second box would only repeat it.
    std::optional<ExamNoSetting> stored;
    if (m_database->isConnected()) {
        QString error;
        stored = LoadExamNoSetting(*m_database, &error);
        if (!stored)
            m_dialogs.showWarning(error);
    }
    std::optional<ExamNoSetting> shown = RememberedSetting(LoadFolderChoices(folder()), stored);
    if (!shown)
        shown = stored;
    if (!shown)
        return;
    m_modeBox->setCurrentIndex(shown->modeIndex == 0 || shown->modeIndex == 1 ? shown->modeIndex : -1);
    m_widthEdit->setText(shown->width);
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
    startWaitingDatabase(DatabaseUse::Read);
    RunExcelExport(*m_database, m_dialogs, m_keyBox->currentText(), QString(), nullptr);
}

void MainWindow::importRoster() {
    startWaitingDatabase();
    RunRosterImport(*m_database, m_dialogs, RosterSource(), nullptr);
}

void MainWindow::editQuestionGroups() {
    startWaitingDatabase();
    GroupSettingsDialog dialog(*m_database, m_dialogs, this);
    dialog.exec();
}

void MainWindow::previewReports() {
    startWaitingDatabase(DatabaseUse::Read);
    m_report.previewReports(*m_database, this, chosenAnalysisReports());
}

void MainWindow::previewSlips() {
    startWaitingDatabase(DatabaseUse::Read);
    PreviewSlips(*m_database, m_dialogs, this);
}

void MainWindow::showAbout() {
    m_dialogs.message(MessageIcon::Information, kAboutCaption, AboutText());
}

void MainWindow::setCommandsEnabled(bool enabled) {
    for (QWidget *widget : std::initializer_list<QWidget *>{m_cardList, m_reportList, m_selectAll, m_modeBox,
                                                            m_widthEdit, m_keyBox, m_runButton,
                                                            m_previewButton, m_exportButton, m_closeButton})
        widget->setEnabled(enabled);
    menuBar()->setEnabled(enabled);
}

void MainWindow::runStatistics() {
    if (m_running)
        return;
    RunRequest request;
    request.keyFile = m_keyBox->currentText();
    request.cardFiles = TickedItems(m_cardList);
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

    startWaitingDatabase();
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
    const bool completed = RunStatistics(*m_database, request, observer, &summary, &error);
    // A failed run leaves the previous results, so their summary stays true.
    if (completed) {
        m_summary = RunSummaryText(summary);
        m_summaryError.clear();
    }
    m_progressPanel->setText(m_summary);
    m_progressPanel->setToolTip(m_summaryError);
    setCommandsEnabled(true);
    busy.end();
    m_running = false;
    if (completed) {
        m_dialogs.showInfo(QStringLiteral("统计完毕!"));
        // The data checks never stop a run: what they found follows its result in one box.
        showDataChecks(summary.checks);
    } else {
        m_dialogs.showError(error);
    }
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (m_running) {
        event->ignore();
        return;
    }
    if (!m_databaseWaiting)
        rememberChoices();
    QMainWindow::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    CentreOnScreen(this);
    showExamNumberSetting();
    if (!m_databaseWaiting) {
        AddRecentFolder(folder());
        showRecentFolders();
        loadStoredSummary();
        showFolder();
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    // the width filter: only the digits get through; keys that type no character (Delete, arrows) still work.
    // Tab and Shift+Tab move on to the next field, as from every other one.
    if (watched == m_widthEdit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool movesFocus = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!text.isEmpty() && key->key() != Qt::Key_Delete && !movesFocus) {
            for (QChar c : text) {
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event) {
    DroppedExam dropped;
    if (!m_running && ReadDroppedPaths(DroppedPaths(event->mimeData()), &dropped))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event) {
    DroppedExam dropped;
    if (m_running || !ReadDroppedPaths(DroppedPaths(event->mimeData()), &dropped))
        return;
    event->acceptProposedAction();
    if (!openFolder(dropped.folder))
        return;
    TickItems(m_cardList, dropped.cardFiles);
    ChooseItem(m_keyBox, dropped.keyFile);
}
