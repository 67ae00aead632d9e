#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// File dialogs take their types as "description|pattern|description|pattern", e.g.
// "PDF 文件|*.pdf|JPEG 图片|*.jpg;*.jpeg": one form for every dialog, whatever shows it.

// Qt's "description (pattern);;..." form of a filter.
QString QtFileFilter(const QString &pipeFilter);

// The suffixes each type of the filter offers, without the dot: {{"pdf"}, {"jpg", "jpeg"}}. A type
// that matches any name ("*") offers none.
QList<QStringList> FilterSuffixes(const QString &pipeFilter);

// The name chosen in a save dialog with type `chosen` of the filter (from 0): a name that does not end
// in a suffix the filter offers gets the chosen type's first one, so that "期中" saved as PDF becomes
// "期中.pdf" and "2025.11" does not stay without a type.
QString WithChosenSuffix(const QString &path, const QString &pipeFilter, int chosen);
