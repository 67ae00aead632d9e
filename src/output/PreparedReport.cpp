/*
 * Hands out a document's pages ready to draw, fits them to the paper in use and makes the shapes
 * and hatching placed on them. PageAt copies a stored page or has the document's deferred builder
 * lay it out, then filters the texts. PlacePage applies the page setup to a page's layout and
 * leaves the scale to FitScale, which can also be called alone with a printer's actual layout.
 * HatchLines works in the same px coordinates as the shapes.
 */
#include "output/PreparedReport.h"

#include "common/ControlCharacters.h"

#include <algorithm>
#include <cmath>

// `index` counts all pages, while `stored.deferred` counts the deferred ones alone: the builder
// gets the second, finishDeferred the first. The document keeps its placeholder, so a page asked
// for twice is built twice.
bool PageAt(const PreparedReport &document, int index, PreparedPage *page, QString *error) {
    const PreparedPage &stored = document.pages.at(size_t(index));
    if (stored.deferred < 0 || !document.deferred) {
        *page = stored;
    } else {
        if (!document.deferred->build(stored.deferred, page, error))
            return false;
        // The page now holds everything, which -1 says to whoever receives it.
        page->deferred = -1;
        if (document.finishDeferred)
            document.finishDeferred(index, page);
    }
    // Every page goes out through here (preview, print, each file format), whoever wrote its texts.
    for (PreparedItem &item : page->items)
        item.text = WithoutStrayControls(item.text);
    return true;
}

namespace {

// Hatching lines stand about a millimetre apart: dense enough to read as a tone, open enough to tell
// from a grey fill.
constexpr double kHatchSpacing = 4;

// Lines start one spacing inside the edge and stop half a px short of the far one, so none falls
// on the outline. A height of 10 gets lines at 4 and 8, a height of 8 just the one at 4.
void AddStraight(const QRectF &rect, bool horizontal, std::vector<QLineF> *lines) {
    const double from = horizontal ? rect.top() : rect.left();
    const double to = horizontal ? rect.bottom() : rect.right();
    for (double at = from + kHatchSpacing; at < to - 0.5; at += kHatchSpacing) {
        lines->push_back(horizontal ? QLineF(rect.left(), at, rect.right(), at)
                                    : QLineF(at, rect.top(), at, rect.bottom()));
    }
}

// Lines x + y = c ("/" on the page, where y runs down) or x - y = c ("\"), clipped to the rectangle.
void AddSlanted(const QRectF &rect, bool rising, std::vector<QLineF> *lines) {
    // Neighbouring lines x + y = c lie the step in c divided by √2 apart, so a step of about 5.66
    // puts them 4 px apart, as dense as the straight ones.
    const double step = kHatchSpacing * std::sqrt(2.0);
    const double l = rect.left(), r = rect.right(), t = rect.top(), b = rect.bottom();
    // The values of c at the two corners where the slanted lines enter and leave the rectangle.
    const double first = rising ? l + t : l - b;
    const double last = rising ? r + b : r - t;
    for (double c = first + step; c < last - 0.5; c += step) {
        // Solving the line for y = t and y = b gives the x range inside the rectangle. In a 10 by
        // 10 square at the origin, rising c = 5.66 runs from (0, 5.66) to (5.66, 0).
        const double x1 = rising ? std::max(l, c - b) : std::max(l, c + t);
        const double x2 = rising ? std::min(r, c - t) : std::min(r, c + b);
        if (x2 <= x1)
            continue;
        const auto y = [&](double x) { return rising ? c - x : x - c; };
        lines->push_back(QLineF(x1, y(x1), x2, y(x2)));
    }
}

} // namespace

