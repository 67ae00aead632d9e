#pragma once

#include "store/RowColumns.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The analysis tables' figures as the report prints them.

// Rates with a percent sign, scores as short as they are exact; an empty figure prints empty.
QString ReportFigureText(FigureFormat format, const QVariant &value);

// The headings of the columns the report prints.
template <typename Row> QStringList ReportCaptions(const RowColumns<Row> &columns) {
    QStringList captions;
    for (const RowColumn<Row> &column : columns)
        if (column.reported)
            captions.append(column.reportCaption());
    return captions;
}

// A row's texts in the columns the report prints.
template <typename Row> QStringList ReportTexts(const RowColumns<Row> &columns, const Row &row) {
    QStringList texts;
    for (const RowColumn<Row> &column : columns) {
        if (!column.reported)
            continue;
        const QString text = ReportFigureText(column.format, column.field.value(row));
        texts.append(column.reportForm.isEmpty() ? text : column.reportForm.arg(text));
    }
    return texts;
}
