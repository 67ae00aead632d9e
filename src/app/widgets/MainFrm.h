#pragma once

#include "output/widgets/ReportPreview.h"

#include <QMainWindow>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class TDM;

// The main window: the card files and key file of a run, the exam-number setting, and the commands.
class TMainFrm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainFrm(TDM &dm, QWidget *parent = nullptr);

    // Panel 0 of the status bar.
    QString statusText() const;
    void setStatusText(const QString &text);

    void FormCreate();
    void FormShow();
    void CheckBox1Click();
    void RzButton1Click();
    void RzButton2Click();
    void RzButton4Click();
    void N1Click();
    void N2Click();
    void RzButton3Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void BuildMenu();
    void SetTabOrder();
    // While a run works, the window paints and shows progress but takes no commands.
    void SetCommandsEnabled(bool enabled);
    QStringList CheckedCardFiles() const;

    TDM &m_dm;
    bool m_shownOnce = false;
    bool m_running = false;
    ReportComponent m_report;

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
