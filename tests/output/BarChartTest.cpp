#include "output/BarChart.h"

#include "output/ReportWriters.h"

#include "ProgramFolder.h"
#include "ReportFixtures.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <algorithm>
#include <set>

namespace {

BarChart ThreeClasses() {
    return {
        QStringLiteral("各分数段人数"),
        QStringLiteral("分数段"),
        QStringLiteral("人数"),
        {QStringLiteral("0-10"), QStringLiteral("10-20"), QStringLiteral("20-30"), QStringLiteral("30-40")},
        {{QStringLiteral("全体"), {3, 0, 17, 40}},
         {QStringLiteral("1班"), {1, 0, 9, 25}},
         {QStringLiteral("2班"), {2, 0, 8, 15}}}};
}

// A chart below a short table, as the score band page has it.
PreparedReport ChartBelowTable(const BarChart &chart) {
    PreparedReport document;
    TitledTable table{QStringLiteral("分数段统计"), {QStringLiteral("班级"), QStringLiteral("人数")}, {}, {}};
    table.rows.append({QStringLiteral("全体"), QStringLiteral("60")});
    AppendBarChart(&document, table.title, chart, AppendTablePages(&document, table));
    return document;
}

// The y of the category axis: the solid horizontal line of the chart.
double AxisY(const PreparedPage &page) {
    for (const PreparedShape &shape : page.shapes) {
        if (shape.kind == PreparedShape::Kind::Line && !shape.dashed && shape.line.dy() == 0)
            return shape.line.y1();
    }
    ADD_FAILURE() << "no axis";
    return 0;
}

// The bars: rectangles standing on the axis, left to right.
std::vector<PreparedShape> Bars(const PreparedPage &page) {
    const double axis = AxisY(page);
    std::vector<PreparedShape> bars;
    for (const PreparedShape &shape : page.shapes) {
        if (shape.kind == PreparedShape::Kind::Rectangle && std::abs(shape.rect.bottom() - axis) < 1e-9)
            bars.push_back(shape);
    }
    std::sort(bars.begin(), bars.end(),
              [](const PreparedShape &a, const PreparedShape &b) { return a.rect.left() < b.rect.left(); });
    return bars;
}

// The chart's label of that text.
const PreparedItem *FindLabel(const PreparedPage &page, const QString &text) {
    for (const PreparedItem &item : page.items) {
        if (item.drawing && item.text == text)
            return &item;
    }
    return nullptr;
}

} // namespace

// Each count gets a bar on the axis, in category order and series order within it, as tall as its count
// on one scale, in its series' look; a zero gets no bar. The looks of six series differ, each legend name
// stands beside a swatch of its series' look, and every count is printed just above its bar.
TEST(BarChart, BarsAreAsTallAsTheirCountsInTheirSeriesLook) {
    std::set<std::pair<int, int>> looks;
    for (int s = 0; s < 6; ++s)
        looks.insert({SeriesLook(s).fillGrey, int(SeriesLook(s).hatch)});
    EXPECT_EQ(looks.size(), 6u);

    const BarChart chart = ThreeClasses();
    const PreparedReport document = ChartBelowTable(chart);
    ASSERT_EQ(document.pages.size(), 1u) << "the chart fits below the short table";
    const PreparedPage &page = document.pages.front();
    const std::vector<PreparedShape> bars = Bars(page);
    ASSERT_EQ(bars.size(), 9u);
    size_t next = 0;
    const double perCount = bars.front().rect.height() / 3;
    EXPECT_GT(perCount, 3) << "the chart's scale gives a count room";
    for (int c = 0; c < int(chart.categories.size()); ++c) {
        for (int s = 0; s < int(chart.series.size()); ++s) {
            const qint64 count = chart.series[size_t(s)].counts[size_t(c)];
            if (count == 0)
                continue;
            SCOPED_TRACE(testing::Message() << c << "/" << s);
            const PreparedShape &bar = bars.at(next++);
            EXPECT_NEAR(bar.rect.height(), count * perCount, 1e-9);
            EXPECT_EQ(bar.fillGrey, SeriesLook(s).fillGrey);
            EXPECT_EQ(bar.hatch, SeriesLook(s).hatch);
            // The count above its bar.
            bool labelled = false;
            for (const PreparedItem &item : page.items) {
                labelled |= item.text == QString::number(count) && item.drawing &&
                            item.rect.bottom() < bar.rect.top() && item.rect.bottom() > bar.rect.top() - 4 &&
                            std::abs(QRectF(item.rect).center().x() - bar.rect.center().x()) <= 1;
            }
            EXPECT_TRUE(labelled);
        }
    }
    for (int s = 0; s < int(chart.series.size()); ++s) {
        const PreparedItem *name = FindLabel(page, chart.series[size_t(s)].name);
        ASSERT_NE(name, nullptr);
        const bool swatch =
            std::any_of(page.shapes.begin(), page.shapes.end(), [&](const PreparedShape &shape) {
                return shape.kind == PreparedShape::Kind::Rectangle &&
                       shape.fillGrey == SeriesLook(s).fillGrey && shape.hatch == SeriesLook(s).hatch &&
                       shape.rect.right() <= name->rect.left() &&
                       shape.rect.right() > name->rect.left() - 8 &&
                       std::abs(shape.rect.center().y() - QRectF(name->rect).center().y()) <= 1;
            });
        EXPECT_TRUE(swatch) << s;
    }
    for (const QString &title : {chart.caption, chart.categoryAxis, chart.valueAxis})
        EXPECT_NE(FindLabel(page, title), nullptr) << title.toStdString();
}

