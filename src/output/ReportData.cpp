#include "output/ReportData.h"

#include "common/StringHelpers.h"

#include <QLocale>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

int DataSnapshot::ColumnIndex(const QString &name) const {
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (SameNameIgnoringAsciiCase(columns.at(i), name))
            return int(i);
    }
    return -1;
}

DataSnapshot ReadSnapshot(QSqlQuery &query) {
    DataSnapshot snapshot;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        snapshot.columns.append(record.fieldName(i));
        const int type = record.field(i).metaType().id();
        snapshot.numeric.append(type == QMetaType::Int || type == QMetaType::LongLong ||
                                type == QMetaType::Double || type == QMetaType::UInt ||
                                type == QMetaType::ULongLong);
    }
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row.append(query.value(i));
        snapshot.rows.append(std::move(row));
    }
    return snapshot;
}

QString PlainText(const QVariant &value, bool numericColumn) {
    if (value.isNull())
        return numericColumn ? QStringLiteral("0") : QString();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    return value.toString();
}
