#pragma once

#include "output/ReportStyle.h"

#include <QLineF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A built document: its pages with their paper and the texts and shapes placed on them. Positions in px
// (1/96 inch) from the top-left corner of the page's margins.

struct PreparedItem {
    QRect rect;
    QString text;
    int style = 0; // index into PreparedReport::styles
    // A chart's label (legend, axis, count): the .xls report, which holds tables, leaves it out with the
    // chart's shapes.
    bool drawing = false;
};

// Lines across a rectangle, so that the series of a chart stay apart in black and white.
enum class Hatch : quint8 { None, Diagonal, BackDiagonal, Cross, Horizontal, Vertical };

// A rectangle, a line or an ellipse, drawn beneath the page's texts: a chart's bars, axes and grid, a
// table cell's shading, a cut line, a plot's points.
struct PreparedShape {
    enum class Kind : quint8 { Rectangle, Line, Ellipse };

    Kind kind = Kind::Rectangle;
    QRectF rect;       // a rectangle, or the box of an ellipse
    QLineF line;       // a line
    int fillGrey = -1; // a rectangle's fill from 0 (black) to 255 (white); -1 for none
    Hatch hatch = Hatch::None;
    int penGrey = 0;     // the outline's or the line's grey
    double penWidth = 1; // px; 0 for a rectangle without outline
    bool dashed = false;

    static PreparedShape makeRectangle(const QRectF &rect, int fillGrey, Hatch hatch = Hatch::None,
                                       double penWidth = 1);
    static PreparedShape makeLine(const QLineF &line, double penWidth = 1, bool dashed = false,
                                  int penGrey = 0);
    // A point of a plot: a filled circle of `diameter` px around `centre`, outlined in black.
    static PreparedShape makePoint(const QPointF &centre, double diameter, int fillGrey);

    bool operator==(const PreparedShape &) const = default;
};

struct PreparedPage {
    QPageLayout layout;
    std::vector<PreparedItem> items;
    std::vector<PreparedShape> shapes = {};
    // A page of data rows is laid out only when it is wanted (PageAt): until then it holds only its
    // layout and its place among the document's deferred pages. -1 for a page that holds everything.
    qint64 deferred = -1;
};

// Lays out the deferred pages of a document from their data rows.
class DeferredPages {
public:
    virtual ~DeferredPages() = default;
    // Deferred page `index` with its items; false with `*error` when its rows cannot be read.
    virtual bool build(qint64 index, PreparedPage *page, QString *error) const = 0;
    // Whether the pages get lines and rectangles, which a saved report must make room for before any
    // of them is laid out. Ellipses they never have.
    virtual bool drawsShapes() const { return false; }
};

// The paper and margins chosen in the page setup for every page; what was not chosen stays each page's own.
struct PageSetup {
    std::optional<QPageSize> paper;
    std::optional<QMarginsF> margins; // millimetres
};

struct PreparedReport {
    std::vector<ReportStyle> styles;
    std::vector<PreparedPage> pages;
    // Every output lays the pages out with it: the preview, the print and each file format alike.
    PageSetup pageSetup;
    std::shared_ptr<const DeferredPages> deferred;
    // What a deferred page gets once laid out, given its index among all pages (its footer).
    std::function<void(int pageIndex, PreparedPage *page)> finishDeferred;
};

// Page `index` with all it shows, laid out now when it is deferred, its texts without control characters.
// False, with `*error` saying why, when its rows cannot be read.
bool PageAt(const PreparedReport &document, int index, PreparedPage *page, QString *error);

// The index of `style` in the document's styles, added when it is not there yet.
int DocumentStyle(PreparedReport *document, const ReportStyle &style);

// Page sizes and margins in px.
inline constexpr double kPxPerMm = 96.0 / 25.4;
QRectF PagePxRect(const QPageLayout &layout);    // the whole paper
QRectF ContentPxRect(const QPageLayout &layout); // inside the margins, in paper coordinates

// How far below the margins a page's footer reaches, px.
inline constexpr int kFooterBand = 24;

// Where a page goes on paper: the layout it prints on (its own, with the page setup's paper and margins)
// and the scale, at most 1, that fits what it was laid out for inside those margins, its footer inside the
// paper. Its px are drawn from the corner of the margins of `layout`, times `scale`.
struct PagePlacement {
    QPageLayout layout;
    double scale = 1;
};
PagePlacement PlacePage(const PageSetup &setup, const QPageLayout &laidOutFor);
// The scale that fits a page laid out for `laidOutFor` on `printedOn`, as PlacePage finds it; for a printer
// that took other margins than it was asked to.
double FitScale(const QPageLayout &laidOutFor, const QPageLayout &printedOn);

// Hatching is drawn thinner than outlines, so that a hatched bar keeps its edge; a dashed line's dashes
// and gaps are in pen widths.
inline constexpr double kHatchPenWidth = 0.6;
inline constexpr double kDashLength = 4;
inline constexpr double kDashGap = 3;

// The lines that hatch `rect`, clipped to it, a few px apart.
std::vector<QLineF> HatchLines(const QRectF &rect, Hatch hatch);
// The grey of the hatching over a fill: black, and white over a dark fill, where black would not show.
inline int HatchGrey(int fillGrey) {
    return fillGrey >= 0 && fillGrey < 128 ? 255 : 0;
}
