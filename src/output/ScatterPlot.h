#pragma once

#include "output/TablePages.h"

#include <QString>

#include <vector>

// A scatter plot drawn into report pages (the items of a paper by difficulty and discrimination): each
// point a dot with its label beside it, horizontal bands of the value axis shaded in grey with their
// names, both axes with ticks and titles. Reads in black and white.

struct PlotAxis {
    QString title;
    double from = 0;
    double to = 1;
    double step = 0.1; // between ticks, which are labelled
};

// Values of the vertical axis from `from` to `to`, shaded `fillGrey` and named at the right edge.
struct PlotBand {
    double from = 0;
    double to = 0;
    int fillGrey = 255;
    QString name;
};

struct PlotPoint {
    double x = 0;
    double y = 0;
    QString label;
};

struct ScatterPlot {
    QString caption;
    PlotAxis xAxis;
    PlotAxis yAxis;
    std::vector<PlotBand> bands;
    std::vector<PlotPoint> points; // those outside the axes' ranges are left out
};

// Appends the plot below what ends at `after` when it fits there on a portrait page, otherwise on a
// portrait page of its own under the title band `pageTitle`.
TableEnd AppendScatterPlot(PreparedReport *document, const QString &pageTitle, const ScatterPlot &plot,
                           std::optional<TableEnd> after = std::nullopt);
