/*
 * Builds the main window and passes its commands on to the statistics run, the previews, the
 * export, the import and the dialogs. One folder's database is current at a time: m_database
 * points at the one handed in until openFolder puts one owned by the window in its place. While
 * m_databaseWaiting is set, that database is not started until a command calls
 * startWaitingDatabase or a folder is opened. Ticks, key file and exam-number setting are loaded
 * when a folder is entered and saved when it is left or the window closes.
 */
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
#include "app/widgets/RecentFolderMenu.h"
#include "app/widgets/SlipsPreview.h"
#include "common/Dialogs.h"
#include "common/Files.h"
#include "common/Version.h"
#include "common/widgets/WindowPlacement.h"
#include "output/ReportEntries.h"
#include "settings/widgets/GroupSettingsDialog.h"
#include "store/ExamNoSetting.h"
#include "store/ProgramDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

#include <algorithm>
#include <type_traits>

namespace {

// A control that keeps its size as the window grows: the size the window has always given it, a text
// wider when it needs more room (another font); an input keeps the width it always had.
template <typename Widget> Widget *Sized(Widget *widget, const char *name, int width, int height) {
    widget->setObjectName(QLatin1String(name));
    // Labels and buttons are measured here, so their text and font must be set by now. A label
    // given 48 that needs 55 becomes 55 wide; one that needs 40 stays at 48.
    if constexpr (std::is_base_of_v<QLabel, Widget> || std::is_base_of_v<QAbstractButton, Widget>)
        width = std::max(width, widget->minimumSizeHint().width());
    widget->setFixedSize(width, height);
    return widget;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text, int width) {
    return Sized(new QLabel(text, parent), name, width, 12);
}

// A control that takes a share of the room the window grows by, never less than its size of old.
template <typename Widget>
Widget *Growing(Widget *widget, const char *name, int width, int height, bool tall) {
    widget->setObjectName(QLatin1String(name));
    widget->setMinimumSize(width, height);
    // Without `tall` the height is pinned and the control grows sideways alone, as the separators
    // and the key box do.
    if (!tall)
        widget->setFixedHeight(height);
    widget->setSizePolicy(QSizePolicy::Expanding, tall ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    return widget;
}

QListWidget *MakeCheckList(QWidget *parent, const char *name, int width, int height) {
    auto *list = Growing(new QListWidget(parent), name, width, height, true);
    // Lets the view measure one item and use its size for the rest, which holds because
    // AddCheckItem gives its items one size hint.
    list->setUniformItemSizes(true);
    return list;
}

// A row of the window: `left` and `right` free at its ends, nothing between its items but what is added.
QHBoxLayout *MakeRow(int left, int right) {
    auto *row = new QHBoxLayout;
    row->setContentsMargins(left, 0, right, 0);
    row->setSpacing(0);
    return row;
}

QVBoxLayout *MakeColumn() {
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// The local paths a drag carries; empty when it carries anything else.
QStringList DroppedPaths(const QMimeData *data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        // One address that is not a local file rejects the whole drag, rather than passing on part
        // of it.
        if (!url.isLocalFile())
            return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}

constexpr int kFolderPanelWidth = 140;

// The width field before a setting is read; it stays only when KHSet cannot be read, as it always has.
const QString kUnreadWidthText = QStringLiteral("8");

// The list of sides holds 左取 and 右取 at the indexes KHSet stores; a stored mode it does not hold
// leaves it without a choice.
void ShowMode(QComboBox *box, ExamNumberMode mode) {
    box->setCurrentIndex(mode == ExamNumberMode::Left || mode == ExamNumberMode::Right ? int(mode) : -1);
}

// The mode chosen; with none chosen, -1, which cuts from the right and is stored as it is.
ExamNumberMode ShownMode(const QComboBox *box) {
    return ExamNumberMode(box->currentIndex());
}

} // namespace

// The database is borrowed, so it must stay alive as long as m_database points at it.
MainWindow::MainWindow(ProgramDatabase &database, Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent), m_database(&database), m_dialogs(dialogs), m_run(dialogs, *this),
      m_report(dialogs) {
    setObjectName(QStringLiteral("mainWindow"));
    setAcceptDrops(true);
    setWindowIcon(QIcon(AppIconPixmap()));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The font has to be set before the controls are built: they inherit it from the window, and
    // Sized measures their texts with it.
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);

    // The order matters: orderTabs links widgets that buildControls creates, and the smallest size
    // is known once the layout is filled.
    buildMenu();
    buildControls();
    orderTabs();
    // It opens at its smallest, the size it has always had; the frame makes it larger.
    resize(minimumSizeHint());

    // Listing the files needs just the folder path. The exam-number setting, which may be read
    // from the database, waits for the first showEvent.
    const FolderChoices remembered = LoadFolderChoices(folder());
    listExamFiles(remembered.tickedCards, remembered.keyFile);
    showFolder();
}

// Defined here, where the types held by the window's unique_ptr members are complete and can be
// deleted.
MainWindow::~MainWindow() = default;

// The path is cleaned so that openFolder can compare it with another cleaned path and recognise
// the folder already shown.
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
    // The callback tells the menu whether the folder is now open: false while a run works, when
    // the folder fails its check or when its database does not start.
    m_recentFolders = std::make_unique<RecentFolderMenu>(
        m_fileMenu, [this](const QString &chosen) { return openFolder(chosen); });
    m_fileMenu->addSeparator();
    QAction *quit = m_fileMenu->addAction(QStringLiteral("退出(&X)"), this, &MainWindow::closeWindow);
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_recentFolders->show();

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
    // The dialog works on the current database, so one that is still waiting is started first.
    startWaitingDatabase();
    DataCheckSummary checks;
    if (EditAnalysisSettings(*m_database, m_dialogs, this, &checks))
        ShowDataChecks(m_dialogs, checks);
}

