/*
 * Turns tables of texts into report pages: measured texts become column widths, then cell
 * rectangles appended to the document's pages. AppendTablePages settles orientation, header form
 * and row height from those widths, decides whether the whole table fits under an earlier one,
 * then places rows and breaks to a new page when one is full. AppendWideTablePages cuts a table
 * wider than landscape into column ranges and sends each through AppendTablePages, handing the end
 * of one part to the next. Positions are whole pixels within a page's content area, and the page
 * being filled is the document's last.
 */
#include "output/TablePages.h"

#include "output/CellText.h"

#include <QMarginsF>
#include <QPageSize>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

const ReportStyle kTitleStyle{QStringLiteral("楷体_GB2312"), 14, true, false};
const ReportStyle kTableStyle{QStringLiteral("宋体"), 10, false, true};
const ReportStyle kNoteStyle{QStringLiteral("宋体"), 10, false, false};
// A table or chart below another on a page is headed by its title in this, as the charts' captions are.
const ReportStyle kCaptionStyle{QStringLiteral("宋体"), 10.5, true, false};
const QString kTitleRule = QStringLiteral("==========================");

// The template's row height; its title band a little taller, so that the title's two lines lie inside
// their cell.
constexpr int kTitleBandHeight = 52;
constexpr int kTitleTop = 0;
constexpr int kTitleHeight = 50;
constexpr int kRowHeight = 18;
// Room beside a cell's widest text, so that its frame does not touch it.
constexpr int kCellPadding = 8;
constexpr int kMinColumnWidth = 30;
// Between what ends a page's content and a table or chart placed below it, and the caption's height.
constexpr int kSectionGap = 16;
constexpr int kCaptionHeight = 22;

// Rounds down, so that whole-pixel positions worked out from it stay inside the real content area.
int ContentWidth(const QPageLayout &layout) {
    return int(std::floor(ContentPxRect(layout).width()));
}

int ContentHeight(const QPageLayout &layout) {
    return int(std::floor(ContentPxRect(layout).height()));
}

// The text's width is rounded up before insets and padding are added, so a column is not a
// fraction too narrow for the text it was measured from.
int CellWidth(double textWidth) {
    return std::max(kMinColumnWidth, int(std::ceil(textWidth)) + 2 * kCellInset + kCellPadding);
}

// Titles, widths and header height belong together: a title may have been broken in two, and the
// height has to suit the form that is drawn.
struct Columns {
    std::vector<int> widths;
    int headerHeight = kRowHeight;
    QStringList header;

    int total() const { return std::accumulate(widths.begin(), widths.end(), 0); }
};

// Each column as wide as its widest text; with `twoLineHeader`, column titles count broken in two.
Columns MeasureColumns(const TitledTable &table, const TextFitter &fitter, bool twoLineHeader) {
    Columns columns;
    columns.header = table.header;
    for (qsizetype c = 0; c < table.header.size(); ++c) {
        double widest = 0;
        // A row shorter than the header counts as empty text in the columns it lacks.
        for (const QStringList &row : table.rows)
            widest = std::max(widest, fitter.width(row.value(c)));
        QString title = table.header.at(c);
        if (twoLineHeader) {
            const QString broken = fitter.breakInTwo(title);
            // The broken form is taken only when it is really narrower; an empty result leaves the
            // title on one line.
            if (!broken.isEmpty() && fitter.width(broken) < fitter.width(title))
                title = broken;
        }
        columns.header[c] = title;
        columns.widths.push_back(CellWidth(std::max(widest, fitter.width(title))));
    }
    // The header row has one height, so room for two lines is made even if no title was broken.
    if (twoLineHeader)
        columns.headerHeight = int(std::ceil(2 * fitter.lineHeight())) + 2 * kCellInset + 1;
    return columns;
}

// Places `caption` below what ends at `after`, a gap above it, as a table continuing on that page is
// headed; returns the y below it.
int PlaceCaption(PreparedReport *document, const TableEnd &after, const QString &caption) {
    // Content ending at 300 gets its caption at 316, and what follows starts at 338.
    const int top = after.bottom + kSectionGap;
    PreparedPage &page = document->pages.at(after.page);
    page.items.push_back({QRect(0, top, ContentWidth(page.layout), kCaptionHeight), caption,
                          DocumentStyle(document, kCaptionStyle)});
    return top + kCaptionHeight;
}

// Narrows every column alike so that the table fits `width`.
void NarrowColumns(Columns *columns, int width) {
    // Rounding each width down keeps the sum within `width`: three columns of 101 fitted to 200
    // get 66 each, 198 together. The total must not be zero, which holds because the caller
    // narrows only a table wider than its page.
    const double scale = double(width) / columns->total();
    for (int &w : columns->widths)
        w = int(std::floor(w * scale));
}

} // namespace

QPageLayout ReportPageLayout(QPageLayout::Orientation orientation) {
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(10, 15, 10, 15),
                       QPageLayout::Millimeter);
}

