#pragma once

#include "common/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <utility>

// Records every message the program shows through it and answers questions and file dialogs from a
// script. Tests hand it to what they test, as main() hands the window its message boxes.
class RecordingDialogs : public Dialogs {
public:
    struct Shown {
        MessageIcon icon;
        QString caption;
        QString text;
        QString folder = {}; // the folder offered with a list of files written
    };
    struct Progress {
        QString text;
        bool cancellable = false;
        QList<std::pair<qint64, qint64>> steps; // done, total
    };

    void message(MessageIcon icon, const QString &caption, const QString &text) override;
    bool confirm(MessageIcon icon, const QString &caption, const QString &text) override;
    QString chooseOpenFile(const QString &title, const QString &filter, const QString &startFolder) override;
    QString chooseSaveFile(const QString &title, const QString &filter, const QString &proposedName) override;
    QString chooseItem(const QString &title, const QString &label, const QStringList &items) override;
    QString chooseFolder(const QString &title, const QString &startFolder) override;
    void setBusy(bool on) override;
    std::unique_ptr<JobProgress> startProgress(const QString &text, bool cancellable) override;
    void showFilesWritten(const QString &text, const QString &folder) override;

    // Answers for the next questions (OK = true) and file dialogs (empty = cancelled), in order.
    void answerConfirm(bool ok) { m_confirmAnswers.push_back(ok); }
    void answerFile(const QString &path) { m_fileAnswers.push_back(path); }
    // The user presses cancel when a job has made `steps` steps (of any progress started from now on).
    void cancelProgressAfter(int steps) { m_cancelAfter = steps; }
    void answerFolder(const QString &path) { m_folderAnswers.push_back(path); }
    // The answer to the next choice of one item (empty = cancelled).
    void answerItem(const QString &item) { m_itemAnswers.push_back(item); }

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }
    bool busy() const { return m_busy; }
    const QList<bool> &busyChanges() const { return m_busyChanges; }
    // What the file dialogs were asked: title, filter and proposed name (the start folder of an open).
    const QStringList &fileRequests() const { return m_fileRequests; }
    // Every progress started, with the steps it was shown.
    const QList<Progress> &progress() const { return m_progress; }
    // What the folder dialogs were asked: title and start folder.
    const QStringList &folderRequests() const { return m_folderRequests; }
    // What the item choices were asked: title, label, then the items joined by "|".
    const QStringList &itemRequests() const { return m_itemRequests; }

private:
    QString nextFileAnswer(const QString &title, const QString &filter, const QString &proposedName);

    QList<Shown> m_shown;
    std::deque<bool> m_confirmAnswers;
    std::deque<QString> m_fileAnswers;
    QStringList m_fileRequests;
    std::deque<QString> m_folderAnswers;
    QStringList m_folderRequests;
    std::deque<QString> m_itemAnswers;
    QStringList m_itemRequests;
    bool m_busy = false;
    QList<bool> m_busyChanges;
    QList<Progress> m_progress;
    int m_cancelAfter = -1;
};
