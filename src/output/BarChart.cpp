#include "output/BarChart.h"

#include "output/CellText.h"

#include <algorithm>
#include <cmath>

namespace {

const ReportStyle kCaptionStyle{QStringLiteral("宋体"), 10.5, true, false};
const ReportStyle kLabelStyle{QStringLiteral("宋体"), 8, false, false};
const ReportStyle kCountStyle{QStringLiteral("宋体"), 7, false, false};

// Grey levels and hatchings that stay apart when printed in black and white: the six most distinct
// first, then the other hatchings on white, light and middle grey, hatching in white on dark grey and
// black, and the other plain greys. Enough for thirty classes and the whole run.
const BarLook kLooks[] = {
    {80, Hatch::None},          {255, Hatch::Diagonal},     {190, Hatch::None},
    {255, Hatch::Cross},        {150, Hatch::BackDiagonal}, {255, Hatch::Horizontal},
    {255, Hatch::Vertical},     {255, Hatch::BackDiagonal}, {200, Hatch::Diagonal},
    {200, Hatch::Cross},        {200, Hatch::Horizontal},   {200, Hatch::Vertical},
    {200, Hatch::BackDiagonal}, {150, Hatch::Diagonal},     {150, Hatch::Cross},
    {150, Hatch::Horizontal},   {150, Hatch::Vertical},     {80, Hatch::Diagonal},
    {80, Hatch::Cross},         {80, Hatch::Horizontal},    {80, Hatch::Vertical},
    {80, Hatch::BackDiagonal},  {40, Hatch::None},          {40, Hatch::Diagonal},
    {40, Hatch::Cross},         {40, Hatch::Horizontal},    {40, Hatch::Vertical},
    {40, Hatch::BackDiagonal},  {255, Hatch::None},         {230, Hatch::None},
    {120, Hatch::None},
};
constexpr int kLookCount = int(std::size(kLooks));
// More bars to a category than this are hard to tell apart, however wide the page.
constexpr int kMostSeriesPerChart = 6;

constexpr int kChartHeight = 440;
constexpr int kChartGap = 16;
constexpr int kSwatchWidth = 18;
constexpr int kSwatchHeight = 10;
constexpr int kTickLabelWidth = 44; // left of the value axis
constexpr int kRightRoom = 8;
// A bar is at least as wide as a two-digit count at its size.
constexpr double kMinBarWidth = 14;
constexpr int kMaxIntervals = 6;

// The step of the value axis: 1, 2 or 5 times a power of ten, so that at most kMaxIntervals reach `max`.
qint64 NiceStep(qint64 max) {
    for (qint64 magnitude = 1;; magnitude *= 10) {
        for (const qint64 m : {1, 2, 5}) {
            const qint64 step = m * magnitude;
            if ((max + step - 1) / step <= kMaxIntervals)
                return step;
        }
    }
}

// A cell one line of the style high.
int LineCellHeight(const ReportStyle &style) {
    return int(std::ceil(TextFitter(StyleFont(style, nullptr), nullptr).lineHeight())) + 2 * kCellInset + 1;
}

struct ChartPainter {
    PreparedReport *document;
    int captionStyle;
    int labelStyle;
    int countStyle;
    int captionHeight = LineCellHeight(kCaptionStyle);
    int labelHeight = LineCellHeight(kLabelStyle);
    int countHeight = LineCellHeight(kCountStyle);

    PreparedPage &page() { return document->pages.back(); }
    void text(const QRect &rect, const QString &text, int style) {
        page().items.push_back({rect, text, style, true});
    }
    int textWidth(const QString &text, const ReportStyle &style) const {
        return int(std::ceil(TextFitter(StyleFont(style, nullptr), nullptr).width(text))) + 2 * kCellInset +
               2;
    }

    // The legend of `series` from `top`, wrapping as the names need, drawn when `drawn`; its lines.
    int legend(const BarChart &chart, const std::vector<int> &series, int top, int width, bool drawn) {
        int x = kTickLabelWidth, y = top, lines = 1;
        for (size_t k = 0; k < series.size(); ++k) {
            const QString &name = chart.series[size_t(series[k])].name;
            const int nameWidth = std::min(textWidth(name, kLabelStyle), width / 2);
            const int itemWidth = kSwatchWidth + 4 + nameWidth + 12;
            if (x + itemWidth > width && x > kTickLabelWidth) {
                x = kTickLabelWidth;
                y += labelHeight;
                ++lines;
            }
            if (drawn) {
                const BarLook look = SeriesLook(series[k]);
                page().shapes.push_back(PreparedShape::makeRectangle(
                    QRectF(x, y + (labelHeight - kSwatchHeight) / 2.0, kSwatchWidth, kSwatchHeight),
                    look.fillGrey, look.hatch));
                text(QRect(x + kSwatchWidth + 4, y, nameWidth, labelHeight), name, labelStyle);
            }
            x += itemWidth;
        }
        return lines;
    }

