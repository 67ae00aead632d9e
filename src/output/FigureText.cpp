/*
 * Formats one stored figure as the report prints it, by the column's format; a null value gives an
 * empty text before any format is looked at.
 */
#include "output/FigureText.h"

#include "output/ReportData.h"

#include <cmath>

QString ReportFigureText(FigureFormat format, const QVariant &value) {
    if (value.isNull())
        return QString();
    switch (format) {
    case FigureFormat::Text:
        break;
    case FigureFormat::Count:
        return QString::number(value.toLongLong());
    case FigureFormat::Points:
        return PlainText(value, true);
    case FigureFormat::Hundredths:
        return QString::number(value.toDouble(), 'f', 2);
    case FigureFormat::TenThousandths:
        return QString::number(value.toDouble(), 'f', 4);
    case FigureFormat::Percent:
        // Percent takes a value already in hundredths, 85.6 giving “85.60%”, while Fraction scales
        // it first, 0.856 giving “86%”.
        return QString::number(value.toDouble(), 'f', 2) + QLatin1Char('%');
    case FigureFormat::Fraction:
        return QString::number(std::lround(value.toDouble() * 100)) + QLatin1Char('%');
    }
    return value.toString();
}
