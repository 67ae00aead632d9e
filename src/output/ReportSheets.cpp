#include "output/ReportSheets.h"

#include "common/StringHelpers.h"
#include "output/PageFooter.h"
#include "output/xls/XlsTable.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

// Excel's footer has a left, a centre and a right part; a text goes to the part of the page it stands
// in. "&" starts Excel's codes, so a text's own is doubled. Too long a footer is cut at the end of its
// longest part, as Excel takes at most 255 characters.
QStringList SheetFooter(const PreparedPage &page, const std::vector<const PreparedItem *> &items) {
    constexpr qsizetype kMaxFooter = 255;
    if (items.empty())
        return {};
    QStringList parts(3);
    const double width = ContentPxRect(page.layout).width();
    for (const PreparedItem *item : items) {
        const int part = std::clamp(int(3 * item->rect.center().x() / width), 0, 2);
        if (!parts[part].isEmpty())
            parts[part] += QLatin1Char(' ');
        parts[part] += QString(item->text).replace(QLatin1Char('&'), QStringLiteral("&&"));
    }
    const auto joined = [&] {
        return QStringLiteral("&L") + parts[0] + QStringLiteral("&C") + parts[1] + QStringLiteral("&R") +
               parts[2];
    };
    while (joined().size() > kMaxFooter) {
        QString &longest =
            *std::max_element(parts.begin(), parts.end(),
                              [](const QString &a, const QString &b) { return a.size() < b.size(); });
        longest.chop(std::min(longest.size(), joined().size() - kMaxFooter));
        // Never half of a doubled "&".
        qsizetype ampersands = 0;
        while (ampersands < longest.size() && longest.at(longest.size() - 1 - ampersands) == QLatin1Char('&'))
            ++ampersands;
        if (ampersands % 2)
            longest.chop(1);
    }
    return parts;
}

ReportSheet PageSheet(const PreparedReport &document, const PreparedPage &page) {
    ReportSheet sheet;
    std::vector<const PreparedItem *> table, footer;
    for (const PreparedItem &item : page.items) {
        if (!item.drawing)
            (InBottomMargin(page, item) ? footer : table).push_back(&item);
    }
    // The table's distinct left edges and tops become the sheet's columns and rows.
    std::set<int> lefts, tops;
    for (const PreparedItem *item : table) {
        lefts.insert(item->rect.x());
        tops.insert(item->rect.y());
    }
    std::map<int, int> column, row;
    for (int x : lefts)
        column.emplace(x, int(column.size()));
    for (int y : tops)
        row.emplace(y, int(row.size()));
    QList<int> widths(qsizetype(column.size()), 0);
    for (const PreparedItem *item : table) {
        if (item->text.isEmpty())
            continue;
        const int at = column.at(item->rect.x());
        sheet.cells.push_back(
            {row.at(item->rect.y()), at, item->text, document.styles.at(size_t(item->style)).bold});
        // Titles span several cells on the page; only one-line texts decide a column's width.
        if (!item->text.contains(QLatin1Char('\n')))
            widths[at] = std::max(widths[at], DisplayWidth(item->text));
    }
    for (int &width : widths)
        width = ColumnWidthFor(width);
    sheet.widths = widths;
    sheet.footerParts = SheetFooter(page, footer);
    if (!sheet.footerParts.isEmpty())
        sheet.footer = QStringLiteral("&L%1&C%2&R%3")
                           .arg(sheet.footerParts[0], sheet.footerParts[1], sheet.footerParts[2]);
    return sheet;
}

// Excel's number for a paper (in .xls and .xlsx alike), 0 for one it has none for: the printer's own.
quint16 ExcelPaperNumber(const QPageSize &paper) {
    static const std::pair<QPageSize::PageSizeId, int> kNumbers[] = {
        {QPageSize::Letter, 1}, {QPageSize::Legal, 5}, {QPageSize::Executive, 7}, {QPageSize::A3, 8},
        {QPageSize::A4, 9},     {QPageSize::A5, 11},   {QPageSize::JisB4, 12},    {QPageSize::JisB5, 13},
        {QPageSize::B4, 33},    {QPageSize::B5, 34},   {QPageSize::A6, 70},
    };
    for (const auto &[id, number] : kNumbers) {
        if (paper.id() == id)
            return quint16(number);
    }
    return 0;
}

// In inches from millimetres: Qt's own inches are rounded to the hundredth.
XlsPrintSetup PrintSetup(const QPageLayout &layout) {
    return {ExcelPaperNumber(layout.pageSize()), layout.orientation() == QPageLayout::Landscape,
            layout.margins(QPageLayout::Millimeter) / 25.4};
}

} // namespace

bool ReportSheets(const PreparedReport &document, std::vector<ReportSheet> *sheets, QString *error) {
    sheets->clear();
    PreparedPage page;
    for (int i = 0; i < int(document.pages.size()); ++i) {
        if (!PageAt(document, i, &page, error))
            return false;
        sheets->push_back(PageSheet(document, page));
        sheets->back().name = QStringLiteral("第%1页").arg(i + 1);
        sheets->back().print = PrintSetup(PlacePage(document.pageSetup, page.layout).layout);
    }
    return true;
}