// More series than bars of a readable width allow are drawn as several charts, on pages of their own
// under the page's title: every class is in exactly one legend, and everything lies inside the paper.
TEST(BarChart, ManySeriesAreSplitOverChartsThatNameEachOnce) {
    BarChart chart = ThreeClasses();
    chart.categories.clear();
    for (int band = 0; band < 15; ++band)
        chart.categories.append(QStringLiteral("%1-%2").arg(band * 10).arg(band * 10 + 10));
    chart.series.clear();
    for (int s = 0; s < 21; ++s)
        chart.series.push_back({s == 0 ? QStringLiteral("全体") : QStringLiteral("高一(%1)班").arg(s),
                                std::vector<qint64>(15, s + 1)});
    const PreparedReport document = ChartBelowTable(chart);
    ASSERT_GT(document.pages.size(), 2u);
    std::map<QString, int> named;
    int captions = 0;
    for (size_t p = 0; p < document.pages.size(); ++p) {
        const PreparedPage &page = document.pages[p];
        EXPECT_TRUE(page.items.front().text.startsWith(QStringLiteral("分数段统计\n"))) << p;
        const QRectF content(QPointF(0, 0), ContentPxRect(page.layout).size());
        for (const PreparedItem &item : page.items) {
            EXPECT_TRUE(content.contains(QRectF(item.rect))) << item.text.toStdString();
            if (item.text.startsWith(chart.caption))
                ++captions;
            if (item.drawing)
                ++named[item.text];
        }
        for (const PreparedShape &shape : page.shapes) {
            if (shape.kind == PreparedShape::Kind::Line)
                EXPECT_TRUE(content.contains(shape.line.p1()) && content.contains(shape.line.p2()));
            else
                EXPECT_TRUE(content.contains(shape.rect));
        }
    }
    EXPECT_GT(captions, 3);
    for (const BarSeries &series : chart.series)
        EXPECT_EQ(named[series.name], 1) << series.name.toStdString();
}

