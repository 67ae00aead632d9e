#pragma once

#include "store/RowColumns.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Tables printed by the subcommands: a header row and rows of texts, aligned for a terminal or as CSV.

// Columns two spaces apart, padded by display width (a Chinese character is two columns wide): the
// columns in `leftColumns` left-aligned, the figures right-aligned; no blanks end a line.
QString AlignedText(const QList<QStringList> &table, const QList<int> &leftColumns = {0});

// One line per row, ended by CRLF; a field with a comma, a quote or a line break is quoted.
QString CsvText(const QList<QStringList> &table);

// A figure with `decimals` decimals ("53.98"), or as short as it is exact ("110", "92.5").
QString FixedText(double value, int decimals = 2);
QString PlainText(double value);
// An empty figure prints as an empty cell.
QString FixedText(const std::optional<double> &value, int decimals);

// An analysis table's figure as the subcommands print it: rates without a percent sign, scores in
// fifteen digits; an empty figure prints as an empty cell.
QString ConsoleFigureText(FigureFormat format, const QVariant &value);

// An analysis table by its column list: the headings, then a row of texts per row.
template <typename Row, typename Rows>
QList<QStringList> ConsoleTable(const RowColumns<Row> &columns, const Rows &rows) {
    QList<QStringList> table = {{}};
    for (const RowColumn<Row> &column : columns)
        table.front().append(column.consoleHeading());
    for (const Row &row : rows) {
        QStringList texts;
        for (const RowColumn<Row> &column : columns)
            texts.append(ConsoleFigureText(column.format, column.field.value(row)));
        table.append(texts);
    }
    return table;
}
