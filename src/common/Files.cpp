#include "common/Files.h"

#include "common/StringHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>

#include <algorithm>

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
