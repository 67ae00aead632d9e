#include "common/Files.h"

#include "common/NativeFile.h"
#include "common/StringHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>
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

// A Chinese numeral's digit value, or -1.
int ChineseDigit(QChar c) {
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    if (c == QChar(0x3007)) // 〇
        return 0;
    if (c == QChar(0x4E24)) // 两
        return 2;
    return int(digits.indexOf(c));
}

// The value of a Chinese unit (十, 百, 千), or 0.
int ChineseUnit(QChar c) {
    if (c == QChar(0x5341))
        return 10;
    if (c == QChar(0x767E))
        return 100;
    if (c == QChar(0x5343))
        return 1000;
    return 0;
}

bool IsChineseNumeral(QChar c) {
    return ChineseDigit(c) >= 0 || ChineseUnit(c) > 0;
}

// The number starting at `at` — a run of digits, or of Chinese numerals (十一, 二十三, 一百零五; without
// units digit by digit, as in 二〇二五) — as its decimal digits without leading zeros; `at` moves past
// it. `*leadingZeros` counts the zeros dropped in front.
QString NumberRun(const QString &text, qsizetype &at, qsizetype *leadingZeros) {
    QString digits;
    *leadingZeros = 0;
    const auto append = [&](int value) {
        if (value == 0 && digits.isEmpty())
            ++*leadingZeros;
        else
            digits.append(QLatin1Char(char('0' + value)));
    };
    if (text.at(at).isDigit()) {
        for (; at < text.size() && text.at(at).isDigit(); ++at)
            append(text.at(at).digitValue());
        return digits;
    }
    const qsizetype begin = at;
    bool units = false;
    for (; at < text.size() && IsChineseNumeral(text.at(at)); ++at)
        units = units || ChineseUnit(text.at(at)) > 0;
    if (!units) {
        for (qsizetype i = begin; i < at; ++i)
            append(ChineseDigit(text.at(i)));
        return digits;
    }
    // With units: 十 alone is ten; a digit before a unit multiplies it. Long runs would be no numeral;
    // they are read in pieces that stay far inside 64 bits.
    qint64 value = 0;
    qint64 digit = -1;
    for (qsizetype i = begin; i < at && i < begin + 32; ++i) {
        const int unit = ChineseUnit(text.at(i));
        if (unit == 0) {
            digit = ChineseDigit(text.at(i));
            continue;
        }
        value += (digit < 0 ? 1 : digit) * unit;
        digit = -1;
    }
    value += std::max<qint64>(digit, 0);
    return value == 0 ? QString() : QString::number(value);
}

} // namespace

bool NaturalLess(const QString &a, const QString &b) {
    qsizetype i = 0;
    qsizetype j = 0;
    // The first difference that the natural order ignores (case, leading zeros, how a numeral is written)
    // decides a tie.
    int tie = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitsA = a.at(i).isDigit();
        const bool digitsB = b.at(j).isDigit();
        const bool numeralA = IsChineseNumeral(a.at(i));
        const bool numeralB = IsChineseNumeral(b.at(j));
        if ((digitsA && digitsB) || (numeralA && numeralB)) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            qsizetype zerosA = 0;
            qsizetype zerosB = 0;
            const QString runA = NumberRun(a, i, &zerosA);
            const QString runB = NumberRun(b, j, &zerosB);
            if (runA.size() != runB.size())
                return runA.size() < runB.size();
            if (runA != runB)
                return runA < runB;
            if (tie == 0 && zerosA != zerosB)
                tie = zerosA < zerosB ? -1 : 1;
            if (tie == 0) {
                const int written = QStringView(a)
                                        .sliced(startA, i - startA)
                                        .compare(QStringView(b).sliced(startB, j - startB));
                tie = written < 0 ? -1 : (written > 0 ? 1 : 0);
            }
            continue;
        }
        // Chinese numerals lie wide apart among the other characters; as one of them they all stand
        // where 一 does, so that the order holds from name to name.
        const QChar foldedA = numeralA ? QChar(0x4E00) : a.at(i).toCaseFolded();
        const QChar foldedB = numeralB ? QChar(0x4E00) : b.at(j).toCaseFolded();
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
    const QString real = SystemResolvedFolder(folder);
    if (real.isEmpty())
        return QDir::cleanPath(absolute);
    if (name.isEmpty())
        return real;
    return real.endsWith(QLatin1Char('/')) ? real + name : real + QLatin1Char('/') + name;
}

} // namespace

QString ResolvedPath(const QString &path) {
    QString current = InResolvedFolder(path);
    // The system gives up after 40 links too.
    for (int hop = 0; hop < 40; ++hop) {
        QString linked;
        if (!LinkTarget(current, &linked))
            return current;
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
