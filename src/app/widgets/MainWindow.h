#pragma once

#include "app/widgets/ReportPreviewer.h"

#include <QMainWindow>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class Dialogs;
class ProgramDatabase;

// The main window: the card files and key file of a run, the exam-number setting, and the commands. It
// and the flows it starts ask and tell the user through `dialogs`.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(ProgramDatabase &dm, Dialogs &dialogs, QWidget *parent = nullptr);

    // Panel 0 of the status bar.
    QString statusText() const;
    void setStatusText(const QString &text);

    void listExamFiles();
    void showExamNumberSetting();
    void tickAllCardFiles();
    void runStatistics();
    void closeWindow();
    void exportWorkbooks();
    void editQuestionGroups();
    void importRoster();
    void previewReports();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenu();
    void orderTabs();
    // While a run works, the window paints and shows progress but takes no commands.
    void setCommandsEnabled(bool enabled);
    QStringList checkedCardFiles() const;

    ProgramDatabase &m_dm;
    Dialogs &m_dialogs;
    bool m_shownOnce = false;
    bool m_running = false;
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
    QLabel *m_progressPanel = nullptr;
    QAction *m_groupsAction = nullptr;
    QAction *m_rosterAction = nullptr;
};
