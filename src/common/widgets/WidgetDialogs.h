#pragma once

#include "common/Dialogs.h"

// Message boxes, file dialogs and the wait cursor of the window.
class WidgetDialogs : public Dialogs {
public:
    ~WidgetDialogs() override;

    void Message(MessageIcon icon, const QString &caption, const QString &text) override;
    bool Confirm(MessageIcon icon, const QString &caption, const QString &text) override;
    QString ChooseOpenFile(const QString &title, const QString &filter) override;
    QString ChooseSaveFile(const QString &title, const QString &filter, const QString &proposedName) override;
    void SetBusy(bool on) override;

private:
    bool m_busy = false;
};
