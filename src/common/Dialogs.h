#pragma once

#include <QString>

// Everything the program asks of the user or tells the user goes through this interface: the window
// installs message boxes, the command line a console, the tests a recording fake.

enum class MessageIcon { Information, Warning, Question, Error };

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void Message(MessageIcon icon, const QString &caption, const QString &text) = 0;
    // An OK/Cancel question; true when the user chose OK.
    virtual bool Confirm(MessageIcon icon, const QString &caption, const QString &text) = 0;
    // The chosen full path, or an empty text when the user cancelled.
    virtual QString ChooseOpenFile(const QString &title, const QString &filter) = 0;
    virtual QString ChooseSaveFile(const QString &title, const QString &filter,
                                   const QString &proposedName) = 0;
    virtual void SetBusy(bool on) = 0;
};

// The installed implementation (not owned); a console one until something else is installed.
Dialogs &CurrentDialogs();
void InstallDialogs(Dialogs *dialogs);

inline const QString kInfoCaption = QStringLiteral("提示信息");
inline const QString kWarningCaption = QStringLiteral("警告信息");
inline const QString kConfirmCaption = QStringLiteral("确认信息");
inline const QString kErrorCaption = QStringLiteral("Quillmark");

void ShowInfo(const QString &text);
void ShowWarning(const QString &text);
bool AskConfirm(const QString &text);
// The box for errors that end a command (the text with an error icon).
void ShowError(const QString &text);
void SetBusyCursor(bool on);
