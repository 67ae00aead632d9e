#pragma once

#include <QString>
#include <QStringList>

// The items of a list as a sentence names them: "a、b 或 c", ".xls, .xlsx or .csv".
inline QString ListText(const QStringList &items, const QString &separator, const QString &last) {
    if (items.size() < 2)
        return items.join(QString());
    return items.first(items.size() - 1).join(separator) + last + items.last();
}
