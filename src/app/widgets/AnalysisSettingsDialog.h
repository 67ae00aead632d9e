#pragma once

#include "analysis/ClassAnalysis.h"
#include "app/ClassAnalysisFlow.h"
#include "paper/PaperRows.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;
class Dialogs;
class ProgramDatabase;

// "分析设置": the pass, excellence and low lines, the score band width, where a card's class comes
// from and the paper analysis's upper/lower group share. OK checks what was typed (a refusal is told and
// its field keeps the focus), stores it and rebuilds the analyses from the last run's results; Cancel
// changes nothing.
class AnalysisSettingsDialog : public QDialog {
    Q_OBJECT

public:
    // `groupPercent` is one of kGroupPercents.
    AnalysisSettingsDialog(ProgramDatabase &database, Dialogs &dialogs, const AnalysisSettings &shown,
                           int groupPercent = kDefaultGroupPercent, QWidget *parent = nullptr);

    // The settings as the fields hold them, trimmed.
    AnalysisSettings enteredSettings() const;
    int enteredGroupPercent() const;
    // After OK: whether the tables were rebuilt, and what the data checks found then.
    SettingsApplied applied() const { return m_applied; }
    const DataCheckSummary &checks() const { return m_checks; }

    void accept() override;

private:
    void buildControls();
    QLineEdit *fieldOf(AnalysisField field) const;

    ProgramDatabase &m_database;
    Dialogs &m_dialogs;
    SettingsApplied m_applied = SettingsApplied::StoredForNextRun;
    DataCheckSummary m_checks;

    QLineEdit *m_passEdit = nullptr;
    QLineEdit *m_excellentEdit = nullptr;
    QLineEdit *m_lowEdit = nullptr;
    QLineEdit *m_bandEdit = nullptr;
    QRadioButton *m_byFile = nullptr;
    QRadioButton *m_byRoster = nullptr;
    QComboBox *m_groupShare = nullptr;
};

// The menu command: shows the stored settings in the dialog (a failure to read them is told) and
// applies them on OK. True when the class tables were rebuilt; `*checks` then holds the data checks.
bool EditAnalysisSettings(ProgramDatabase &database, Dialogs &dialogs, QWidget *parent,
                          DataCheckSummary *checks);
