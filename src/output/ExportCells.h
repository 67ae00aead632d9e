#pragma once

#include "common/TableCell.h"
#include "paper/ClassRows.h"
#include "paper/PaperRows.h"
#include "store/RowColumns.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <vector>

// The stored analyses' rows as a workbook's cells, and cells read beforehand as the writers take them.

// An empty text or a zero.
bool IsEmptyValue(const QVariant &value);

// A row read beforehand, as cells; its texts live in `texts`.
void HeldCells(const QList<QVariant> &row, std::vector<QByteArray> *texts, std::vector<TableCell> *cells);

// The rows of an analysis table as the workbook's cells, by its column list.
template <typename Row, typename Rows>
QList<QList<QVariant>> ColumnCells(const RowColumns<Row> &columns, const Rows &rows) {
    QList<QList<QVariant>> cells;
    for (const Row &row : rows) {
        QList<QVariant> values;
        values.reserve(qsizetype(columns.size()));
        for (const RowColumn<Row> &column : columns) {
            const QVariant value = column.field.value(row);
            values.append(column.blankWhenEmpty && IsEmptyValue(value) ? QVariant() : value);
        }
        cells.append(values);
    }
    return cells;
}
// SJJC's cells after each check's class; `classes` holds the class of each check, in their order.
QList<QList<QVariant>> DataCheckCells(const std::vector<DataCheckRow> &checks, const QStringList &classes);
