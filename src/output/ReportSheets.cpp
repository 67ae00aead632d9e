/*
 * Turns a prepared report into an Excel workbook with one sheet per page. WriteReportSheets picks
 * the format from the path and lets a PageWalk supply the pages in order; each page goes through
 * PageSheet, which derives a grid from the positions of its items, and then to the writer of that
 * format. Texts that ReadPrintedNumber accepts become number cells, and items in the bottom margin
 * become the sheet's footer. Both formats are fed from the same ReportSheet, so a change in
 * PageSheet shows in either.
 */
#include "output/ReportSheets.h"

#include "common/ControlCharacters.h"
#include "common/StringHelpers.h"
#include "output/PageFooter.h"
#include "output/PageWalk.h"
#include "output/WorkbookWriters.h"
#include "output/xls/XlsTableWriter.h"
#include "output/xls/XlsWorkbook.h"
#include "output/xlsx/XlsxTableWriter.h"

#include <algorithm>
#include <charconv>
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
        // The centre of the text picks the third: at x = 350 of a width of 700 the quotient is
        // 1.5, so part 1, the centre. The clamp keeps a text that reaches outside the margins in
        // the outer parts.
        const int part = std::clamp(int(3 * item->rect.center().x() / width), 0, 2);
        if (!parts[part].isEmpty())
            parts[part] += QLatin1Char(' ');
        parts[part] += WithoutStrayControls(item->text).replace(QLatin1Char('&'), QStringLiteral("&&"));
    }
    const auto joined = [&] {
        return QStringLiteral("&L") + parts[0] + QStringLiteral("&C") + parts[1] + QStringLiteral("&R") +
               parts[2];
    };
    // The codes &L, &C and &R count towards the limit, which leaves 249 characters for the texts.
    // At 300 characters in all, 45 come off the longest part; if that part is shorter than the
    // excess it is emptied and the next pass cuts another. Each pass removes at least one
    // character, so the loop ends.
    while (joined().size() > kMaxFooter) {
        QString &longest =
            *std::max_element(parts.begin(), parts.end(),
                              [](const QString &a, const QString &b) { return a.size() < b.size(); });
        longest.chop(std::min(longest.size(), joined().size() - kMaxFooter));
        // Never half of a doubled "&".
        qsizetype ampersands = 0;
        while (ampersands < longest.size() && longest.at(longest.size() - 1 - ampersands) == QLatin1Char('&'))
            ++ampersands;
        // Every "&" was doubled above, so an odd run at the end means the cut fell inside a pair.
        // The single one left would join the "&" of the next part's code.
        if (ampersands % 2)
            longest.chop(1);
    }
    return parts;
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

// ASCII digits only: QChar::isDigit also accepts the digits of other scripts, which
// std::from_chars does not parse.
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The sheets are gathered in `book` and the device is first used by book.write, so a page that
// fails to build ends the export before anything is written to it.
bool WriteXlsSheets(PageWalk &walk, const PreparedReport &document, const QString &path, QIODevice &device,
                    QString *error) {
    XlsWorkbook book;
    book.setTemporaryPlace(path);
    PreparedPage page;
    for (int i = 0; i < walk.pageCount(); ++i) {
        if (!walk.next(i, &page, error))
            return false;
        const ReportSheet sheet = PageSheet(document, page, i);
        XlsWorksheet &out = book.addSheet(sheet.name);
        for (const ReportSheetCell &cell : sheet.cells) {
            if (cell.number)
                out.setNumber(cell.row, cell.column, cell.number->value, cell.bold, cell.number->format);
            else
                out.setText(cell.row, cell.column, cell.text, cell.bold);
        }
        for (qsizetype column = 0; column < sheet.widths.size(); ++column)
            out.setColumnWidth(int(column), sheet.widths.at(column));
        out.setFooter(sheet.footer);
        out.setPrintSetup(sheet.print);
    }
    return book.write(device, error) && walk.finished();
}

// Unlike the .xls path, the writer has the device from the start, so a page that fails later may
// leave output behind it. Widths, footer and print setup are handed over before the sheet's cells.
bool WriteXlsxSheets(PageWalk &walk, const PreparedReport &document, const QString &path, QIODevice &device,
                     QString *error) {
    XlsxTableWriter book;
    book.start(device, path);
    PreparedPage page;
    for (int i = 0; i < walk.pageCount(); ++i) {
        if (!walk.next(i, &page, error))
            return false;
        const ReportSheet sheet = PageSheet(document, page, i);
        book.startSheet(sheet.name, sheet.widths, sheet.footerParts, sheet.print);
        for (const ReportSheetCell &cell : sheet.cells) {
            if (cell.number)
                book.sheetNumber(cell.row, cell.column, cell.number->value, cell.number->format, cell.bold);
            else
                book.sheetText(cell.row, cell.column, cell.text, cell.bold);
        }
    }
    return book.end({}, error) && walk.finished();
}

} // namespace

