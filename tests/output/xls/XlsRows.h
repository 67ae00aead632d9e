#pragma once

#include "common/TableCell.h"
#include "output/ExportCells.h"
#include "output/xls/XlsTableWriter.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <vector>

// Appends `values` as the database would hand them out: integers, reals, texts (UTF-8) and nulls.
inline void AppendValues(XlsTableWriter &writer, const QList<QVariant> &values) {
    std::vector<QByteArray> texts;
    std::vector<TableCell> cells;
    HeldCells(values, &texts, &cells);
    writer.appendCells(cells.data(), int(cells.size()));
}
