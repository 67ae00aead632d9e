/*
 * Parses the pipe-separated filter in FileTypes, from which come both Qt's filter text and the
 * suffix lists. The lists keep the order of the types, so WithChosenSuffix can look up the chosen
 * type by its number.
 */
#include "common/FileFilter.h"

#include <QFileInfo>

namespace {

struct FileType {
    QString description;
    QStringList patterns;
};

QList<FileType> FileTypes(const QString &pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QList<FileType> types;
    // Takes the parts in pairs; a last description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        types.append({parts.at(i), parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)});
    return types;
}

} // namespace

QString QtFileFilter(const QString &pipeFilter) {
    QStringList filters;
    for (const FileType &type : FileTypes(pipeFilter)) {
        // Qt separates the patterns of one type by spaces.
        const QString patterns = type.patterns.join(QLatin1Char(' '));
        // A description that already shows its patterns, as "PDF (*.pdf)" does, is not given them
        // twice.
        if (type.description.contains(QLatin1Char('(') + patterns + QLatin1Char(')')))
            filters.append(type.description);
        else
            filters.append(type.description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

QList<QStringList> FilterSuffixes(const QString &pipeFilter) {
    QList<QStringList> suffixes;
    for (const FileType &type : FileTypes(pipeFilter)) {
        QStringList own;
        for (const QString &pattern : type.patterns) {
            const QString suffix = pattern.mid(2);
            if (pattern.startsWith(QStringLiteral("*.")) && !suffix.isEmpty() &&
                !suffix.contains(QLatin1Char('*')) && !suffix.contains(QLatin1Char('?')))
                own.append(suffix);
        }
        // Added even when empty, or the later types would move out of step with their numbers.
        suffixes.append(own);
    }
    return suffixes;
}

QString WithChosenSuffix(const QString &path, const QString &pipeFilter, int chosen) {
    if (path.isEmpty())
        return path;
    const QList<QStringList> suffixes = FilterSuffixes(pipeFilter);
    const QString suffix = QFileInfo(path).suffix();
    for (const QStringList &own : suffixes) {
        // A suffix of any type counts, not just the chosen one's: "a.jpg" stays as it is with PDF
        // chosen.
        if (own.contains(suffix, Qt::CaseInsensitive) && !suffix.isEmpty())
            return path;
    }
    if (chosen < 0 || chosen >= suffixes.size() || suffixes.at(chosen).isEmpty())
        return path;
    const QString added = suffixes.at(chosen).first();
    // A name ending in a dot gets no second one: "a." becomes "a.pdf".
    return path.endsWith(QLatin1Char('.')) ? path + added : path + QLatin1Char('.') + added;
}