int StartTitledPage(PreparedReport *document, const QPageLayout &layout, const QString &title) {
    const int style = DocumentStyle(document, kTitleStyle);
    PreparedPage page{layout, {}};
    page.items.push_back({QRect(0, kTitleTop, ContentWidth(layout), kTitleHeight),
                          title + QLatin1Char('\n') + kTitleRule, style});
    document->pages.push_back(std::move(page));
    return kTitleBandHeight;
}

bool FitsBelow(const PreparedReport &document, const std::optional<TableEnd> &after, int height) {
    // The page test comes before back() is used, so an empty document is turned down without
    // touching it. With a bottom of 300 and a height of 100, the page's content must be at least
    // 438 high.
    return after && after->page + 1 == document.pages.size() &&
           after->bottom + kSectionGap + kCaptionHeight + height <=
               ContentHeight(document.pages.back().layout);
}

TableEnd AppendTablePages(PreparedReport *document, const TitledTable &table, std::optional<TableEnd> after) {
    const int tableStyle = DocumentStyle(document, kTableStyle);
    const int noteStyle = DocumentStyle(document, kNoteStyle);
    const int leadHeight = table.lead.isEmpty() ? 0 : kRowHeight;
    // The title at the top of a new page, or as a caption below what ends at `after`; then the lead.
    const auto start = [&](const QPageLayout &layout, bool below) {
        // `after` is dereferenced here, so `below` may be true only once FitsBelow has accepted
        // it. That check also makes pages.back() the page the caption went to.
        int y = below ? PlaceCaption(document, *after, table.title)
                      : StartTitledPage(document, layout, table.title);
        if (!table.lead.isEmpty()) {
            document->pages.back().items.push_back(
                {QRect(0, y, ContentWidth(layout), kRowHeight), table.lead, noteStyle});
            y += kRowHeight;
        }
        return y;
    };
    // A table with neither rows nor an empty text does not stop here: it goes on and gets its
    // column titles.
    if (table.rows.isEmpty() && !table.emptyText.isEmpty()) {
        const bool below = FitsBelow(*document, after, leadHeight + kRowHeight);
        const QPageLayout layout =
            below ? document->pages.back().layout
                  : ReportPageLayout(table.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const int top = start(layout, below);
        document->pages.back().items.push_back(
            {QRect(0, top, ContentWidth(layout), kRowHeight), table.emptyText, noteStyle});
        return {document->pages.size() - 1, top + kRowHeight};
    }

    const TextFitter fitter(StyleFont(kTableStyle, nullptr), nullptr);
    Columns columns = MeasureColumns(table, fitter, false);
    QPageLayout layout = ReportPageLayout(table.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The remedies go from mild to harsh: a landscape page, then titles broken in two, then
    // narrower columns. The width is tested again before each, so a later one is used only when
    // the earlier ones were not enough.
    if (columns.total() > ContentWidth(layout)) {
        layout = ReportPageLayout(QPageLayout::Landscape);
        if (columns.total() > ContentWidth(layout))
            columns = MeasureColumns(table, fitter, true);
        if (columns.total() > ContentWidth(layout))
            NarrowColumns(&columns, ContentWidth(layout));
    }
    const int rowHeight = table.rowLines > 1
                              ? int(std::ceil(table.rowLines * fitter.lineHeight())) + 2 * kCellInset + 1
                              : kRowHeight;
    const int noteHeight = table.note.isEmpty() ? 0 : kRowHeight;
    const int whole = leadHeight + columns.headerHeight + int(table.rows.size()) * rowHeight + noteHeight;
    // The last page may be narrower than the layout just chosen, so its own width is checked too.
    // FitsBelow has to come first, because pages.back() needs a page to exist.
    const bool below =
        FitsBelow(*document, after, whole) && columns.total() <= ContentWidth(document->pages.back().layout);
    // From here on the table follows the page it joins, so centring and page height are worked out
    // for that page.
    if (below)
        layout = document->pages.back().layout;

    std::vector<int> lefts;
    // Centres the table: columns of 200 and 300 on a page 700 wide start at 100 and 300.
    int x = (ContentWidth(layout) - columns.total()) / 2;
    for (int w : columns.widths) {
        lefts.push_back(x);
        x += w;
    }
    const auto placeRow = [&](const QStringList &texts, const QList<int> &fills, int y, int height) {
        PreparedPage &page = document->pages.back();
        for (size_t c = 0; c < columns.widths.size(); ++c) {
            const QRect cell(lefts[c], y, columns.widths[c], height);
            // Missing fills read as -1 and missing texts as empty, so a short list gives plain
            // cells instead of an index out of range.
            if (const int fill = fills.value(qsizetype(c), -1); fill >= 0)
                page.shapes.push_back(PreparedShape::makeRectangle(cell, fill, Hatch::None, 0));
            page.items.push_back({cell, texts.value(qsizetype(c)), tableStyle});
        }
    };

    const int pageHeight = ContentHeight(layout);
    int y = 0;
    const auto startPage = [&](bool first) {
        // Only the first page can be shared with an earlier table; a continuation opens a new page
        // and repeats the title and column titles.
        y = start(layout, first && below);
        placeRow(columns.header, {}, y, columns.headerHeight);
        y += columns.headerHeight;
    };
    startPage(true);
    int rowsOnPage = 0;
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        // A row that would cross the bottom moves to a new page, but only if this page already has
        // a row. A row taller than the page is therefore placed anyway, instead of leaving a page
        // of headings alone.
        if (y + rowHeight > pageHeight && rowsOnPage > 0) {
            startPage(false);
            rowsOnPage = 0;
        }
        placeRow(table.rows.at(r), table.fills.value(r), y, rowHeight);
        y += rowHeight;
        ++rowsOnPage;
    }
    if (!table.note.isEmpty()) {
        // A note without room left moves to a further page, which gets the headings as well.
        if (y + kRowHeight > pageHeight)
            startPage(false);
        document->pages.back().items.push_back(
            {QRect(0, y, ContentWidth(layout), kRowHeight), table.note, noteStyle});
        y += kRowHeight;
    }
    return {document->pages.size() - 1, y};
}

namespace {

// The columns of a wide table's parts: [first, end) of those after the leading ones, or none when the
// table is not cut.
std::vector<std::pair<int, int>> WideTableParts(const TitledTable &table, int leading) {
    const TextFitter fitter(StyleFont(kTableStyle, nullptr), nullptr);
    const Columns columns = MeasureColumns(table, fitter, false);
    const int width = ContentWidth(ReportPageLayout(QPageLayout::Landscape));
    std::vector<std::pair<int, int>> parts;
    // An empty result tells the callers to treat the table as one piece; that includes a table
    // whose columns are all leading ones.
    if (table.rows.isEmpty() || columns.total() <= width || leading >= int(columns.widths.size()))
        return parts;
    // Whole columns after the leading ones, as many as fit beside them; at least one per part.
    const int leadingWidth = std::accumulate(columns.widths.begin(), columns.widths.begin() + leading, 0);
    // On a page 1000 wide, with one leading column of 200 and four more of 300, two fit beside it
    // (800) and a third does not (1100), which gives [1, 3) and [3, 5). The `end == c` case
    // accepts a column too wide even alone; without it `end` would not move and the loop would not
    // finish.
    for (int c = leading; c < int(columns.widths.size());) {
        int end = c, used = leadingWidth;
        while (end < int(columns.widths.size()) && (end == c || used + columns.widths[size_t(end)] <= width))
            used += columns.widths[size_t(end++)];
        parts.emplace_back(c, end);
        c = end;
    }
    return parts;
}

} // namespace

QPageLayout::Orientation WideTableOrientation(const TitledTable &table) {
    if (table.landscape || !WideTableParts(table, 0).empty())
        return QPageLayout::Landscape;
    const TextFitter fitter(StyleFont(kTableStyle, nullptr), nullptr);
    return MeasureColumns(table, fitter, false).total() >
                   ContentWidth(ReportPageLayout(QPageLayout::Portrait))
               ? QPageLayout::Landscape
               : QPageLayout::Portrait;
}

TableEnd AppendWideTablePages(PreparedReport *document, const TitledTable &table, int leadingColumns,
                              std::optional<TableEnd> after) {
    // The leading widths are summed up to this index, so it must not pass the last column.
    const int leading = std::clamp(leadingColumns, 0, int(table.header.size()));
    const std::vector<std::pair<int, int>> parts = WideTableParts(table, leading);
    if (parts.empty())
        return AppendTablePages(document, table, after);

    const auto pick = [&](const auto &list, int first, int end) {
        // With one leading column and the range [3, 5), this takes columns 0, 3 and 4.
        auto picked = list.mid(0, leading);
        picked.append(list.mid(first, end - first));
        return picked;
    };
    for (size_t p = 0; p < parts.size(); ++p) {
        const auto [first, last] = parts[p];
        TitledTable part = table;
        part.title = QStringLiteral("%1（%2/%3）").arg(table.title).arg(p + 1).arg(parts.size());
        part.header = pick(table.header, first, last);
        part.rows.clear();
        part.fills.clear();
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            part.rows.append(pick(table.rows.at(r), first, last));
            QList<int> fills = table.fills.value(r);
            // A row may list fewer fills than it has cells. Padding to the header's length first
            // keeps each fill under its own cell once columns are picked.
            fills.resize(table.header.size(), -1);
            part.fills.append(pick(fills, first, last));
        }
        // The end of this part is where the next one tries to go, so short parts can share a page.
        after = AppendTablePages(document, part, after);
    }
    // Holds a value here, because `parts` is not empty and the loop has run.
    return *after;
}
