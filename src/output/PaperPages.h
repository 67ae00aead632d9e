#pragma once

#include "paper/PaperRows.h"
#include "output/PreparedReport.h"
#include "output/ScatterPlot.h"

#include <QString>

#include <vector>

// The paper quality analysis's pages, each under the title band `title`: the paper's figures, the item
// table with the rows that have a warning shaded, the options of the single-choice items with the key's
// letter marked, the difficulty–discrimination plot and the class × item rates as a heat map.

// Grey levels: a row with a warning, and a heat map cell for a rate from 0 to 100 (darker is lower, light
// enough throughout for black text).
inline constexpr int kWarningRowGrey = 215;
int RateGrey(double rate);

// The plot of the items that have both figures: P across from 0 to 1, D up over the data's range and at
// least 0 to 0.5, Ebel's bands shaded below 0.2 (差), to 0.3 (中), to 0.4 (良) and above (优).
ScatterPlot DifficultyDiscriminationPlot(const std::vector<ItemFigures> &items);

void AppendPaperPages(PreparedReport *document, const QString &title, const PaperAnalysisTables &tables);
