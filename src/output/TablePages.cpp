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

int ContentWidth(const QPageLayout &layout) {
    return int(std::floor(ContentPxRect(layout).width()));
}

int ContentHeight(const QPageLayout &layout) {
    return int(std::floor(ContentPxRect(layout).height()));
}

int CellWidth(double textWidth) {
    return std::max(kMinColumnWidth, int(std::ceil(textWidth)) + 2 * kCellInset + kCellPadding);
}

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
        for (const QStringList &row : table.rows)
            widest = std::max(widest, fitter.width(row.value(c)));
        QString title = table.header.at(c);
        if (twoLineHeader) {
            const QString broken = fitter.breakInTwo(title);
            if (!broken.isEmpty() && fitter.width(broken) < fitter.width(title))
                title = broken;
        }
        columns.header[c] = title;
        columns.widths.push_back(CellWidth(std::max(widest, fitter.width(title))));
    }
    if (twoLineHeader)
        columns.headerHeight = int(std::ceil(2 * fitter.lineHeight())) + 2 * kCellInset + 1;
    return columns;
}

// Narrows every column alike so that the table fits `width`.
void NarrowColumns(Columns *columns, int width) {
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

TableEnd AppendTablePages(PreparedReport *document, const TitledTable &table) {
    const int tableStyle = DocumentStyle(document, kTableStyle);
    if (table.rows.isEmpty() && !table.emptyText.isEmpty()) {
        const QPageLayout layout = ReportPageLayout(QPageLayout::Portrait);
        const int top = StartTitledPage(document, layout, table.title);
        document->pages.back().items.push_back({QRect(0, top, ContentWidth(layout), kRowHeight),
                                                table.emptyText, DocumentStyle(document, kNoteStyle)});
        return {document->pages.size() - 1, top + kRowHeight};
    }

    const TextFitter fitter(StyleFont(kTableStyle, nullptr), nullptr);
    Columns columns = MeasureColumns(table, fitter, false);
    QPageLayout layout = ReportPageLayout(QPageLayout::Portrait);
    if (columns.total() > ContentWidth(layout)) {
        layout = ReportPageLayout(QPageLayout::Landscape);
        if (columns.total() > ContentWidth(layout))
            columns = MeasureColumns(table, fitter, true);
        if (columns.total() > ContentWidth(layout))
            NarrowColumns(&columns, ContentWidth(layout));
    }
    std::vector<int> lefts;
    int x = (ContentWidth(layout) - columns.total()) / 2;
    for (int w : columns.widths) {
        lefts.push_back(x);
        x += w;
    }
    const auto placeRow = [&](const QStringList &texts, const QList<int> &fills, int y, int height) {
        PreparedPage &page = document->pages.back();
        for (size_t c = 0; c < columns.widths.size(); ++c) {
            const QRect cell(lefts[c], y, columns.widths[c], height);
            if (const int fill = fills.value(qsizetype(c), -1); fill >= 0)
                page.shapes.push_back(PreparedShape::Rectangle(cell, fill, Hatch::None, 0));
            page.items.push_back({cell, texts.value(qsizetype(c)), tableStyle});
        }
    };

    const int pageHeight = ContentHeight(layout);
    int y = 0;
    const auto startPage = [&] {
        y = StartTitledPage(document, layout, table.title);
        placeRow(columns.header, {}, y, columns.headerHeight);
        y += columns.headerHeight;
    };
    startPage();
    int rowsOnPage = 0;
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        if (y + kRowHeight > pageHeight && rowsOnPage > 0) {
            startPage();
            rowsOnPage = 0;
        }
        placeRow(table.rows.at(r), table.fills.value(r), y, kRowHeight);
        y += kRowHeight;
        ++rowsOnPage;
    }
    if (!table.note.isEmpty()) {
        if (y + kRowHeight > pageHeight)
            startPage();
        document->pages.back().items.push_back(
            {QRect(0, y, ContentWidth(layout), kRowHeight), table.note, DocumentStyle(document, kNoteStyle)});
        y += kRowHeight;
    }
    return {document->pages.size() - 1, y};
}

TableEnd AppendWideTablePages(PreparedReport *document, const TitledTable &table, int leadingColumns) {
    const TextFitter fitter(StyleFont(kTableStyle, nullptr), nullptr);
    const Columns columns = MeasureColumns(table, fitter, false);
    const int width = ContentWidth(ReportPageLayout(QPageLayout::Landscape));
    const int leading = std::clamp(leadingColumns, 0, int(columns.widths.size()));
    if (table.rows.isEmpty() || columns.total() <= width || leading >= int(columns.widths.size()))
        return AppendTablePages(document, table);

    // Whole columns after the leading ones, as many as fit beside them; at least one per part.
    const int leadingWidth = std::accumulate(columns.widths.begin(), columns.widths.begin() + leading, 0);
    std::vector<std::pair<int, int>> parts; // [first, end) of the columns after the leading ones
    for (int c = leading; c < int(columns.widths.size());) {
        int end = c, used = leadingWidth;
        while (end < int(columns.widths.size()) && (end == c || used + columns.widths[size_t(end)] <= width))
            used += columns.widths[size_t(end++)];
        parts.emplace_back(c, end);
        c = end;
    }
    const auto pick = [&](const auto &list, int first, int end) {
        auto picked = list.mid(0, leading);
        picked.append(list.mid(first, end - first));
        return picked;
    };
    TableEnd end;
    for (size_t p = 0; p < parts.size(); ++p) {
        const auto [first, last] = parts[p];
        TitledTable part{QStringLiteral("%1（%2/%3）").arg(table.title).arg(p + 1).arg(parts.size()),
                         pick(table.header, first, last),
                         {},
                         table.emptyText,
                         {},
                         table.note};
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            part.rows.append(pick(table.rows.at(r), first, last));
            QList<int> fills = table.fills.value(r);
            fills.resize(table.header.size(), -1);
            part.fills.append(pick(fills, first, last));
        }
        end = AppendTablePages(document, part);
    }
    return end;
}
