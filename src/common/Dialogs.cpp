#include "common/Dialogs.h"

#include "common/ConsoleDialogs.h"

namespace {

Dialogs *g_installed = nullptr;

} // namespace

void Dialogs::showInfo(const QString &text) {
    message(MessageIcon::Information, kInfoCaption, text);
}

void Dialogs::showWarning(const QString &text) {
    message(MessageIcon::Warning, kWarningCaption, text);
}

bool Dialogs::askConfirm(const QString &text) {
    return confirm(MessageIcon::Question, kConfirmCaption, text);
}

void Dialogs::showError(const QString &text) {
    message(MessageIcon::Error, kErrorCaption, text);
}

Dialogs &CurrentDialogs() {
    static ConsoleDialogs fallback;
    return g_installed ? *g_installed : fallback;
}

void InstallDialogs(Dialogs *dialogs) {
    g_installed = dialogs;
}

void ShowInfo(const QString &text) {
    CurrentDialogs().showInfo(text);
}

void ShowWarning(const QString &text) {
    CurrentDialogs().showWarning(text);
}

bool AskConfirm(const QString &text) {
    return CurrentDialogs().askConfirm(text);
}

void ShowError(const QString &text) {
    CurrentDialogs().showError(text);
}

void SetBusyCursor(bool on) {
    CurrentDialogs().setBusy(on);
}
