/*
 * Shorthands that pair an icon with its caption and pass the text on to the implementation's own
 * message or confirm.
 */
#include "common/Dialogs.h"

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