// Stacks the rows from the top. At their smallest the separator, list and button rows each come to
// 443 wide, for example 24 + 177 + 31 + 175 + 36 for the lists, so widening one item widens the
// whole window unless a gap in its row gives way. The lists row alone has a stretch factor, so it
// takes the extra height.
void MainWindow::buildControls() {
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    client->setAutoFillBackground(true);
    client->setBackgroundRole(QPalette::Button);
    setCentralWidget(client);

    // The rows from the top, with the gaps the window has always had: at its smallest it looks as it
    // always did, and the two lists take the room it grows by.
    auto *rows = MakeColumn();
    rows->setContentsMargins(0, 21, 0, 0);
    client->setLayout(rows);

    QHBoxLayout *heading = MakeRow(23, 0);
    auto *image = Sized(new QLabel(client), "appIcon", 41, 33);
    image->setPixmap(AppIconPixmap());
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    heading->addWidget(image, 0, Qt::AlignTop);
    heading->addSpacing(12);
    QVBoxLayout *introColumn = MakeColumn();
    introColumn->addSpacing(16);
    introColumn->addWidget(
        MakeLabel(client, "introLabel",
                  QStringLiteral("初始设置选项, 从文件列表中选择对应的读卡文件与标答文件。"), 336));
    introColumn->addStretch(1);
    heading->addLayout(introColumn);
    heading->addStretch(1);
    rows->addLayout(heading);
    rows->addSpacing(6);

    QHBoxLayout *upperLine = MakeRow(25, 5);
    upperLine->addWidget(Growing(new GradientSeparator(GradientSeparator::Highlight::UpperLeft, client),
                                 "upperSeparator", 413, 4, false));
    rows->addLayout(upperLine);
    rows->addSpacing(8);

    QHBoxLayout *lists = MakeRow(24, 36);
    // Both columns have stretch 1, so they share the extra width evenly, while the 31 between them
    // stays fixed.
    lists->addLayout(buildChoiceColumn(client), 1);
    lists->addSpacing(31);
    QVBoxLayout *reports = MakeColumn();
    reports->addWidget(MakeLabel(client, "reportsLabel", QStringLiteral("统计报表"), 48));
    reports->addSpacing(3);
    m_reportList = MakeCheckList(client, "reportList", 175, 217);
    fillReportList();
    reports->addWidget(m_reportList, 1);
    reports->addSpacing(4);
    lists->addLayout(reports, 1);
    rows->addLayout(lists, 1);
    rows->addSpacing(8);

    QHBoxLayout *lowerLine = MakeRow(45, 6);
    lowerLine->addWidget(Growing(new GradientSeparator(GradientSeparator::Highlight::LowerRight, client),
                                 "lowerSeparator", 392, 5, false));
    rows->addLayout(lowerLine);
    rows->addSpacing(7);

    QHBoxLayout *buttons = MakeRow(40, 9);
    // The stretch takes the extra width on the left, which keeps the buttons at the right edge as
    // the window grows.
    buttons->addStretch(1);
    m_runButton = Sized(new QPushButton(QStringLiteral("统计(&T)"), client), "runButton", 86, 24);
    m_previewButton = Sized(new QPushButton(QStringLiteral("报表预览(&P)"), client), "previewButton", 92, 24);
    m_exportButton = Sized(new QPushButton(QStringLiteral("导出Excel(&O)"), client), "exportButton", 109, 24);
    m_closeButton = Sized(new QPushButton(QStringLiteral("关闭(&X)"), client), "closeButton", 81, 24);
    buttons->addWidget(m_runButton);
    buttons->addSpacing(14);
    buttons->addWidget(m_previewButton);
    buttons->addSpacing(4);
    buttons->addWidget(m_exportButton);
    buttons->addSpacing(8);
    buttons->addWidget(m_closeButton);
    rows->addLayout(buttons);
    rows->addSpacing(5);
    connect(m_closeButton, &QPushButton::clicked, this, &MainWindow::closeWindow);
    connect(m_runButton, &QPushButton::clicked, this, &MainWindow::runStatistics);
    connect(m_exportButton, &QPushButton::clicked, this, &MainWindow::exportWorkbooks);
    connect(m_previewButton, &QPushButton::clicked, this, &MainWindow::previewReports);

    // This bar is an ordinary child in the layout, not the one QMainWindow manages. A call to
    // QMainWindow::statusBar() would create a second, empty bar, so use m_statusBar.
    m_statusBar = new QStatusBar(client);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setFixedHeight(19);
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
    // Stretch 1 gives this panel the width that the other two leave, for the long progress and
    // summary texts.
    m_statusBar->addWidget(m_progressPanel, 1);
    rows->addWidget(m_statusBar);
}

