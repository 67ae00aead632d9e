#include "common/Dialogs.h"

#include "common/ConsoleDialogs.h"

namespace {

Dialogs *g_installed = nullptr;

} // namespace

Dialogs &CurrentDialogs() {
    static ConsoleDialogs fallback;
    return g_installed ? *g_installed : fallback;
}

void InstallDialogs(Dialogs *dialogs) {
    g_installed = dialogs;
}

void ShowInfo(const QString &text) {
    CurrentDialogs().Message(MessageIcon::Information, kInfoCaption, text);
}

void ShowWarning(const QString &text) {
    CurrentDialogs().Message(MessageIcon::Warning, kWarningCaption, text);
}

bool AskConfirm(const QString &text) {
    return CurrentDialogs().Confirm(MessageIcon::Question, kConfirmCaption, text);
}

void ShowError(const QString &text) {
    CurrentDialogs().Message(MessageIcon::Error, kErrorCaption, text);
}

void SetBusyCursor(bool on) {
    CurrentDialogs().SetBusy(on);
}
