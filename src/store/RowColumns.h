#pragma once

#include "store/Tables.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

// The analyses' tables are each defined once, as a list of columns over the row the analysis fills: how
// the column is stored, which of the row's values it holds, and how the outputs show it. The store makes,
// writes and reads the table from its list; the report, the command line and the workbook go through the
// same list, so that a column added there reaches all of them.

// How a figure is shown. Each output has its own text for each kind: the report puts a percent sign after
// a rate, the command line does not.
enum class FigureFormat {
    Text,           // as it stands
    Count,          // a whole number
    Points,         // a score, as short as it is exact
    Hundredths,     // two decimals
    TenThousandths, // four decimals
    Percent,        // a rate in percent, two decimals
    Fraction,       // a share such as 0.27: whole percent in the report, two decimals on the command line
};

// A row's value as stored (null for NULL), and the row's value set from a stored one (null as empty or 0).
template <typename Row> struct RowField {
    std::function<QVariant(const Row &)> value;
    std::function<void(Row &, const QVariant &)> take;
};

template <typename Row> struct RowColumn {
    ColumnDef stored;
    RowField<Row> field;
    FigureFormat format = FigureFormat::Text;
    // The report's heading, when it is not the stored name.
    QString caption = {};
    // The command line's heading, when it is not the report's.
    QString consoleCaption = {};
    // The report's text around the figure ("%1" when empty).
    QString reportForm = {};
    // The workbook leaves the cell empty for an empty text or a zero.
    bool blankWhenEmpty = false;
    // The report has no room for it.
    bool reported = true;

    QString reportCaption() const { return caption.isEmpty() ? stored.name : caption; }
    QString consoleHeading() const { return consoleCaption.isEmpty() ? reportCaption() : consoleCaption; }
};

template <typename Row> using RowColumns = std::vector<RowColumn<Row>>;

inline QVariant StoredValue(const QString &value) {
    return value;
}
inline QVariant StoredValue(qint64 value) {
    return value;
}
inline QVariant StoredValue(int value) {
    return value;
}
inline QVariant StoredValue(double value) {
    return value;
}
inline QVariant StoredValue(const std::optional<double> &value) {
    return value ? QVariant(*value) : QVariant();
}
inline void TakeStored(QString *target, const QVariant &value) {
    *target = value.toString();
}
inline void TakeStored(qint64 *target, const QVariant &value) {
    *target = value.toLongLong();
}
inline void TakeStored(int *target, const QVariant &value) {
    *target = value.toInt();
}
inline void TakeStored(double *target, const QVariant &value) {
    *target = value.toDouble();
}
inline void TakeStored(std::optional<double> *target, const QVariant &value) {
    *target = value.isNull() ? std::nullopt : std::optional<double>(value.toDouble());
}

// The row's member as it stands.
template <typename Row, typename T> RowField<Row> Field(T Row::*member) {
    return {[member](const Row &row) { return StoredValue(row.*member); },
            [member](Row &row, const QVariant &value) { TakeStored(&(row.*member), value); }};
}

// A text member stored as NULL when empty.
template <typename Row> RowField<Row> TextOrNullField(QString Row::*member) {
    return {[member](const Row &row) { return (row.*member).isEmpty() ? QVariant() : QVariant(row.*member); },
            [member](Row &row, const QVariant &value) { row.*member = value.toString(); }};
}

template <typename Row> TableLayout LayoutOf(const QString &table, const RowColumns<Row> &columns) {
    TableLayout layout{table, {}};
    for (const RowColumn<Row> &column : columns)
        layout.columns.append(column.stored);
    return layout;
}
