#include "output/PreparedReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace {

// The directions a hatching's lines take, in degrees from the x axis with y running down the page.
struct HatchCase {
    Hatch hatch;
    std::set<int> angles;
};

const HatchCase kHatches[] = {
    {Hatch::None, {}},       {Hatch::Diagonal, {-45}}, {Hatch::BackDiagonal, {45}},
    {Hatch::Cross, {0, 90}}, {Hatch::Horizontal, {0}}, {Hatch::Vertical, {90}},
};

// A line's direction in (-90, 90] degrees, whichever end it starts from.
int Direction(const QLineF &line) {
    int angle = int(std::lround(std::atan2(line.dy(), line.dx()) * 180 / M_PI));
    if (angle <= -90)
        angle += 180;
    if (angle > 90)
        angle -= 180;
    return angle;
}

} // namespace

// Each hatching covers the whole rectangle with lines of its directions, evenly apart, and none of them
// reaches outside it.
TEST(Hatching, LinesRunTheirWayInsideTheRectangle) {
    const QRectF rect(10.5, 20.25, 30, 47);
    constexpr double kTolerance = 1e-9;
    for (const HatchCase &c : kHatches) {
        SCOPED_TRACE(int(c.hatch));
        const std::vector<QLineF> lines = HatchLines(rect, c.hatch);
        std::set<int> angles;
        for (const QLineF &line : lines) {
            for (const QPointF &end : {line.p1(), line.p2()}) {
                EXPECT_GE(end.x(), rect.left() - kTolerance);
                EXPECT_LE(end.x(), rect.right() + kTolerance);
                EXPECT_GE(end.y(), rect.top() - kTolerance);
                EXPECT_LE(end.y(), rect.bottom() + kTolerance);
            }
            angles.insert(Direction(line));
        }
        EXPECT_EQ(angles, c.angles);
        // Lines about 4 px apart across the rectangle: its extent over the spacing, give or take one.
        for (const int angle : c.angles) {
            const double across = angle == 0    ? rect.height()
                                  : angle == 90 ? rect.width()
                                                : (rect.width() + rect.height()) / std::sqrt(2.0);
            const auto count = std::count_if(lines.begin(), lines.end(),
                                             [&](const QLineF &line) { return Direction(line) == angle; });
            EXPECT_NEAR(double(count), across / 4, 1.0) << angle;
        }
    }
}

// The page setup's paper and margins replace a page's own; the page keeps its size where it fits inside the
// new margins (its footer inside the paper) and is drawn smaller by the one scale that makes it fit
// otherwise. A4 upright with 10 mm at the sides and 15 mm above and below leaves 190 × 267 mm.
TEST(PreparedReport, ThePageSetupPlacesAPageInsideItsMarginsAtTheLargestScaleThatFits) {
    const QPageLayout own(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 15, 10, 15),
                          QPageLayout::Millimeter);
    const double footerMm = kFooterBand / kPxPerMm;
    const struct {
        const char *what;
        std::optional<QPageSize> paper;
        std::optional<QMarginsF> margins;
        QMarginsF placedMargins;
        double scale;
    } cases[] = {
        {"nothing chosen", {}, {}, QMarginsF(10, 15, 10, 15), 1},
        {"narrower margins", {}, QMarginsF(5, 10, 5, 10), QMarginsF(5, 10, 5, 10), 1},
        {"40 mm at the left", {}, QMarginsF(40, 15, 10, 15), QMarginsF(40, 15, 10, 15), 160.0 / 190},
        {"40 mm at the top", {}, QMarginsF(10, 40, 10, 15), QMarginsF(10, 40, 10, 15), 242.0 / 267},
        {"no room for the footer",
         {},
         QMarginsF(10, 30, 10, 0),
         QMarginsF(10, 30, 10, 0),
         267.0 / (267 + footerMm)},
        {"A3 paper", QPageSize(QPageSize::A3), {}, QMarginsF(10, 15, 10, 15), 1},
        {"A5 paper", QPageSize(QPageSize::A5), {}, QMarginsF(10, 15, 10, 15), 128.0 / 190},
        {"margins A4 cannot hold", {}, QMarginsF(10, 150, 10, 150), QMarginsF(10, 15, 10, 15), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const PagePlacement placed = PlacePage({c.paper, c.margins}, own);
        EXPECT_TRUE(placed.layout.pageSize().isEquivalentTo(c.paper.value_or(own.pageSize())));
        EXPECT_EQ(placed.layout.orientation(), QPageLayout::Portrait);
        const QMarginsF margins = placed.layout.margins(QPageLayout::Millimeter);
        EXPECT_NEAR(margins.left(), c.placedMargins.left(), 1e-9);
        EXPECT_NEAR(margins.top(), c.placedMargins.top(), 1e-9);
        EXPECT_NEAR(margins.right(), c.placedMargins.right(), 1e-9);
        EXPECT_NEAR(margins.bottom(), c.placedMargins.bottom(), 1e-9);
        EXPECT_NEAR(placed.scale, c.scale, 1e-3);
        EXPECT_NEAR(FitScale(own, placed.layout), placed.scale, 1e-12);
    }
}
