#pragma once

#include "common/Dialogs.h"

class ProgressWindow;

// Message boxes, file dialogs, progress dialogs and the wait cursor of the window.
class WidgetDialogs : public Dialogs {
public:
    ~WidgetDialogs() override;

    void message(MessageIcon icon, const QString &caption, const QString &text) override;
    bool confirm(MessageIcon icon, const QString &caption, const QString &text) override;
    QString chooseOpenFile(const QString &title, const QString &filter, const QString &startFolder) override;
    QString chooseSaveFile(const QString &title, const QString &filter, const QString &proposedName) override;
    QString chooseItem(const QString &title, const QString &label, const QStringList &items) override;
    QString chooseFolder(const QString &title, const QString &startFolder) override;
    void setBusy(bool on) override;
    std::unique_ptr<JobProgress> startProgress(const QString &text, bool cancellable) override;
    void showFilesWritten(const QString &text, const QString &folder) override;

    // How long a job works before its progress dialog shows; 0 shows it at the first step, which is how a
    // test sees the dialog without waiting on the clock.
    void setProgressDelay(int milliseconds) { m_progressDelayMs = milliseconds; }

private:
    // A box comes in front of nothing: the progress dialog of a running job goes first.
    void clearTheWay();

    bool m_busy = false;
    int m_progressDelayMs = 500;
    ProgressWindow *m_progress = nullptr;
};