PagePlacement PlacePage(const PageSetup &setup, const QPageLayout &laidOutFor) {
    PagePlacement placement{laidOutFor, 1};
    if (setup.paper)
        placement.layout.setPageSize(*setup.paper);
    // Tried on a copy, so that refused margins leave the page's own untouched. The units come
    // first because setMargins reads its numbers in them. Opposite margins can each be accepted
    // and still meet: 110 and 110 mm on a height of 210 leave an empty paint rectangle.
    if (setup.margins) {
        QPageLayout withMargins = placement.layout;
        withMargins.setUnits(QPageLayout::Millimeter);
        withMargins.setMinimumMargins(QMarginsF());
        // Margins this paper cannot hold (a landscape page is lower than an upright one) leave it its own.
        if (withMargins.setMargins(*setup.margins) && !withMargins.paintRect().isEmpty())
            placement.layout = withMargins;
    }
    placement.scale = FitScale(laidOutFor, placement.layout);
    return placement;
}

// The smallest of 1 and the ratios for width, height and height with footer. For 600 by 900 px
// with a 24 px footer, on 660 by 800 with 820 down to the paper's edge, these are 1.1, 0.889 and
// 0.887, so the footer decides.
double FitScale(const QPageLayout &laidOutFor, const QPageLayout &printedOn) {
    const QRectF laidOut = ContentPxRect(laidOutFor);
    const QRectF room = ContentPxRect(printedOn);
    // The footer's room below the margins, as much of it as the page had.
    const double footer = std::min<double>(kFooterBand, PagePxRect(laidOutFor).bottom() - laidOut.bottom());
    const double roomToFooter = PagePxRect(printedOn).bottom() - room.top();
    double scale = 1;
    if (laidOut.width() > 0)
        scale = std::min(scale, room.width() / laidOut.width());
    if (laidOut.height() > 0)
        scale =
            std::min({scale, room.height() / laidOut.height(), roomToFooter / (laidOut.height() + footer)});
    // Stays above zero even when the margins leave no room.
    return std::max(scale, 0.01);
}

// Items refer to styles by index, so a new style goes at the end and the indexes already given out
// stay valid.
int DocumentStyle(PreparedReport *document, const ReportStyle &style) {
    const auto found = std::find(document->styles.begin(), document->styles.end(), style);
    if (found != document->styles.end())
        return int(found - document->styles.begin());
    document->styles.push_back(style);
    return int(document->styles.size()) - 1;
}

PreparedShape PreparedShape::makeRectangle(const QRectF &rect, int fillGrey, Hatch hatch, double penWidth) {
    PreparedShape shape;
    shape.kind = Kind::Rectangle;
    shape.rect = rect;
    shape.fillGrey = fillGrey;
    shape.hatch = hatch;
    shape.penWidth = penWidth;
    return shape;
}

PreparedShape PreparedShape::makeLine(const QLineF &line, double penWidth, bool dashed, int penGrey) {
    PreparedShape shape;
    shape.kind = Kind::Line;
    shape.line = line;
    shape.penWidth = penWidth;
    shape.dashed = dashed;
    shape.penGrey = penGrey;
    return shape;
}

PreparedShape PreparedShape::makePoint(const QPointF &centre, double diameter, int fillGrey) {
    PreparedShape shape;
    shape.kind = Kind::Ellipse;
    shape.rect = QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    shape.fillGrey = fillGrey;
    shape.penWidth = 0.8;
    return shape;
}

std::vector<QLineF> HatchLines(const QRectF &rect, Hatch hatch) {
    std::vector<QLineF> lines;
    switch (hatch) {
    case Hatch::None:
        break;
    case Hatch::Diagonal:
        AddSlanted(rect, true, &lines);
        break;
    case Hatch::BackDiagonal:
        AddSlanted(rect, false, &lines);
        break;
    case Hatch::Cross:
        AddStraight(rect, true, &lines);
        AddStraight(rect, false, &lines);
        break;
    case Hatch::Horizontal:
        AddStraight(rect, true, &lines);
        break;
    case Hatch::Vertical:
        AddStraight(rect, false, &lines);
        break;
    }
    return lines;
}
