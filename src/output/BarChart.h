#pragma once

#include "output/TablePages.h"

#include <QString>
#include <QStringList>

#include <vector>

// A bar chart of counts drawn into report pages (the score bands of each class): per category a group
// of bars, one per series, each series told apart by a grey level or hatching so that it reads in black
// and white, with a legend, both axes' titles and each bar's count.

struct BarSeries {
    QString name;
    std::vector<qint64> counts; // one per category
};

struct BarChart {
    QString caption;
    QString categoryAxis;
    QString valueAxis;
    QStringList categories; // left to right
    std::vector<BarSeries> series;
    // The first series is a total of the others (全体): when the series take several charts, it gets a chart
    // and a scale of its own, beside which the others' bars would be too short to compare.
    bool firstApart = false;
};

// How the bars of the n-th series of a chart are filled: no two of a chart's first 31 series alike.
struct BarLook {
    int fillGrey = 255;
    Hatch hatch = Hatch::None;
};
BarLook SeriesLook(int series);

// Appends the chart below what ends at `after` when it fits there, otherwise on a new page with the
// title band `pageTitle` (in the orientation of `after`'s page). Bars narrower than a count can be read
// at are avoided by drawing the series as several charts, each with its legend and all on one scale.
TableEnd AppendBarChart(PreparedReport *document, const QString &pageTitle, const BarChart &chart,
                        TableEnd after);