// Builds the left column and sets the card list, select-all box, side box, width field and key
// box. Its smallest height is 12 + 3 + 132 + 5 + 17 + 7 + 20 + 5 + 12 + 3 + 20 = 236, the same as
// the report column's 12 + 3 + 217 + 4, so the two end level. Change a height in one and the other
// must follow.
QVBoxLayout *MainWindow::buildChoiceColumn(QWidget *client) {
    QVBoxLayout *column = MakeColumn();
    column->addWidget(MakeLabel(client, "cardFilesLabel", QStringLiteral("读卡文件列表"), 72));
    column->addSpacing(3);
    QHBoxLayout *cards = MakeRow(0, 2);
    m_cardList = MakeCheckList(client, "cardFileList", 175, 132);
    cards->addWidget(m_cardList);
    column->addLayout(cards, 1);
    column->addSpacing(5);

    QHBoxLayout *selectAll = MakeRow(0, 0);
    selectAll->addStretch(1);
    m_selectAll = Sized(new QCheckBox(QStringLiteral("全选(&A)"), client), "selectAllBox", 73, 17);
    // Connected to clicked, which setChecked does not emit. enterFolder can therefore clear this
    // box without unticking the cards it has just restored; toggled would wipe them.
    connect(m_selectAll, &QCheckBox::clicked, this, &MainWindow::tickAllCardFiles);
    selectAll->addWidget(m_selectAll);
    column->addLayout(selectAll);
    column->addSpacing(7);

    QHBoxLayout *examNumber = MakeRow(0, 0);
    examNumber->addWidget(MakeLabel(client, "examNumberLabel", QStringLiteral("考号提取："), 60), 0,
                          Qt::AlignVCenter);
    examNumber->addSpacing(1);
    m_modeBox = Sized(new QComboBox(client), "examNumberSideBox", 59, 20);
    m_modeBox->addItems({QStringLiteral("左取"), QStringLiteral("右取")});
    // The choice shown until showExamNumberSetting finds a remembered or stored one.
    m_modeBox->setCurrentIndex(0);
    examNumber->addWidget(m_modeBox);
    examNumber->addSpacing(4);
    m_widthEdit = Sized(new QLineEdit(kUnreadWidthText, client), "examNumberWidthEdit", 29, 20);
    // Sends the field's key presses through eventFilter, which turns away typed characters that
    // are not digits.
    m_widthEdit->installEventFilter(this);
    // A folder dropped here opens it, as anywhere else on the window, rather than typing its path.
    m_widthEdit->setAcceptDrops(false);
    examNumber->addWidget(m_widthEdit);
    examNumber->addSpacing(7);
    examNumber->addWidget(MakeLabel(client, "digitsLabel", QStringLiteral("位"), 12), 0, Qt::AlignVCenter);
    examNumber->addStretch(1);
    column->addLayout(examNumber);
    column->addSpacing(5);

    column->addWidget(MakeLabel(client, "keyFileLabel", QStringLiteral("选择标答文件"), 72));
    column->addSpacing(3);
    m_keyBox = Growing(new QComboBox(client), "keyFileBox", 177, 20, false);
    connect(m_keyBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // With nothing selected the index is -1, which yields an empty text and so clears the
        // tooltip.
        m_keyBox->setToolTip(m_keyBox->itemData(index, Qt::ToolTipRole).toString());
    });
    column->addWidget(m_keyBox);
    return column;
}

