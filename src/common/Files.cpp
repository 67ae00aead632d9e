#include "common/Files.h"

#include "common/StringHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>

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

QString AppFolder() {
    return EnsureTrailingSeparator(QCoreApplication::applicationDirPath());
}
