#pragma once

#include "common/Dialogs.h"

// Message boxes, file dialogs and the wait cursor of the window.
class WidgetDialogs : public Dialogs {
public:
    ~WidgetDialogs() override;

    void message(MessageIcon icon, const QString &caption, const QString &text) override;
    bool confirm(MessageIcon icon, const QString &caption, const QString &text) override;
    QString chooseOpenFile(const QString &title, const QString &filter) override;
    QString chooseSaveFile(const QString &title, const QString &filter, const QString &proposedName) override;
    QString chooseFolder(const QString &title, const QString &startFolder) override;
    void setBusy(bool on) override;

private:
    bool m_busy = false;
};
