#pragma once

#include <QString>
#include <QStringList>

// The masks of card files and answer key files in an exam folder (any letter case matches).
inline const QString kCardFileMask = QStringLiteral("*.Txt");
inline const QString kKeyFileMask = QStringLiteral("*.DA");

// Case-insensitive wildcard match: "*" any run of characters, "?" exactly one.
bool WildcardMatch(const QString &name, const QString &mask);

// Names of the entries in `folder` matching `mask`, in the order the file system lists them. Hidden
// files and sub-folders count like any other entry.
QStringList ListFiles(const QString &folder, const QString &mask);

// The order a person reads file names in: numbers compare by their value, in digits or in Chinese
// numerals (Class2 before Class10, 9班 before 10班, 九班 before 十班 before 十一班; digits before
// numerals), letters without case.
// Names equal that way keep a fixed order (fewer leading zeros, then upper case, first), so that every
// listing is the same on every machine.
bool NaturalLess(const QString &a, const QString &b);

// ListFiles in NaturalLess order: the order the window and the command line show.
QStringList ListFilesInNameOrder(const QString &folder, const QString &mask);

// The folder as the program keeps and compares it: absolute, without a trailing separator, with links
// resolved when it exists.
QString CleanFolderPath(const QString &folder);

// The folder's own name, as the title and the page footer show it ("2025秋期中 数学"); the whole
// path for a root.
QString FolderDisplayName(const QString &folder);

// The folder of the running executable, ending in the directory separator.
QString AppFolder();

// Where writing `path` lands: symbolic links followed to their end (a link to a missing file too) and
// the folder resolved, as the system resolves it. An absolute, cleaned path.
QString ResolvedPath(const QString &path);

// Files that no output of the program may replace, each with what it is for the refusal's message.
class ProtectedFiles {
public:
    // The file `path`.
    void addFile(const QString &path, const QString &what);
    // Every name in `folder` that `mask` matches (see WildcardMatch), whether or not it exists yet.
    void addMask(const QString &folder, const QString &mask, const QString &what);
    // Why `target` must not be written, naming it: it is a protected file, or a link that leads to
    // one (names compared without letter case, folders as resolved). Empty when it may be written.
    QString refusal(const QString &target) const;
    // The first refusal of `targets`; empty when every one may be written.
    QString refusal(const QStringList &targets) const;

private:
    struct Entry {
        QString folder;
        QString name;
        bool isMask = false;
        QString what;
    };
    const Entry *protecting(const QString &resolvedPath) const;

    QList<Entry> m_entries;
};

// While it lives, no AtomicFile of this process replaces a file that `files` protects. The writers make
// their files deep inside the output code; the command that knows the exam folder guards them all, so
// that a link put in place after its own check still cannot lead a write into the database.
class WriteGuard {
public:
    explicit WriteGuard(ProtectedFiles files);
    ~WriteGuard();
    WriteGuard(const WriteGuard &) = delete;
    WriteGuard &operator=(const WriteGuard &) = delete;

private:
    ProtectedFiles m_files;
};

// The refusal of the first guard in force that protects `target`; empty when none does.
QString GuardedRefusal(const QString &target);

// The message after files were written into one folder, as the export gives it: "导出完毕，已写入文件夹
// <folder>：" and their names, one a line (a long list of pages shortened to its first and last).
QString FilesWrittenText(const QString &done, const QStringList &paths);