// A chart of thirty classes and their total: the total on a chart of its own (beside it the classes' bars
// would be too short to compare), the classes over charts that all show one scale alike, and no two series
// of the chart in the same look.
TEST(BarChart, ManyClassesShareOneScaleAndNoLookRepeats) {
    BarChart chart = ThreeClasses();
    chart.firstApart = true;
    chart.categories.clear();
    for (int band = 0; band < 11; ++band)
        chart.categories.append(QStringLiteral("%1-%2").arg(band * 10).arg(band * 10 + 10));
    chart.series = {{QStringLiteral("全体"), std::vector<qint64>(11, 0)}};
    for (int s = 1; s <= 30; ++s) {
        std::vector<qint64> counts(11);
        for (int c = 0; c < 11; ++c) {
            counts[size_t(c)] = (s * 7 + c * 3) % 23;
            chart.series.front().counts[size_t(c)] += counts[size_t(c)];
        }
        chart.series.push_back({QStringLiteral("高一(%1)班").arg(s), counts});
    }
    const PreparedReport document = ChartBelowTable(chart);

    // Each chart: the series its legend names and the value axis's labels with their height in the chart.
    struct Drawn {
        QStringList names;
        QList<std::pair<QString, int>> ticks;
    };
    std::vector<Drawn> charts;
    std::set<std::pair<int, int>> looks;
    int swatches = 0;
    for (const PreparedPage &page : document.pages) {
        std::vector<int> tops;
        for (const PreparedItem &item : page.items) {
            if (item.drawing && item.text.startsWith(chart.caption))
                tops.push_back(item.rect.top());
        }
        for (const int top : tops) {
            Drawn drawn;
            for (const PreparedItem &item : page.items) {
                if (!item.drawing || item.rect.top() < top || item.rect.top() >= top + 440)
                    continue;
                if (chart.series.end() !=
                    std::find_if(chart.series.begin(), chart.series.end(),
                                 [&](const BarSeries &s) { return s.name == item.text; }))
                    drawn.names.append(item.text);
                else if (item.rect.left() == 0 && !item.text.startsWith(chart.caption) &&
                         item.text != chart.valueAxis)
                    drawn.ticks.append({item.text, item.rect.top() - top});
            }
            charts.push_back(drawn);
        }
        for (const PreparedShape &shape : page.shapes) {
            if (shape.kind == PreparedShape::Kind::Rectangle && shape.rect.width() == 18 &&
                shape.rect.height() == 10) {
                looks.insert({shape.fillGrey, int(shape.hatch)});
                ++swatches;
            }
        }
    }
    ASSERT_GT(charts.size(), 3u);
    EXPECT_EQ(charts.front().names, QStringList({QStringLiteral("全体")}));
    for (size_t c = 1; c < charts.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(charts[c].names.contains(QStringLiteral("全体")));
        EXPECT_EQ(charts[c].ticks, charts[1].ticks) << "one scale, drawn alike";
    }
    EXPECT_NE(charts.front().ticks, charts[1].ticks) << "the total's own scale";
    EXPECT_EQ(swatches, 31);
    EXPECT_EQ(looks.size(), 31u);
}

// In the PDF, as poppler reads and renders it: the legend and axis titles are there as text, every label
// lies whole in its place, and the bars show their grey levels and hatching.
TEST(BarChart, ThePdfShowsTheBarsInGreyAndHatchingWithTheirLegend) {
    const PreparedReport document = ChartBelowTable(ThreeClasses());
    ProgramFolder folder;
    const QString pdf = folder.file(QStringLiteral("chart.pdf"));
    ASSERT_TRUE(WriteReportFile(document, pdf));
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const char *word : {"全体", "1班", "2班", "分数段", "人数", "各分数段人数", "30-40"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
    ExpectTextsWholeInTheirCells(pdf, document, 0);

    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("72"),
                                         QStringLiteral("-png"), pdf, folder.file(QStringLiteral("chart"))});
    const QImage image(folder.file(QStringLiteral("chart-1.png")));
    ASSERT_FALSE(image.isNull()) << QDir(folder.path()).entryList().join(QLatin1Char(' ')).toStdString();
    const PreparedPage &page = document.pages.front();
    const QPointF origin = ContentPxRect(page.layout).topLeft();
    const auto greyAt = [&](const QPointF &px) {
        return qGray(image.pixel(((origin + px) * 0.75).toPoint()));
    };
    const std::vector<PreparedShape> bars = Bars(page);
    // The tallest bars of the last category: 全体 in dark grey, 1班 hatched, 2班 in light grey.
    const PreparedShape &whole = bars.at(6), &hatched = bars.at(7), &light = bars.at(8);
    EXPECT_NEAR(greyAt(whole.rect.center()), 80, 10);
    EXPECT_NEAR(greyAt(light.rect.center()), 190, 10);
    int dark = 0, white = 0;
    for (double y = hatched.rect.top() + 4; y < hatched.rect.bottom() - 4; y += 1.33) {
        const int grey = greyAt(QPointF(hatched.rect.center().x(), y));
        dark += grey < 128;
        white += grey > 230;
    }
    EXPECT_GT(dark, 3);
    EXPECT_GT(white, 3);
}