// Accepts an optional minus, digits, an optional fraction and an optional percent sign, and
// nothing else. The whole text must match; empty text, "+5", ".5" and "5." give nullopt and so
// stay text cells.
std::optional<PrintedNumber> ReadPrintedNumber(const QString &text) {
    constexpr qsizetype kMaxDigits = 15;
    // Excel's General format shows a longer integer with an exponent.
    constexpr qsizetype kGeneralIntegerDigits = 11;
    const bool percent = text.endsWith(QLatin1Char('%'));
    const qsizetype end = percent ? text.size() - 1 : text.size();
    qsizetype at = 0;
    const bool negative = at < end && text.at(at) == QLatin1Char('-');
    if (negative)
        ++at;
    const qsizetype integerStart = at;
    while (at < end && IsDigit(text.at(at)))
        ++at;
    const qsizetype integerDigits = at - integerStart;
    // A leading zero marks a code rather than a quantity: "007" as a number would show as 7. A
    // lone zero passes, as in "0.5".
    if (integerDigits == 0 || (integerDigits > 1 && text.at(integerStart) == QLatin1Char('0')))
        return std::nullopt;
    qsizetype decimals = 0;
    if (at < end && text.at(at) == QLatin1Char('.')) {
        const qsizetype fractionStart = ++at;
        while (at < end && IsDigit(text.at(at)))
            ++at;
        decimals = at - fractionStart;
        if (decimals == 0)
            return std::nullopt;
    }
    const bool zeroInteger = text.at(integerStart) == QLatin1Char('0');
    // Excel keeps 15 significant digits, so a longer number would change and stays text. The zero
    // before a decimal point is not counted: "0.123" has three digits, "12.50" four.
    if (at != end || (zeroInteger ? 0 : integerDigits) + decimals > kMaxDigits)
        return std::nullopt;
    // A percentage is its number moved two places, read exactly rather than divided.
    const QByteArray digits = text.left(end).toLatin1() + (percent ? "e-2" : "");
    PrintedNumber number;
    std::from_chars(digits.constData(), digits.constData() + digits.size(), number.value);
    // "-0" is no number a cell shows.
    if (negative && number.value == 0)
        return std::nullopt;
    // The format repeats the printed decimals, so "12.50" gets "0.00" and does not shrink to 12.5,
    // and "85.5%" gets "0.0%". A plain integer of up to 11 digits leaves the format unset.
    if (decimals > 0 || percent || integerDigits > kGeneralIntegerDigits) {
        number.format = QStringLiteral("0");
        if (decimals > 0)
            number.format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
        if (percent)
            number.format += QLatin1Char('%');
    }
    return number;
}

ReportSheet PageSheet(const PreparedReport &document, const PreparedPage &page, int index) {
    ReportSheet sheet;
    sheet.name = QStringLiteral("第%1页").arg(index + 1);
    std::vector<const PreparedItem *> table, footer;
    for (const PreparedItem &item : page.items) {
        if (!item.drawing)
            (InBottomMargin(page, item) ? footer : table).push_back(&item);
    }
    // The table's distinct left edges and tops become the sheet's columns and rows.
    std::set<int> lefts, tops;
    // Empty cells count here although they are skipped below, so a blank column or row of the page
    // keeps its place in the sheet.
    for (const PreparedItem *item : table) {
        lefts.insert(item->rect.x());
        tops.insert(item->rect.y());
    }
    // Sets iterate in ascending order and the size is taken before the insertion, so left edges 0,
    // 80 and 200 become columns 0, 1 and 2. Edges must match to the pixel to share a column.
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
        sheet.cells.push_back({row.at(item->rect.y()), at, item->text,
                               document.styles.at(size_t(item->style)).bold, ReadPrintedNumber(item->text)});
        // Titles span several cells on the page; only one-line texts decide a column's width.
        if (!item->text.contains(QLatin1Char('\n')))
            widths[at] = std::max(widths[at], DisplayWidth(item->text));
    }
    for (int &width : widths)
        width = ColumnWidthFor(width);
    // Writers take a sheet's cells in rows from the top; of two in one cell the later one stands.
    const auto place = [](const ReportSheetCell &cell) { return std::pair(cell.row, cell.column); };
    // The sort has to be stable: cells at the same place keep their page order, which the step
    // below uses to find the later one.
    std::stable_sort(sheet.cells.begin(), sheet.cells.end(),
                     [&](const ReportSheetCell &a, const ReportSheetCell &b) { return place(a) < place(b); });
    // Run backwards, unique keeps the last of equal cells and gathers the survivors at the
    // vector's end. With A and B both at (0,0) and C at (0,1), B and C remain, last.base() points
    // at B and the erase drops A.
    const auto last =
        std::unique(sheet.cells.rbegin(), sheet.cells.rend(),
                    [&](const ReportSheetCell &a, const ReportSheetCell &b) { return place(a) == place(b); });
    sheet.cells.erase(sheet.cells.begin(), last.base());
    sheet.widths = widths;
    sheet.footerParts = SheetFooter(page, footer);
    // Printing follows the placed layout from the document's page setup, whereas the footer is
    // split by the page's own layout, the one its items are positioned in.
    sheet.print = PrintSetup(PlacePage(document.pageSetup, page.layout).layout);
    // The three texts are filled in by one arg call, so a "%2" inside a footer text is not taken
    // for a placeholder, as it would be with chained calls.
    if (!sheet.footerParts.isEmpty())
        sheet.footer = QStringLiteral("&L%1&C%2&R%3")
                           .arg(sheet.footerParts[0], sheet.footerParts[1], sheet.footerParts[2]);
    return sheet;
}

bool WriteReportSheets(const PreparedReport &document, const QString &path, QString *error,
                       const WriteProgress &progress) {
    // Any format other than Xlsx is written as .xls.
    const bool xlsx = WorkbookFormatOf(path) == WorkbookFormat::Xlsx;
    PageWalk walk(document, progress);
    return walk.writeFile(
        path,
        [&](QIODevice &device, QString *reason) {
            // Checked inside the callback so that the message reaches the caller through
            // writeFile, like the other failures.
            if (walk.pageCount() == 0) {
                *reason = QStringLiteral("工作簿中没有工作表");
                return false;
            }
            return xlsx ? WriteXlsxSheets(walk, document, path, device, reason)
                        : WriteXlsSheets(walk, document, path, device, reason);
        },
        error);
}
