#pragma once

#include "common/Dialogs.h"
#include "common/ProgressThrottle.h"

#include <QElapsedTimer>
#include <QPointer>

class QProgressDialog;

// The window's progress of a long job. Nothing shows for a job done within `delayMs`; after that a
// modal progress dialog with the percentage (and a cancel button when the job can stop cleanly). The
// window keeps painting throughout, but takes no clicks or keys before the dialog is there to hold
// them off.
class ProgressWindow : public JobProgress {
public:
    // `current` points to the progress the dialogs' messages take away (see hide()); it is this one
    // until it ends.
    ProgressWindow(const QString &text, bool cancellable, int delayMs, ProgressWindow **current);
    ~ProgressWindow() override;
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    bool advance(qint64 done, qint64 total) override;
    // Takes the dialog away so that a message box comes in front of nothing; the next step brings it
    // back.
    void hide();

private:
    void show();

    QString m_text;
    bool m_cancellable;
    int m_delayMs;
    ProgressWindow **m_current;
    ProgressWindow *m_previous;
    QElapsedTimer m_started;
    ProgressThrottle m_throttle{40};
    QPointer<QProgressDialog> m_dialog;
    bool m_cancelled = false;
};
