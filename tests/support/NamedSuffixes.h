#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The file suffixes a text names as ".xls" or "*.xls", in its order, each once: what a usage line, a
// refusal or a help text offers.
inline QStringList NamedSuffixes(const QString &text) {
    QStringList suffixes;
    for (const QRegularExpressionMatch &match :
         QRegularExpression(QStringLiteral("\\.([a-z]+)\\b")).globalMatch(text))
        suffixes.append(match.captured(1));
    suffixes.removeDuplicates();
    return suffixes;
}