void MainWindow::fillReportList() {
    // The last run's three reports are always built: ticked, and not to be unticked.
    for (const ReportEntry &entry : ReportEntries()) {
        // AddCheckItem makes an item checkable, so its flags are replaced afterwards. These items
        // also get no Qt::UserRole value, which is how chosenAnalysisReports tells them from the
        // analysis reports.
        if (!entry.analysis)
            AddCheckItem(m_reportList, entry.caption, Qt::Checked)->setFlags(Qt::ItemIsEnabled);
    }
    const QList<AnalysisReport> chosen = ChosenAnalysisReports();
    for (const AnalysisReport report : AllAnalysisReports()) {
        QListWidgetItem *item = AddCheckItem(m_reportList, AnalysisReportCaption(report),
                                             chosen.contains(report) ? Qt::Checked : Qt::Unchecked);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Stores which report the item stands for, so reading the choice back does not depend on
        // captions or row numbers.
        item->setData(Qt::UserRole, int(report));
    }
    // Space toggles the current item: start at the first one that can be toggled.
    m_reportList->setCurrentRow(m_reportList->count() - int(AllAnalysisReports().size()),
                                QItemSelectionModel::NoUpdate);
    // Connected after the filling, since each setCheckState and setData above would otherwise save
    // a half-built choice. From here on a change to an item saves the whole list of ticked
    // reports.
    connect(m_reportList, &QListWidget::itemChanged, this,
            [this] { SaveChosenAnalysisReports(chosenAnalysisReports()); });
}

