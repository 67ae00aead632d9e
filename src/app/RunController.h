#pragma once

#include "app/StatisticsRun.h"

#include <QString>

class Dialogs;
class ProgramDatabase;

// What the window shows of a run while it works; the window implements it.
class RunView {
public:
    virtual ~RunView() = default;
    // The step under way, in panel 0 of the status bar; empty at the end.
    virtual void showRunStep(const QString &text) = 0;
    // The panel beside the folder: the cards done so far; empty as each step starts.
    virtual void showRunProgress(const QString &text) = 0;
    // The same panel at the end: the summary of the results, and why they could not be summed up.
    virtual void showRunSummary(const QString &summary, const QString &error) = 0;
    // While a run works, the window paints but takes no commands.
    virtual void setCommandsEnabled(bool enabled) = 0;
};

// Runs the statistics the window's choices ask for, shows the run in the window as it goes and tells
// the user how it ended; keeps the one line that sums up the results the folder holds.
class RunController {
public:
    RunController(Dialogs &dialogs, RunView &view);

    bool isRunning() const { return m_running; }

    // Completes `request` with the width as typed: false, the user told what is missing or wrong, when
    // the run cannot start.
    bool acceptChoices(RunRequest *request, const QString &widthText);
    // Runs `request` on `database`; a failed run leaves the previous results and their summary.
    void run(ProgramDatabase &database, const RunRequest &request);

    // The summary of the results `database` holds, as their run showed it; empty without results or
    // without a connection.
    void loadSummary(ProgramDatabase &database);
    QString summary() const { return m_summary; }
    // Why the stored results could not be summed up; empty when they could.
    QString summaryError() const { return m_summaryError; }

private:
    Dialogs &m_dialogs;
    RunView &m_view;
    bool m_running = false;
    QString m_summary;
    QString m_summaryError;
};

// The warning box of what the data checks found, after a run or a rebuild of the class analysis; nothing
// when they found nothing.
void ShowDataChecks(Dialogs &dialogs, const DataCheckSummary &checks);
