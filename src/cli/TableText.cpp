/*
 * Turns figures and tables of texts into what the subcommands print. ConsoleFigureText picks a
 * figure's text by its format, and AlignedText or CsvText then lays out the finished rows. The
 * functions keep no state between calls.
 */
#include "cli/TableText.h"

#include "common/CsvText.h"
#include "common/StringHelpers.h"
#include "output/FigureText.h"

#include <algorithm>
#include <vector>

QString AlignedText(const QList<QStringList> &table, const QList<int> &leftColumns) {
    std::vector<int> widths;
    for (const QStringList &row : table)
        for (qsizetype c = 0; c < row.size(); ++c) {
            // The list grows to the longest row seen, so rows may differ in length.
            widths.resize(std::max(widths.size(), size_t(c) + 1), 0);
            widths[size_t(c)] = std::max(widths[size_t(c)], DisplayWidth(row.at(c)));
        }
    QString text;
    for (const QStringList &row : table) {
        QString line;
        for (qsizetype c = 0; c < row.size(); ++c) {
            // The count cannot be negative, because each width is the largest among these same
            // cells. In a column whose widest cell is \"题号\", four columns wide, the cell \"7\"
            // gets three blanks.
            const QString pad(widths[size_t(c)] - DisplayWidth(row.at(c)), QLatin1Char(' '));
            if (c > 0)
                line += QStringLiteral("  ");
            line += leftColumns.contains(int(c)) ? row.at(c) + pad : pad + row.at(c);
        }
        // The blanks come from padding a left-aligned last column or from an empty last cell;
        // blanks that end the last cell's own text go too.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        text += line + QLatin1Char('\n');
    }
    return text;
}

QString CsvText(const QList<QStringList> &table) {
    QString text;
    for (const QStringList &row : table) {
        QStringList fields;
        for (const QString &cell : row)
            fields.append(CsvField(cell));
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return text;
}

QString FixedText(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

QString PlainText(double value) {
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3, and 92.5 stays
    // 92.5.
    return QString::number(value, 'g', 15);
}

QString FixedText(const std::optional<double> &value, int decimals) {
    return value ? FixedText(*value, decimals) : QString();
}

QString ConsoleFigureText(FigureFormat format, const QVariant &value) {
    if (value.isNull())
        return QString();
    // Only these differ from the report's texts.
    switch (format) {
    case FigureFormat::Points:
        return PlainText(value.toDouble());
    case FigureFormat::Percent:
    case FigureFormat::Fraction:
        return FixedText(value.toDouble(), 2);
    default:
        return ReportFigureText(format, value);
    }
}