QList<AnalysisReport> MainWindow::chosenAnalysisReports() const {
    QList<AnalysisReport> chosen;
    for (int i = 0; i < m_reportList->count(); ++i) {
        const QListWidgetItem *item = m_reportList->item(i);
        const QVariant report = item->data(Qt::UserRole);
        // Fixed reports are ticked too, but have no stored value and are passed over.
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
    // Links neighbours in pairs, so ten widgets take nine calls, made from first to last because
    // each builds on the one before. A new control belongs in this list and in the one in
    // setCommandsEnabled.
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

// Reads the folder afresh and rebuilds both lists. Names passed in that have no file there any
// more are dropped without a message.
void MainWindow::listExamFiles(const QStringList &tickedCards, const QString &keyFile) {
    FillCardList(m_cardList, ListFilesInNameOrder(m_database->folder(), kCardFileMask), tickedCards);
    FillKeyBox(m_keyBox, ListFilesInNameOrder(m_database->folder(), kKeyFileMask), keyFile);
}

void MainWindow::refreshFileLists() {
    // Both arguments are read before listExamFiles clears the lists, so ticks and key file survive
    // for files that still exist. New files come in unticked.
    listExamFiles(TickedItems(m_cardList), m_keyBox->currentText());
}

// Brings the title, folder panel and progress panel in line with the current state. It overwrites
// whatever progress text is showing, and it reads m_databaseWaiting and m_run.summary(), so both
// must be up to date before the call.
void MainWindow::showFolder() {
    const QString name = FolderDisplayName(folder());
    // Both values go into one arg call, which fills the places in a single pass. With two chained
    // calls, a folder name containing %2 or the like could be taken for a place to fill.
    setWindowTitle(QStringLiteral("Quillmark V%1 — %2").arg(ProgramVersion(), name));
    m_folderPanel->setText(m_folderPanel->fontMetrics().elidedText(name, Qt::ElideMiddle, kFolderPanelWidth));
    m_folderPanel->setToolTip(QDir::toNativeSeparators(folder()));
    m_progressPanel->setText(m_databaseWaiting
                                 ? QStringLiteral("请打开考试文件夹（文件 → 打开考试文件夹，Ctrl+O）")
                                 : m_run.summary());
    m_progressPanel->setToolTip(m_databaseWaiting ? QString() : m_run.summaryError());
}

// Puts the window into the waiting state and shows the prompt. If this comes before the first
// show, showEvent leaves the folder out of the recent list and loads no summary.
void MainWindow::askForExamFolder() {
    m_databaseWaiting = true;
    showFolder();
}

void MainWindow::startWaitingDatabase(DatabaseUse use) {
    // A command that just reads has nothing to start when the database file does not exist, so the
    // window goes on waiting and keeps its prompt.
    if (!m_databaseWaiting || (use == DatabaseUse::Read && !QFileInfo::exists(m_database->databasePath())))
        return;
    // Cleared before the start, so a start that fails is not tried again by the next command, and
    // showFolder below shows the summary instead of the prompt.
    m_databaseWaiting = false;
    // As at start: a failure is told, and the command goes on to fail with its own message.
    StartProgramDatabase(*m_database, m_dialogs);
    AddRecentFolder(folder());
    m_recentFolders->show();
    m_run.loadSummary(*m_database);
    showFolder();
}

void MainWindow::chooseFolder() {
    const QString chosen = m_dialogs.chooseFolder(QStringLiteral("打开考试文件夹"), folder());
    if (!chosen.isEmpty())
        openFolder(chosen);
}

// Returns true when `path` is the folder shown at the end, including when it already was. A failed
// check or start leaves the current database, lists and choices as they were, because the new
// database is started before the old one is let go.
bool MainWindow::openFolder(const QString &path) {
    if (m_run.isRunning())
        return false;
    QString error;
    if (!CheckExamFolder(path, &error)) {
        m_dialogs.showError(
            error + QStringLiteral("\r\n\r\n仍使用原来的文件夹：%1").arg(QDir::toNativeSeparators(folder())));
        return false;
    }
    // Opening a second ProgramDatabase on the folder in use is avoided here. Ticks not yet saved
    // are also kept, as refreshFileLists carries them over.
    if (CleanFolderPath(path) == folder()) {
        // The folder shown: read its files again, or start the database that waited for a choice.
        refreshFileLists();
        startWaitingDatabase();
        return true;
    }
    auto opened = std::make_unique<ProgramDatabase>(CleanFolderPath(path));
    if (!StartProgramDatabase(*opened, m_dialogs))
        return false;
    // This must come before m_database changes: the choices are saved under folder(), which would
    // otherwise name the new folder, and they are compared with a setting read from the old
    // database.
    if (!m_databaseWaiting)
        rememberChoices();
    // Disconnects while the old object still exists: if the window owns it, the next assignment
    // destroys it. m_database is then pointed at the new one before anything uses it again.
    m_database->disconnect();
    m_ownDatabase = std::move(opened);
    m_database = m_ownDatabase.get();
    m_databaseWaiting = false;
    // Loaded before enterFolder, whose showFolder call displays the summary.
    m_run.loadSummary(*m_database);
    enterFolder();
    return true;
}

// Fills the window from what is remembered for the folder m_database now points at. The folder
// left behind must have been saved already, because its ticks, key file and setting are
// overwritten here.
void MainWindow::enterFolder() {
    const FolderChoices remembered = LoadFolderChoices(folder());
    listExamFiles(remembered.tickedCards, remembered.keyFile);
    m_selectAll->setChecked(false);
    showExamNumberSetting();
    showFolder();
    AddRecentFolder(folder());
    m_recentFolders->show();
}

FolderChoices MainWindow::currentChoices() {
    FolderChoices choices;
    choices.tickedCards = TickedItems(m_cardList);
    choices.keyFile = m_keyBox->currentText();
    // The width is kept as typed, without a check; runStatistics has it checked when a run is
    // asked for.
    choices.shownSetting = ExamNoSetting{ShownMode(m_modeBox), m_widthEdit->text()};
    // Only to see later whether the database changed behind the window; unreadable, it does not count.
    QString ignored;
    if (m_database->isConnected())
        choices.storedSetting = LoadExamNoSetting(*m_database, &ignored);
    return choices;
}

void MainWindow::rememberChoices() {
    // Files the choices under the current folder, so the lists must still be showing that folder.
    SaveFolderChoices(folder(), currentChoices());
}

// Picks the setting to show. What RememberedSetting makes of the saved choices and the stored
// setting comes first, then the stored setting itself. With neither, the fields keep what they
// show, which at the start is 左取 and 8.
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
    ShowMode(m_modeBox, shown->mode);
    m_widthEdit->setText(shown->width);
}

void MainWindow::tickAllCardFiles() {
    const Qt::CheckState state = m_selectAll->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < m_cardList->count(); ++i)
        m_cardList->item(i)->setCheckState(state);
}

