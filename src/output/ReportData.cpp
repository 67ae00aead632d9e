/*
 * Holds the result of a query for the report and turns its values into text. A snapshot has its
 * rows either in memory, as ReadSnapshot fills it, or behind `stored`; rowCount and readRows hide
 * which.
 */
#include "output/ReportData.h"

#include "common/StringHelpers.h"
#include "store/ResultReads.h"
#include "store/ScoreReportRows.h"

#include <algorithm>
#include <cmath>

int DataSnapshot::columnIndex(const QString &name) const {
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (SameNameIgnoringAsciiCase(columns.at(i), name))
            return int(i);
    }
    return -1;
}

qint64 DataSnapshot::rowCount() const {
    return stored ? stored->size() : qint64(rows.size());
}

bool DataSnapshot::readRows(qint64 first, qint64 count, QList<QVariantList> *out, QString *error) const {
    // Only stored rows can fail. Held rows are cut to what exists, so a range past the end gives
    // fewer rows and no error.
    if (stored)
        return stored->read(first, count, out, error);
    *out = rows.mid(first, count);
    return true;
}

DataSnapshot ReadSnapshot(RowCursor &rows, const QStringList *onlyColumns) {
    DataSnapshot snapshot;
    const QStringList names = rows.columnNames();
    // Source positions of the kept columns, in the query's order and not that of `onlyColumns`.
    // Names, number flags and row values all follow it, so one index fits all three.
    QList<int> kept;
    for (int i = 0; i < int(names.size()); ++i) {
        const QString &name = names.at(i);
        if (onlyColumns && !HasNameIgnoringAsciiCase(*onlyColumns, name))
            continue;
        kept.append(i);
        snapshot.columns.append(name);
        snapshot.numeric.append(IsNumberColumn(rows.columnType(i)));
    }
    while (rows.next()) {
        QVariantList row;
        row.reserve(kept.size());
        for (const int i : kept)
            row.append(rows.value(i));
        snapshot.rows.append(std::move(row));
    }
    return snapshot;
}

QString PlainText(const QVariant &value, bool numericColumn) {
    if (value.isNull())
        return numericColumn ? QStringLiteral("0") : QString();
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
        return value.toString();
    // Fifteen significant digits, as the scores and rates were meant: a rate rounded to 30.83 and
    // stored as 30.830000000000002 prints 30.83.
    const double number = value.toDouble();
    // Zero has no logarithm, and infinities and NaN have no digits to count.
    if (number == 0 || !std::isfinite(number))
        return number == 0 ? QStringLiteral("0") : QString::number(number);
    // 30.83 has 2 integer digits and so gets 13 decimals, whose zeros are then cut. From 15
    // integer digits on there are no decimals.
    const int integerDigits = int(std::floor(std::log10(std::abs(number)))) + 1;
    QString text = QString::number(number, 'f', std::clamp(15 - integerDigits, 0, 30));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative number can round to zero and keep its sign.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}
