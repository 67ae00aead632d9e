#include "common/Files.h"

#include "common/StringHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

bool WildcardMatch(const QString &name, const QString &mask) {
    // Iterative matcher with one backtrack point for the last "*": linear enough for file names.
    qsizetype n = 0;
    qsizetype m = 0;
    qsizetype starMask = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask.at(m) == QLatin1Char('*')) {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask.at(m) == QLatin1Char('?') ||
                                       mask.at(m).toCaseFolded() == name.at(n).toCaseFolded())) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask.at(m) == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

QStringList ListFiles(const QString &folder, const QString &mask) {
    QStringList names;
    QDirIterator it(EnsureTrailingSeparator(folder),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (WildcardMatch(name, mask))
            names.append(name);
    }
    return names;
}

namespace {

// The digit run starting at `at`, as its digit values without leading zeros; `at` moves past it.
QString DigitRun(const QString &text, qsizetype &at, qsizetype *leadingZeros) {
    QString digits;
    *leadingZeros = 0;
    for (; at < text.size() && text.at(at).isDigit(); ++at) {
        const int value = text.at(at).digitValue();
        if (value == 0 && digits.isEmpty())
            ++*leadingZeros;
        else
            digits.append(QLatin1Char(char('0' + value)));
    }
    return digits;
}

} // namespace

bool NaturalLess(const QString &a, const QString &b) {
    qsizetype i = 0;
    qsizetype j = 0;
    // The first difference that the natural order ignores (case, leading zeros) decides a tie.
    int tie = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype zerosA = 0;
            qsizetype zerosB = 0;
            const QString runA = DigitRun(a, i, &zerosA);
            const QString runB = DigitRun(b, j, &zerosB);
            if (runA.size() != runB.size())
                return runA.size() < runB.size();
            if (runA != runB)
                return runA < runB;
            if (tie == 0 && zerosA != zerosB)
                tie = zerosA < zerosB ? -1 : 1;
            continue;
        }
        const QChar foldedA = a.at(i).toCaseFolded();
        const QChar foldedB = b.at(j).toCaseFolded();
        if (foldedA != foldedB)
            return foldedA < foldedB;
        if (tie == 0 && a.at(i) != b.at(j))
            tie = a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return j < b.size();
    return tie < 0;
}

QStringList ListFilesInNameOrder(const QString &folder, const QString &mask) {
    QStringList names = ListFiles(folder, mask);
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

QString AppFolder() {
    return EnsureTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString CleanFolderPath(const QString &folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString FolderDisplayName(const QString &folder) {
    const QString path = CleanFolderPath(folder);
    const QString name = QFileInfo(path).fileName();
    return QDir::toNativeSeparators(name.isEmpty() ? path : name);
}

namespace {

// The folder of `path` resolved by the system (".." after a linked folder goes where the system goes, so
// the path is not cleaned first), and the name in it; the path cleaned when the folder does not exist.
QString InResolvedFolder(const QString &path) {
    QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    while (absolute.size() > 1 && absolute.endsWith(QLatin1Char('/')))
        absolute.chop(1);
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    QString folder = slash <= 0 ? QStringLiteral("/") : absolute.left(slash);
    QString name = absolute.mid(slash + 1);
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        folder = absolute;
        name.clear();
    }
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(folder).constData(), resolved))
        return QDir::cleanPath(absolute);
    const QString real = QFile::decodeName(resolved);
    if (name.isEmpty())
        return real;
    return real.endsWith(QLatin1Char('/')) ? real + name : real + QLatin1Char('/') + name;
}

} // namespace

QString ResolvedPath(const QString &path) {
    QString current = InResolvedFolder(path);
    // The system gives up after 40 links too.
    for (int hop = 0; hop < 40; ++hop) {
        const QByteArray native = QFile::encodeName(current);
        struct stat status;
        if (::lstat(native.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(native.constData(), target, sizeof target - 1);
        if (length < 0)
            return current;
        const QString linked = QFile::decodeName(QByteArray(target, length));
        current = InResolvedFolder(QDir::isAbsolutePath(linked)
                                       ? linked
                                       : QFileInfo(current).absolutePath() + QLatin1Char('/') + linked);
    }
    return current;
}

void ProtectedFiles::addFile(const QString &path, const QString &what) {
    // By its name, and where that leads when it is itself a link.
    for (const QString &place : {InResolvedFolder(path), ResolvedPath(path)}) {
        const QFileInfo info(place);
        m_entries.append({info.absolutePath(), info.fileName(), false, what});
    }
}

void ProtectedFiles::addMask(const QString &folder, const QString &mask, const QString &what) {
    m_entries.append({CleanFolderPath(folder), mask, true, what});
}

const ProtectedFiles::Entry *ProtectedFiles::protecting(const QString &resolvedPath) const {
    const QFileInfo place(resolvedPath);
    const QString folder = place.absolutePath();
    const QString name = place.fileName();
    for (const Entry &entry : m_entries) {
        if (entry.folder != folder)
            continue;
        if (entry.isMask ? WildcardMatch(name, entry.name)
                         : entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

QString ProtectedFiles::refusal(const QString &target) const {
    const QString name = QFileInfo(target).fileName();
    if (const Entry *entry = protecting(InResolvedFolder(target)))
        return QStringLiteral("“%1”是%2，不能用作输出的文件名。请另选一个文件名或文件夹。")
            .arg(name, entry->what);
    const QString resolved = ResolvedPath(target);
    if (const Entry *entry = protecting(resolved))
        return QStringLiteral("“%1”是指向 %2 的链接，那是%3，写入链接就会替换它，不能用作输出的文件名。"
                              "请另选一个文件名或文件夹。")
            .arg(name, QDir::toNativeSeparators(resolved), entry->what);
    return {};
}

QString ProtectedFiles::refusal(const QStringList &targets) const {
    for (const QString &target : targets) {
        if (QString reason = refusal(target); !reason.isEmpty())
            return reason;
    }
    return {};
}

namespace {

// The guards in force, which every AtomicFile of the process consults.
struct ActiveGuards {
    std::mutex mutex;
    std::vector<const ProtectedFiles *> files;
};

ActiveGuards &Guards() {
    static ActiveGuards guards;
    return guards;
}

} // namespace

WriteGuard::WriteGuard(ProtectedFiles files) : m_files(std::move(files)) {
    const std::lock_guard lock(Guards().mutex);
    Guards().files.push_back(&m_files);
}

WriteGuard::~WriteGuard() {
    const std::lock_guard lock(Guards().mutex);
    std::vector<const ProtectedFiles *> &files = Guards().files;
    files.erase(std::find(files.begin(), files.end(), &m_files));
}

QString GuardedRefusal(const QString &target) {
    const std::lock_guard lock(Guards().mutex);
    for (const ProtectedFiles *files : Guards().files) {
        if (QString reason = files->refusal(target); !reason.isEmpty())
            return reason;
    }
    return {};
}

QString FilesWrittenText(const QString &done, const QStringList &paths) {
    QStringList names;
    for (const QString &path : paths)
        names.append(QFileInfo(path).fileName());
    // A report of many pages: its first and last page say what the others are called.
    constexpr qsizetype kListedInFull = 12;
    if (names.size() > kListedInFull)
        names = {names.first(), QStringLiteral("…"), names.last(),
                 QStringLiteral("（共 %1 个文件）").arg(names.size())};
    const QString folder = paths.isEmpty() ? QString() : QFileInfo(paths.first()).absolutePath();
    return QStringLiteral("%1，已写入文件夹 %2：\n\n%3")
        .arg(done, QDir::toNativeSeparators(folder), names.join(QLatin1Char('\n')));
}
