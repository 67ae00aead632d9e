#include "output/PreparedReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
