#pragma once

#include "output/ReportEntries.h"
#include "store/ExamNoSetting.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the program remembers between starts, in the user's settings (QSettings, organisation and
// application "Quillmark"): the folders opened lately and, for each folder, the choices made in it.

inline constexpr int kRecentFolderCount = 8;

// The folders opened lately, the last one first, at most kRecentFolderCount.
QStringList RecentFolders();
// Puts `folder` at the head of the list.
void AddRecentFolder(const QString &folder);
void RemoveRecentFolder(const QString &folder);
// A folder of the list that would not open: taken off the list when it is no folder any more (moved or
// deleted), and true then; one that is still there stays, for another try.
bool ForgetGoneRecentFolder(const QString &folder);

// The choices of one folder, as the window last showed them.
struct FolderChoices {
    QStringList tickedCards;
    QString keyFile;
    // The exam-number setting shown, and the one stored in the folder's database at that moment.
    std::optional<ExamNoSetting> shownSetting;
    std::optional<ExamNoSetting> storedSetting;
};

FolderChoices LoadFolderChoices(const QString &folder);
void SaveFolderChoices(const QString &folder, const FolderChoices &choices);

// The exam-number setting to show on reopening the folder, given what its database stores now: the
// remembered one, unless the database changed since (a run from the command line), when its own wins.
std::optional<ExamNoSetting> RememberedSetting(const FolderChoices &choices,
                                               const std::optional<ExamNoSetting> &storedNow);

// The class analysis's reports the preview shows: all but those the user unticked (a report added by a
// later version is therefore shown until unticked).
QList<AnalysisReport> ChosenAnalysisReports();
void SaveChosenAnalysisReports(const QList<AnalysisReport> &chosen);
