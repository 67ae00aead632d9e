#pragma once

#include "common/TableCell.h"
#include "paper/ClassRows.h"
#include "paper/PaperRows.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <vector>

// The stored analyses' rows as a workbook's cells, and cells read beforehand as the writers take them.

// A row read beforehand, as cells; its texts live in `texts`.
void HeldCells(const QList<QVariant> &row, std::vector<QByteArray> *texts, std::vector<TableCell> *cells);

QList<QList<QVariant>> ClassStatsCells(const std::vector<ClassStatsRow> &stats);
QList<QList<QVariant>> ScoreBandCells(const std::vector<ScoreBandRow> &bands);
// `classes` holds the class of each check, in their order.
QList<QList<QVariant>> DataCheckCells(const std::vector<DataCheckRow> &checks, const QStringList &classes);
// The paper quality analysis's tables as stored, one list of cells per table.
QList<QList<QVariant>> PaperFigureCells(const PaperFigures &p);
QList<QList<QVariant>> ItemFigureCells(const std::vector<ItemFigures> &items);
QList<QList<QVariant>> OptionCountCells(const std::vector<OptionCount> &options);
QList<QList<QVariant>> ClassItemCells(const std::vector<ClassItemRate> &rates);
