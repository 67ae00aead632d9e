#pragma once

#include <QString>

// Everything the program asks of the user or tells the user goes through this interface, handed to
// whatever asks or tells: main() creates message boxes for the window, each subcommand a console, the
// tests a recording fake. Core and store never take one; they return their errors.

enum class MessageIcon { Information, Warning, Question, Error };

inline const QString kInfoCaption = QStringLiteral("提示信息");
inline const QString kWarningCaption = QStringLiteral("警告信息");
inline const QString kConfirmCaption = QStringLiteral("确认信息");
inline const QString kErrorCaption = QStringLiteral("Quillmark");

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void message(MessageIcon icon, const QString &caption, const QString &text) = 0;
    // An OK/Cancel question; true when the user chose OK.
    virtual bool confirm(MessageIcon icon, const QString &caption, const QString &text) = 0;
    // The chosen full path, or an empty text when the user cancelled.
    virtual QString chooseOpenFile(const QString &title, const QString &filter) = 0;
    virtual QString chooseSaveFile(const QString &title, const QString &filter,
                                   const QString &proposedName) = 0;
    // The chosen folder, or an empty text when the user cancelled; the dialog starts in `startFolder`.
    virtual QString chooseFolder(const QString &title, const QString &startFolder) = 0;
    virtual void setBusy(bool on) = 0;

    void showInfo(const QString &text);
    // The warning box, which is also the SQL error box.
    void showWarning(const QString &text);
    bool askConfirm(const QString &text);
    // The box for errors that end a command (the text with an error icon).
    void showError(const QString &text);
};
