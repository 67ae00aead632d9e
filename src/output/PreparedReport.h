#pragma once

#include "output/ReportStyle.h"

#include <QPageLayout>
#include <QRect>
#include <QString>

#include <vector>

// A built document: its pages with their paper and the texts placed on them. Positions in px
// (1/96 inch) from the top-left corner of the page's margins.

struct PreparedItem {
    QRect rect;
    QString text;
    int style = 0; // index into PreparedReport::styles
};

struct PreparedPage {
    QPageLayout layout;
    std::vector<PreparedItem> items;
};

struct PreparedReport {
    std::vector<ReportStyle> styles;
    std::vector<PreparedPage> pages;
};

// Page sizes and margins in px.
inline constexpr double kPxPerMm = 96.0 / 25.4;
QRectF PagePxRect(const QPageLayout &layout);    // the whole paper
QRectF ContentPxRect(const QPageLayout &layout); // inside the margins, in paper coordinates