void MainWindow::closeWindow() {
    // Goes through closeEvent, so the button and the menu command are refused during a run just as
    // the title bar is.
    close();
}

void MainWindow::exportWorkbooks() {
    // Read keeps the window waiting if there is no database file yet.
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
    // Blocks until the dialog is closed, so the database it was given cannot be replaced from this
    // window meanwhile.
    dialog.exec();
}

void MainWindow::previewReports() {
    startWaitingDatabase(DatabaseUse::Read);
    // The analysis reports are taken from the ticks at this moment, so a change in the list counts
    // from the next preview on.
    m_report.previewReports(*m_database, this, chosenAnalysisReports());
}

void MainWindow::previewSlips() {
    startWaitingDatabase(DatabaseUse::Read);
    PreviewSlips(*m_database, m_dialogs, this);
}

void MainWindow::showAbout() {
    m_dialogs.message(MessageIcon::Information, kAboutCaption, AboutText());
}

// Switches the controls one by one and leaves the window itself enabled. The title bar's close
// button therefore still works during a run, which is why closeEvent checks for one.
void MainWindow::setCommandsEnabled(bool enabled) {
    for (QWidget *widget : std::initializer_list<QWidget *>{m_cardList, m_reportList, m_selectAll, m_modeBox,
                                                            m_widthEdit, m_keyBox, m_runButton,
                                                            m_previewButton, m_exportButton, m_closeButton})
        widget->setEnabled(enabled);
    menuBar()->setEnabled(enabled);
}

