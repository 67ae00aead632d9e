/*
 * Keeps the program's memory between starts in the user's settings: the list of recent folders,
 * the choices made in each folder, and the analysis reports the user turned off. Each function
 * opens its own settings object, so no state is shared in memory. Folder paths go through
 * CleanFolderPath before they are stored or looked up, so that saving and loading meet under the
 * same key. RememberedSetting then weighs the loaded choices against what the folder's database
 * holds now.
 */
#include "app/FolderMemory.h"

#include "app/ExamFolder.h"
#include "common/Files.h"

#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace {

const QString kRecentKey = QStringLiteral("recentFolders");
const QString kLeftOutReportsKey = QStringLiteral("reports/leftOut");

class ProgramSettings : public QSettings {
public:
    ProgramSettings()
        : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillmark"),
                    QStringLiteral("Quillmark")) {}
};

// A folder's group: its path with every character that has a meaning in a key encoded.
QString FolderGroup(const QString &folder) {
    // QSettings treats a slash as a group separator, so a raw path would break up into nested
    // groups. Encoded, a cleaned path of /exam/A gives folders/%2Fexam%2FA, a single group. The
    // encoded text is plain ASCII, so fromLatin1 loses nothing.
    return QStringLiteral("folders/") + QString::fromLatin1(QUrl::toPercentEncoding(CleanFolderPath(folder)));
}

void WriteSetting(QSettings &settings, const QString &prefix, const std::optional<ExamNoSetting> &setting) {
    if (!setting) {
        // Removing the prefix removes the mode and width below it, so an older value cannot come
        // back on the next load.
        settings.remove(prefix);
        return;
    }
    settings.setValue(prefix + QStringLiteral("/mode"), int(setting->mode));
    settings.setValue(prefix + QStringLiteral("/width"), setting->width);
}

std::optional<ExamNoSetting> ReadSetting(const QSettings &settings, const QString &prefix) {
    const QVariant mode = settings.value(prefix + QStringLiteral("/mode"));
    // The mode decides whether a setting was saved at all; a width alone does not count.
    if (!mode.isValid())
        return std::nullopt;
    return ExamNoSetting{ExamNumberMode(mode.toInt()),
                         settings.value(prefix + QStringLiteral("/width")).toString()};
}

bool SameSetting(const ExamNoSetting &a, const ExamNoSetting &b) {
    return a.mode == b.mode && a.width == b.width;
}

} // namespace

QStringList RecentFolders() {
    // The cap applies on reading as well, so a longer list in the settings file is still cut to
    // the limit.
    return ProgramSettings().value(kRecentKey).toStringList().mid(0, kRecentFolderCount);
}

void AddRecentFolder(const QString &folder) {
    const QString path = CleanFolderPath(folder);
    QStringList folders = RecentFolders();
    // Taking the folder out first moves it instead of listing it twice: adding C to A, B, C gives
    // C, A, B.
    folders.removeAll(path);
    folders.prepend(path);
    // With eight other folders already listed, the new one makes nine and the oldest drops off.
    ProgramSettings().setValue(kRecentKey, folders.mid(0, kRecentFolderCount));
}

void RemoveRecentFolder(const QString &folder) {
    QStringList folders = RecentFolders();
    folders.removeAll(CleanFolderPath(folder));
    ProgramSettings().setValue(kRecentKey, folders);
}

bool ForgetGoneRecentFolder(const QString &folder) {
    // This only tests that the folder exists, not why it failed to open.
    if (QFileInfo(folder).isDir())
        return false;
    RemoveRecentFolder(folder);
    return true;
}

FolderChoices LoadFolderChoices(const QString &folder) {
    ProgramSettings settings;
    // The keys below are relative to this group, which has to be the same one SaveFolderChoices
    // writes.
    settings.beginGroup(FolderGroup(folder));
    FolderChoices choices;
    choices.tickedCards = settings.value(QStringLiteral("tickedCards")).toStringList();
    choices.keyFile = settings.value(QStringLiteral("keyFile")).toString();
    choices.shownSetting = ReadSetting(settings, QStringLiteral("shown"));
    choices.storedSetting = ReadSetting(settings, QStringLiteral("stored"));
    return choices;
}

void SaveFolderChoices(const QString &folder, const FolderChoices &choices) {
    ProgramSettings settings;
    settings.beginGroup(FolderGroup(folder));
    settings.setValue(QStringLiteral("tickedCards"), choices.tickedCards);
    settings.setValue(QStringLiteral("keyFile"), choices.keyFile);
    WriteSetting(settings, QStringLiteral("shown"), choices.shownSetting);
    WriteSetting(settings, QStringLiteral("stored"), choices.storedSetting);
}

std::optional<ExamNoSetting> RememberedSetting(const FolderChoices &choices,
                                               const std::optional<ExamNoSetting> &storedNow) {
    if (!choices.shownSetting)
        return std::nullopt;
    // The database counts as changed only when both stored settings are known and differ in mode
    // or width. If either is missing there is nothing to compare, and the remembered setting is
    // used.
    if (choices.storedSetting && storedNow && !SameSetting(*choices.storedSetting, *storedNow))
        return std::nullopt;
    return choices.shownSetting;
}

QList<AnalysisReport> ChosenAnalysisReports() {
    // A key that was never written reads as an empty list, so at first all reports are chosen.
    const QStringList leftOut = ProgramSettings().value(kLeftOutReportsKey).toStringList();
    QList<AnalysisReport> chosen;
    for (const AnalysisReport report : AllAnalysisReports()) {
        // Reports are identified by their caption, so a report whose caption changes is shown
        // again even if it had been unticked.
        if (!leftOut.contains(AnalysisReportCaption(report)))
            chosen.append(report);
    }
    return chosen;
}

void SaveChosenAnalysisReports(const QList<AnalysisReport> &chosen) {
    QStringList leftOut;
    for (const AnalysisReport report : AllAnalysisReports()) {
        if (!chosen.contains(report))
            leftOut.append(AnalysisReportCaption(report));
    }
    ProgramSettings().setValue(kLeftOutReportsKey, leftOut);
}
