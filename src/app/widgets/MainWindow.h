#pragma once

#include "app/RunController.h"
#include "app/widgets/ReportPreviewer.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QVBoxLayout;
class Dialogs;
class ProgramDatabase;
class RecentFolderMenu;
struct FolderChoices;

// The main window: the exam folder, its card files and key file, the exam-number setting, and the
// commands. It and the flows it starts ask and tell the user through `dialogs`.
class MainWindow : public QMainWindow, private RunView {
    Q_OBJECT

public:
    // Opens on the folder of `database`, which the caller starts up and keeps; another folder opened later
    // gets a database of the window's own, and `database` is disconnected.
    MainWindow(ProgramDatabase &database, Dialogs &dialogs, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The database of the folder shown.
    ProgramDatabase &database() { return *m_database; }
    // The folder shown, without a trailing separator.
    QString folder() const;

    // For a start on the home folder, when nothing named an exam folder: the status bar asks for one,
    // and the database is started (DB.mdb written) only when a command needs it.
    void askForExamFolder();
    // Opens `folder` in place of the one shown, restoring what was ticked and chosen there before.
    // False, the folder shown kept, when it cannot hold DB.mdb or its database does not start; the
    // user has been told why.
    bool openFolder(const QString &folder);

    // Panel 0 of the status bar: the steps of a run.
    QString statusText() const;
    void setStatusText(const QString &text);
    // The panel beside the folder: the last run's summary, a run's progress, or the request to open
    // an exam folder.
    QString summaryText() const;

    void chooseFolder();
    void refreshFileLists();
    void showExamNumberSetting();
    void tickAllCardFiles();
    void runStatistics();
    void closeWindow();
    void exportWorkbooks();
    void editQuestionGroups();
    void importRoster();
    void previewReports();
    void editAnalysisSettings();
    // "分析 → 预览成绩单…": the result slips of a class or of all.
    void previewSlips();
    // The class analysis's reports ticked in the list "统计报表", which the preview adds.
    QList<AnalysisReport> chosenAnalysisReports() const;
    void showAbout();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildControls();
    // The left column: the card files, the exam-number setting and the key file.
    QVBoxLayout *buildChoiceColumn(QWidget *client);
    void fillReportList();
    void buildMenu();
    // The menu "分析": its settings and the result slips.
    void buildAnalysisMenu(QMenuBar *menu);
    void orderTabs();
    void showRunStep(const QString &text) override;
    void showRunProgress(const QString &text) override;
    void showRunSummary(const QString &summary, const QString &error) override;
    void setCommandsEnabled(bool enabled) override;
    void listExamFiles(const QStringList &tickedCards, const QString &keyFile);
    // The title, the folder panel and the summary panel for the folder shown.
    void showFolder();
    void enterFolder();
    FolderChoices currentChoices();
    void rememberChoices();
    // Starts the database of a home-folder start before the first command that needs it. A command that
    // only reads (the preview, the slips, the export) leaves a folder without DB.mdb without one.
    enum class DatabaseUse { Read, Write };
    void startWaitingDatabase(DatabaseUse use = DatabaseUse::Write);

    ProgramDatabase *m_database;
    std::unique_ptr<ProgramDatabase> m_ownDatabase;
    Dialogs &m_dialogs;
    bool m_shownOnce = false;
    bool m_databaseWaiting = false;
    RunController m_run;
    ReportPreviewer m_report;

    QListWidget *m_cardList = nullptr;
    QListWidget *m_reportList = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QComboBox *m_modeBox = nullptr;
    QLineEdit *m_widthEdit = nullptr;
    QComboBox *m_keyBox = nullptr;
    QPushButton *m_runButton = nullptr;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_statusPanel = nullptr;
    QLabel *m_folderPanel = nullptr;
    QLabel *m_progressPanel = nullptr;
    QMenu *m_fileMenu = nullptr;
    std::unique_ptr<RecentFolderMenu> m_recentFolders;
    QAction *m_groupsAction = nullptr;
    QAction *m_rosterAction = nullptr;
};
