#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Everything the program asks of the user or tells the user goes through this interface, handed to
// whatever asks or tells: main() creates message boxes for the window, each subcommand a console, the
// tests a recording fake. Core and store never take one; they return their errors.

enum class MessageIcon { Information, Warning, Question, Error };

inline const QString kInfoCaption = QStringLiteral("提示信息");
inline const QString kWarningCaption = QStringLiteral("警告信息");
inline const QString kConfirmCaption = QStringLiteral("确认信息");
inline const QString kErrorCaption = QStringLiteral("Quillmark");

// A job that may take long, as the user follows it; see Dialogs::startProgress.
class JobProgress {
public:
    virtual ~JobProgress() = default;
    // Step `done` of `total`. False once the user has asked to cancel: the job then stops and leaves
    // nothing half-done.
    virtual bool advance(qint64 done, qint64 total) = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void message(MessageIcon icon, const QString &caption, const QString &text) = 0;
    // An OK/Cancel question; true when the user chose OK.
    virtual bool confirm(MessageIcon icon, const QString &caption, const QString &text) = 0;
    // The chosen full path, or an empty text when the user cancelled. `filter` lists the file types
    // (see common/FileFilter.h); the first is the one chosen when the dialog opens. A name saved without
    // one of the filter's suffixes gets the chosen type's; the user is asked before an existing file is
    // replaced. A file to open is chosen starting in `startFolder`.
    virtual QString chooseOpenFile(const QString &title, const QString &filter,
                                   const QString &startFolder) = 0;
    virtual QString chooseSaveFile(const QString &title, const QString &filter,
                                   const QString &proposedName) = 0;
    // One of `items` (the first preselected), or an empty text when the user cancelled.
    virtual QString chooseItem(const QString &title, const QString &label, const QStringList &items) = 0;
    // The chosen folder, or an empty text when the user cancelled; the dialog starts in `startFolder`.
    virtual QString chooseFolder(const QString &title, const QString &startFolder) = 0;
    virtual void setBusy(bool on) = 0;
    // Follows a job that may be long until the returned object goes. The window shows a progress
    // dialog once the job has taken half a second, with a cancel button when `cancellable`, and keeps
    // painting meanwhile. Any message shown while it runs comes in front of it.
    virtual std::unique_ptr<JobProgress> startProgress(const QString &text, bool cancellable) = 0;
    // Says which files were written into `folder`; the window offers to open the folder.
    virtual void showFilesWritten(const QString &text, const QString &folder) = 0;

    void showInfo(const QString &text);
    // The warning box, which is also the SQL error box.
    void showWarning(const QString &text);
    bool askConfirm(const QString &text);
    // The box for errors that end a command (the text with an error icon).
    void showError(const QString &text);
};
