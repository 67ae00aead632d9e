#pragma once

#include "common/Dialogs.h"

// The command line's dialogs: information on stdout, warnings and errors on stderr, questions
// answered on the terminal (or all answered OK when `assumeYes` is set), the progress of a job that
// has taken a second on stderr, once a second. It chooses no files and no items: a subcommand takes them
// as options.
class ConsoleDialogs : public Dialogs {
public:
    explicit ConsoleDialogs(bool assumeYes = false) : m_assumeYes(assumeYes) {}

    void setAssumeYes(bool assumeYes) { m_assumeYes = assumeYes; }

    void message(MessageIcon icon, const QString &caption, const QString &text) override;
    bool confirm(MessageIcon icon, const QString &caption, const QString &text) override;
    QString chooseOpenFile(const QString &title, const QString &filter, const QString &startFolder) override;
    QString chooseSaveFile(const QString &title, const QString &filter, const QString &proposedName) override;
    QString chooseItem(const QString &title, const QString &label, const QStringList &items) override;
    QString chooseFolder(const QString &title, const QString &startFolder) override;
    void setBusy(bool) override {}
    std::unique_ptr<JobProgress> startProgress(const QString &text, bool cancellable) override;
    void showFilesWritten(const QString &text, const QString &folder) override;

private:
    bool m_assumeYes;
};