// Gathers the choices into a request and hands it to m_run. A second call during a run returns at
// once.
void MainWindow::runStatistics() {
    if (m_run.isRunning())
        return;
    RunRequest request;
    request.keyFile = m_keyBox->currentText();
    request.cardFiles = TickedItems(m_cardList);
    request.mode = ShownMode(m_modeBox);
    // The choices are judged before the database is started, so a refused request leaves a waiting
    // database waiting.
    if (!m_run.acceptChoices(&request, m_widthEdit->text()))
        return;
    startWaitingDatabase();
    m_run.run(*m_database, request);
}

// Steps go to the narrow left panel, while progress and summary share the wide one, so a new step
// does not wipe the progress.
void MainWindow::showRunStep(const QString &text) {
    setStatusText(text);
}

void MainWindow::showRunProgress(const QString &text) {
    m_progressPanel->setText(text);
}

// Writes the same pair that showFolder takes from m_run, with the error as tooltip. An empty error
// removes the tooltip.
void MainWindow::showRunSummary(const QString &summary, const QString &error) {
    m_progressPanel->setText(summary);
    m_progressPanel->setToolTip(error);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (m_run.isRunning()) {
        // Ignoring the event keeps the window open, and with it the run, which works on the
        // window's database.
        event->ignore();
        return;
    }
    // A folder still waiting to be chosen gets no choices saved for it.
    if (!m_databaseWaiting)
        rememberChoices();
    QMainWindow::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Show events also come when the window is hidden and shown again. Without this test it would
    // jump back to the centre and lose a setting typed since.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    CentreOnScreen(this);
    showExamNumberSetting();
    if (!m_databaseWaiting) {
        AddRecentFolder(folder());
        m_recentFolders->show();
        // Loaded before showFolder, which puts the summary on the progress panel. While the
        // database waits, the prompt from askForExamFolder stays there instead.
        m_run.loadSummary(*m_database);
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
        // Tab and Delete can carry a control character as their text, which would fail the digit
        // test, so they are let past by key code.
        if (!text.isEmpty() && key->key() != Qt::Key_Delete && !movesFocus) {
            // Returning true swallows the key press before the field sees it. One character
            // outside 0 to 9 is enough: "7" passes, "a" and "-" do not.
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
    // The paths are tried here just to decide whether to accept; the result is thrown away.
    // Without acceptance Qt sends no drop.
    if (!m_run.isRunning() && ReadDroppedPaths(DroppedPaths(event->mimeData()), &dropped))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event) {
    DroppedExam dropped;
    // Tested and read again, because the drop is a separate event and the paths found on entering
    // were not kept.
    if (m_run.isRunning() || !ReadDroppedPaths(DroppedPaths(event->mimeData()), &dropped))
        return;
    event->acceptProposedAction();
    // On failure the dropped names are not applied, as the lists still show the earlier folder.
    if (!openFolder(dropped.folder))
        return;
    // This has to follow openFolder, which rebuilds the lists. The dropped cards are added to the
    // ticks restored or kept there, and a key file that is empty or not in the list leaves the key
    // choice unchanged.
    TickItems(m_cardList, dropped.cardFiles);
    ChooseItem(m_keyBox, dropped.keyFile);
}
