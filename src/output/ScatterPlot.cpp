/*
 * Measures text, turns axis values into page pixels and appends the plot's shapes and text items
 * to the document's last page. AppendScatterPlot first settles which page that is, starting a new
 * one if need be, and Draw then fills a block of fixed height there. The order of appending
 * matters: bands come first, then grid lines and dots, then the axes, so that later shapes lie
 * over earlier ones. The returned end lets a caller place more content below the plot.
 */
#include "output/ScatterPlot.h"

#include "output/CellText.h"

#include <algorithm>
#include <cmath>

namespace {

const ReportStyle kCaptionStyle{QStringLiteral("宋体"), 10.5, true, false};
const ReportStyle kLabelStyle{QStringLiteral("宋体"), 8, false, false};
const ReportStyle kPointStyle{QStringLiteral("宋体"), 7, false, false};

// The whole block from the caption's top to below the horizontal axis's title; the fit test, the
// layout and the returned end must all use this same height.
constexpr int kPlotHeight = 620;
constexpr int kPlotGap = 16;
constexpr int kTickLabelWidth = 40; // left of the vertical axis
constexpr int kRightRoom = 8;
constexpr double kPointDiameter = 5;

// Rounded up, with the cell inset on both sides and two pixels to spare, so that a box of this
// width holds the text on one line.
int TextWidth(const QString &text, const ReportStyle &style) {
    return int(std::ceil(TextFitter(StyleFont(style, nullptr), nullptr).width(text))) + 2 * kCellInset + 2;
}

int LineHeight(const ReportStyle &style) {
    return int(std::ceil(TextFitter(StyleFont(style, nullptr), nullptr).lineHeight())) + 2 * kCellInset + 1;
}

// Tick values from `from` to `to` by `step`, computed from whole steps so that 0.3 stays 0.3.
std::vector<double> Ticks(const PlotAxis &axis) {
    std::vector<double> ticks;
    // The tolerance keeps end ticks that division puts just off a whole number: -0.3 / 0.1 gives
    // -2.9999999999999996, whose plain ceiling is -2, losing the tick at -0.3. The step must not
    // be zero.
    const long first = std::lround(std::ceil(axis.from / axis.step - 1e-9));
    const long last = std::lround(std::floor(axis.to / axis.step + 1e-9));
    for (long n = first; n <= last; ++n)
        ticks.push_back(double(n) * axis.step);
    return ticks;
}

// The fewest decimals, four at most, that write the step exactly: 0.25 is tried as 0.25, 2.5 and
// 25, giving 2.
int Decimals(double step) {
    int decimals = 0;
    while (decimals < 4 &&
           std::abs(step * std::pow(10, decimals) - std::round(step * std::pow(10, decimals))) > 1e-9)
        ++decimals;
    return decimals;
}

// Draws on the last page, so the document must already have one; `top` and `width` are in that
// page's pixels.
void Draw(PreparedReport *document, const ScatterPlot &plot, int top, int width) {
    PreparedPage &page = document->pages.back();
    const int captionStyle = DocumentStyle(document, kCaptionStyle);
    const int labelStyle = DocumentStyle(document, kLabelStyle);
    const int pointStyle = DocumentStyle(document, kPointStyle);
    const int labelHeight = LineHeight(kLabelStyle);
    const int pointHeight = LineHeight(kPointStyle);
    const auto text = [&](const QRectF &rect, const QString &content, int style) {
        page.items.push_back({rect.toAlignedRect(), content, style, true});
    };

    text(QRectF(0, top, width, LineHeight(kCaptionStyle)), plot.caption, captionStyle);
    // Of the two label heights above the plot, the vertical axis's title takes the upper and the
    // lower stays free. The two below it hold the tick labels and the horizontal axis's title.
    const double plotTop = top + LineHeight(kCaptionStyle) + 2 * labelHeight;
    const double plotBottom = top + kPlotHeight - 2 * labelHeight - 8;
    const double plotLeft = kTickLabelWidth;
    const double plotRight = width - kRightRoom;
    text(QRectF(0, plotTop - 2 * labelHeight, TextWidth(plot.yAxis.title, kLabelStyle), labelHeight),
         plot.yAxis.title, labelStyle);

    // Linear from the axis's range to the plot's width; `from` and `to` must differ, or this
    // divides by zero.
    const auto xAt = [&](double x) {
        return plotLeft + (x - plot.xAxis.from) / (plot.xAxis.to - plot.xAxis.from) * (plotRight - plotLeft);
    };
    // Page pixels grow downwards, so `from` lands on plotBottom and `to` on plotTop.
    const auto yAt = [&](double y) {
        return plotBottom -
               (y - plot.yAxis.from) / (plot.yAxis.to - plot.yAxis.from) * (plotBottom - plotTop);
    };

    for (const PlotBand &band : plot.bands) {
        // A band is cut to the axis's range: 0.4 to 2 on an axis ending at 1 is shaded from 0.4 to
        // 1, and one wholly outside is skipped.
        const double from = std::max(band.from, plot.yAxis.from);
        const double to = std::min(band.to, plot.yAxis.to);
        if (from >= to)
            continue;
        const QRectF area(QPointF(plotLeft, yAt(to)), QPointF(plotRight, yAt(from)));
        page.shapes.push_back(PreparedShape::makeRectangle(area, band.fillGrey, Hatch::None, 0));
        const int nameWidth = TextWidth(band.name, kLabelStyle);
        text(QRectF(plotRight - nameWidth - 2, area.center().y() - labelHeight / 2.0, nameWidth, labelHeight),
             band.name, labelStyle);
    }

    const int xDecimals = Decimals(plot.xAxis.step);
    for (const double x : Ticks(plot.xAxis)) {
        const double at = xAt(x);
        // No grid line at the start of the range, where the vertical axis itself is drawn.
        if (x > plot.xAxis.from)
            page.shapes.push_back(
                PreparedShape::makeLine(QLineF(at, plotTop, at, plotBottom), 0.5, true, 150));
        page.shapes.push_back(PreparedShape::makeLine(QLineF(at, plotBottom, at, plotBottom + 4)));
        const QString label = QString::number(x, 'f', xDecimals);
        const int labelWidth = TextWidth(label, kLabelStyle);
        text(QRectF(at - labelWidth / 2.0, plotBottom + 5, labelWidth, labelHeight), label, labelStyle);
    }
    const int yDecimals = Decimals(plot.yAxis.step);
    for (const double y : Ticks(plot.yAxis)) {
        const double at = yAt(y);
        // Zero is drawn solid: a negative discrimination lies below it.
        if (y > plot.yAxis.from)
            page.shapes.push_back(
                std::abs(y) < 1e-9
                    ? PreparedShape::makeLine(QLineF(plotLeft, at, plotRight, at), 0.8)
                    : PreparedShape::makeLine(QLineF(plotLeft, at, plotRight, at), 0.5, true, 150));
        page.shapes.push_back(PreparedShape::makeLine(QLineF(plotLeft - 4, at, plotLeft, at)));
        // The box ends 6 pixels left of the axis, clear of the 4-pixel tick mark.
        text(QRectF(0, at - labelHeight / 2.0, kTickLabelWidth - 6, labelHeight),
             QString::number(y, 'f', yDecimals), labelStyle);
    }

    // Dots first, then each label beside its dot where it covers no dot and no label placed before it:
    // items of like figures cluster, and their numbers must still be read apart.
    std::vector<QPointF> centres;
    // Runs parallel to `centres`, so index i names the same point in both once outliers are
    // dropped.
    std::vector<const PlotPoint *> shown;
    for (const PlotPoint &point : plot.points) {
        if (point.x < plot.xAxis.from || point.x > plot.xAxis.to || point.y < plot.yAxis.from ||
            point.y > plot.yAxis.to)
            continue;
        centres.emplace_back(xAt(point.x), yAt(point.y));
        shown.push_back(&point);
        page.shapes.push_back(PreparedShape::makePoint(centres.back(), kPointDiameter, 0));
    }
    // Holds every dot before any label is placed, so a label also avoids the dots of points that
    // come later.
    std::vector<QRectF> taken;
    for (const QPointF &centre : centres)
        taken.emplace_back(centre.x() - kPointDiameter / 2, centre.y() - kPointDiameter / 2, kPointDiameter,
                           kPointDiameter);
    for (size_t i = 0; i < shown.size(); ++i) {
        const QPointF centre = centres[i];
        // The bare text size without insets, so that labels can sit close together.
        const double w = TextWidth(shown[i]->label, kPointStyle) - 2 * kCellInset,
                     h = pointHeight - 2 * kCellInset;
        const double r = kPointDiameter / 2;
        // In order of preference: right, then left, each above before below; then centred above
        // and below; then level with the dot at right and left. For a dot at (100, 200) and a 20
        // by 10 label, the first spans x 102.5 to 122.5 and y 190 to 200.
        const QPointF corners[] = {
            {centre.x() + r, centre.y() - h},         {centre.x() + r, centre.y()},
            {centre.x() - r - w, centre.y() - h},     {centre.x() - r - w, centre.y()},
            {centre.x() - w / 2, centre.y() - r - h}, {centre.x() - w / 2, centre.y() + r},
            {centre.x() + r, centre.y() - h / 2},     {centre.x() - r - w, centre.y() - h / 2}};
        // Kept when all eight places are taken: the label is then drawn overlapping rather than
        // dropped.
        QRectF place(corners[0], QSizeF(w, h));
        for (const QPointF &corner : corners) {
            const QRectF candidate(corner, QSizeF(w, h));
            // Rectangles that merely share an edge do not intersect, so a label may touch its own
            // dot.
            if (std::none_of(taken.begin(), taken.end(),
                             [&](const QRectF &other) { return other.intersects(candidate); })) {
                place = candidate;
                break;
            }
        }
        taken.push_back(place);
        // The insets removed for the placement test are added back around the text.
        text(place.adjusted(-kCellInset, -kCellInset, kCellInset, kCellInset), shown[i]->label, pointStyle);
    }

    // The axes over the bands' edges.
    page.shapes.push_back(PreparedShape::makeLine(QLineF(plotLeft, plotTop - 8, plotLeft, plotBottom)));
    page.shapes.push_back(PreparedShape::makeLine(QLineF(plotLeft, plotBottom, plotRight, plotBottom)));
    const int titleWidth = TextWidth(plot.xAxis.title, kLabelStyle);
    text(QRectF((plotLeft + plotRight - titleWidth) / 2, plotBottom + 5 + labelHeight, titleWidth,
                labelHeight),
         plot.xAxis.title, labelStyle);
}

} // namespace

TableEnd AppendScatterPlot(PreparedReport *document, const QString &pageTitle, const ScatterPlot &plot,
                           std::optional<TableEnd> after) {
    // The width comes from this portrait layout, which is why a page of another orientation is not
    // shared.
    const QPageLayout layout = ReportPageLayout(QPageLayout::Portrait);
    // Below a table on a portrait page when there is room: the plot's caption names it.
    const bool below = FitsBelow(*document, after, kPlotHeight) &&
                       document->pages.back().layout.orientation() == QPageLayout::Portrait;
    const int top = below ? after->bottom + kPlotGap : StartTitledPage(document, layout, pageTitle);
    Draw(document, plot, top, int(std::floor(ContentPxRect(layout).width())));
    // The end is the fixed block height, whatever was drawn, on the page Draw has just filled.
    return {document->pages.size() - 1, top + kPlotHeight};
}
