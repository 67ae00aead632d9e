#pragma once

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