    // One chart of `series` (indices into chart.series) in the band [top, top + kChartHeight), its value
    // axis from 0 to `scaleTop` in steps of `step`, below room for a legend of `legendLines`: the charts of
    // one scale keep their plots alike.
    void draw(const BarChart &chart, const std::vector<int> &series, const QString &caption, int top,
              int width, qint64 scaleTop, qint64 step, int legendLines) {
        text(QRect(0, top, width, captionHeight), caption, captionStyle);
        legend(chart, series, top + captionHeight + 4, width, true);

        const double plotTop = top + captionHeight + 4 + legendLines * labelHeight + 24;
        const double plotBottom = top + kChartHeight - 2 * labelHeight - 8;
        const double plotLeft = kTickLabelWidth;
        const double plotRight = width - kRightRoom;
        text(QRect(0, int(plotTop) - 2 * labelHeight, textWidth(chart.valueAxis, kLabelStyle), labelHeight),
             chart.valueAxis, labelStyle);

        const double perCount = (plotBottom - plotTop) / double(scaleTop);
        for (qint64 value = 0; value <= scaleTop; value += step) {
            const double at = plotBottom - value * perCount;
            if (value > 0)
                page().shapes.push_back(
                    PreparedShape::makeLine(QLineF(plotLeft, at, plotRight, at), 0.5, true, 150));
            text(QRect(0, int(std::lround(at)) - labelHeight / 2, kTickLabelWidth - 4, labelHeight),
                 QString::number(value), labelStyle);
        }

        const int categories = int(chart.categories.size());
        const double groupWidth = (plotRight - plotLeft) / std::max(1, categories);
        const double barWidth = groupWidth / double(series.size() + 1);
        for (int c = 0; c < categories; ++c) {
            const double groupLeft = plotLeft + c * groupWidth;
            for (size_t k = 0; k < series.size(); ++k) {
                const qint64 count = chart.series[size_t(series[k])].counts.at(size_t(c));
                const double left = groupLeft + barWidth / 2 + double(k) * barWidth;
                const double height = double(count) * perCount;
                if (count > 0) {
                    const BarLook look = SeriesLook(series[k]);
                    page().shapes.push_back(PreparedShape::makeRectangle(
                        QRectF(left, plotBottom - height, barWidth, height), look.fillGrey, look.hatch));
                }
                text(QRect(int(std::lround(left)), int(std::floor(plotBottom - height)) - countHeight - 1,
                           int(std::floor(barWidth)), countHeight),
                     QString::number(count), countStyle);
            }
            text(QRect(int(std::lround(groupLeft)), int(plotBottom) + 3, int(std::floor(groupWidth)),
                       labelHeight),
                 chart.categories.at(c), labelStyle);
        }
        // The axes over the bars' feet.
        page().shapes.push_back(PreparedShape::makeLine(QLineF(plotLeft, plotTop - 8, plotLeft, plotBottom)));
        page().shapes.push_back(PreparedShape::makeLine(QLineF(plotLeft, plotBottom, plotRight, plotBottom)));
        text(QRect(int(plotLeft), int(plotBottom) + 3 + labelHeight, int(plotRight - plotLeft), labelHeight),
             chart.categoryAxis, labelStyle);
    }
};

} // namespace

BarLook SeriesLook(int series) {
    return kLooks[series % kLookCount];
}

TableEnd AppendBarChart(PreparedReport *document, const QString &pageTitle, const BarChart &chart,
                        TableEnd after) {
    const QPageLayout layout = document->pages.at(after.page).layout;
    const QRectF content = ContentPxRect(layout);
    const int width = int(std::floor(content.width()));
    const int height = int(std::floor(content.height()));
    ChartPainter painter{document, DocumentStyle(document, kCaptionStyle),
                         DocumentStyle(document, kLabelStyle), DocumentStyle(document, kCountStyle)};

    const double plotWidth = width - kTickLabelWidth - kRightRoom;
    const int categories = std::max(1, int(chart.categories.size()));
    const int fitting = int(plotWidth / (categories * kMinBarWidth)) - 1;
    const int perChart = std::clamp(fitting, 1, kMostSeriesPerChart);
    const int total = int(chart.series.size());
    // The series in charts of at most perChart; a total drawn apart when they need several.
    std::vector<std::vector<int>> parts;
    const int apart = chart.firstApart && total > perChart ? 1 : 0;
    if (apart)
        parts.push_back({0});
    for (int s = apart; s < total; ++s) {
        if (s == apart || int(parts.back().size()) == perChart)
            parts.emplace_back();
        parts.back().push_back(s);
    }
    if (parts.empty())
        parts.emplace_back();
    const int charts = int(parts.size());
    // One scale for the charts of the series not drawn apart, so that their bars compare.
    const auto scaleOf = [&](int first, int end) {
        qint64 max = 0;
        for (int s = first; s < end; ++s) {
            for (const qint64 count : chart.series[size_t(s)].counts)
                max = std::max(max, count);
        }
        const qint64 step = NiceStep(max);
        return std::make_pair(std::max<qint64>(step, (max + step - 1) / step * step), step);
    };
    const auto apartScale = scaleOf(0, apart);
    const auto commonScale = scaleOf(apart, total);
    int legendLines = 1;
    for (const std::vector<int> &series : parts)
        legendLines = std::max(legendLines, painter.legend(chart, series, 0, width, false));

    int y = after.bottom;
    // Only the document's last page can take more.
    bool onLastPage = after.page + 1 == document->pages.size();
    for (int n = 0; n < charts; ++n) {
        if (!onLastPage || y + kChartGap + kChartHeight > height) {
            y = StartTitledPage(document, layout, pageTitle);
            onLastPage = true;
        } else {
            y += kChartGap;
        }
        const QString caption = charts > 1
                                    ? QStringLiteral("%1（%2/%3）").arg(chart.caption).arg(n + 1).arg(charts)
                                    : chart.caption;
        const auto [scaleTop, step] = n < apart ? apartScale : commonScale;
        painter.draw(chart, parts[size_t(n)], caption, y, width, scaleTop, step, legendLines);
        y += kChartHeight;
    }
    return {document->pages.size() - 1, y};
}
