/*
 * Lays out the paper quality analysis as report pages: the paper's figures, the items, the
 * options, a scatter plot of difficulty against discrimination, and the classes' rates per item.
 * Each table is first built as titled text rows, with grey fills where cells need them, and then
 * appended to the document. Each append takes the end of the previous part and returns its own, so
 * the order of the calls is the order on paper. The rates table moves up to the figures' page when
 * both fit there.
 */
#include "output/PaperPages.h"

#include "output/FigureText.h"
#include "output/ReportData.h"
#include "output/TablePages.h"
#include "store/PaperTables.h"
#include "store/Tables.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

QString PageTitle(const QString &title, const QString &part) {
    return QStringLiteral("%1（%2）").arg(title, part);
}

// The paper's figures down the page, each beside its caption.
TitledTable FiguresTable(const QString &title, const PaperFigures &paper) {
    TitledTable table{PageTitle(title, QStringLiteral("全卷")),
                      {QStringLiteral("项目"), QStringLiteral("数值")},
                      {},
                      QString()};
    const RowColumns<PaperFigures> columns = PaperFiguresColumns();
    const QStringList texts = ReportTexts(columns, paper);
    const QStringList captions = ReportCaptions(columns);
    // Captions and texts both come from the same column list and skip the same unreported columns,
    // so index i names the same figure in both.
    for (qsizetype i = 0; i < captions.size(); ++i)
        table.rows.append({captions.at(i), texts.at(i)});
    return table;
}

TableEnd AppendItems(PreparedReport *document, const QString &title, const std::vector<ItemFigures> &items,
                     const TableEnd &after) {
    const RowColumns<ItemFigures> columns = ItemFiguresColumns();
    TitledTable table{PageTitle(title, QStringLiteral("小题")),
                      ReportCaptions(columns),
                      {},
                      QStringLiteral("没有可分析的小题（答案为“.”或满分为 0 的题不计）。")};
    bool warned = false;
    for (const ItemFigures &item : items) {
        table.rows.append(ReportTexts(columns, item));
        const int fill = item.warnings.isEmpty() ? -1 : kWarningRowGrey;
        // One list per row with one entry per column, so fills must be appended in step with the
        // rows. -1 leaves a cell without grey.
        table.fills.append(QList<int>(table.header.size(), fill));
        warned = warned || fill >= 0;
    }
    if (warned)
        table.note = QStringLiteral("灰底的行有警告。");
    return AppendTablePages(document, table, after);
}

TableEnd AppendOptions(PreparedReport *document, const QString &title, const PaperAnalysisTables &tables,
                       const TableEnd &after) {
    // Each item's answer by its number, so that the options, which carry only the number, can be
    // compared with it.
    std::map<int, QString> keyOf;
    for (const ItemFigures &item : tables.items)
        keyOf[item.number] = item.answer;
    const RowColumns<OptionCount> columns = OptionCountColumns();
    TitledTable table{PageTitle(title, QStringLiteral("选项")),
                      ReportCaptions(columns),
                      {},
                      QStringLiteral("没有单选题的选项。")};
    // The key's letter says so.
    const qsizetype letterAt = OptionCountTableLayout().columnNames().indexOf(kOptionLetterColumn);
    for (const OptionCount &option : tables.options) {
        QStringList texts = ReportTexts(columns, option);
        // The whole answer must equal the letter, so an answer of several letters marks none of
        // its options. An option whose item is not in the table is compared with an empty answer.
        if (keyOf[option.number] == option.letter)
            texts[letterAt] += QStringLiteral("（答案）");
        table.rows.append(texts);
    }
    return AppendTablePages(document, table, after);
}

// Classes as rows in the order the rates were stored (the class analysis's), items as columns.
TitledTable ClassRatesTable(const QString &title, const std::vector<ClassItemRate> &rates) {
    QStringList classes;
    std::vector<int> numbers;
    std::map<std::pair<QString, int>, double> rateOf;
    for (const ClassItemRate &rate : rates) {
        // The list keeps classes in the order they first appear; taking them from the map below
        // would sort them by name.
        if (!classes.contains(rate.className))
            classes.append(rate.className);
        numbers.push_back(rate.number);
        // A class and item that occur twice keep the last rate.
        rateOf[{rate.className, rate.number}] = rate.rate;
    }
    std::sort(numbers.begin(), numbers.end());
    // std::unique drops only neighbouring duplicates, so the sort must come first. Items 2, 1, 2
    // become the columns 1, 2.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());

    TitledTable table{PageTitle(title, QStringLiteral("各班小题得分率 %")),
                      {QStringLiteral("班级")},
                      {},
                      QStringLiteral("没有班级的小题得分率。"),
                      {},
                      QStringLiteral("颜色越深，得分率越低。")};
    for (const int number : numbers)
        table.header.append(QString::number(number));
    for (const QString &name : classes) {
        QStringList row = {name};
        // The class name's own cell stays without fill.
        QList<int> fills = {-1};
        for (const int number : numbers) {
            const auto found = rateOf.find({name, number});
            // A class without a rate for an item gets an empty, unfilled cell, which keeps it
            // apart from a real rate of 0, printed “0.00” on the darkest grey.
            row.append(found == rateOf.end() ? QString() : QString::number(found->second, 'f', 2));
            fills.append(found == rateOf.end() ? -1 : RateGrey(found->second));
        }
        table.rows.append(row);
        table.fills.append(fills);
    }
    return table;
}

// The paper's figures and the classes' rates on one page in the rates' orientation, when they fit there
// together, so that neither takes a page of its own that it leaves mostly empty. False, with nothing
// appended, when they do not.
bool AppendFiguresWithClassRates(PreparedReport *document, TitledTable figures, const TitledTable &rates,
                                 TableEnd *end) {
    // The figures take the orientation of the rates, since the two are to share a page.
    figures.landscape = WideTableOrientation(rates) == QPageLayout::Landscape;
    // The trial layout runs on a copy, so a failed attempt leaves the document untouched.
    PreparedReport together = *document;
    *end = AppendWideTablePages(&together, rates, 1, AppendTablePages(&together, figures));
    // Exactly one added page means that both tables fitted on it. Otherwise `*end` still describes
    // the discarded copy, and the caller must replace it before appending anything more.
    if (together.pages.size() != document->pages.size() + 1)
        return false;
    *document = std::move(together);
    return true;
}

} // namespace

// The grey level for a rate in percent, lighter as the rate rises: 0 gives 150, 62.5 gives 213 and
// 100 gives 250. Rates outside 0 to 100 are clamped, so the result stays within 150 to 250.
int RateGrey(double rate) {
    return 150 + int(std::lround(std::clamp(rate, 0.0, 100.0)));
}

ScatterPlot DifficultyDiscriminationPlot(const std::vector<ItemFigures> &items) {
    ScatterPlot plot{QStringLiteral("难度–区分度散点图"),
                     {QStringLiteral("难度 P（得分率，越大越容易）"), 0, 1, 0.1},
                     {QStringLiteral("区分度 D"), 0, 0.5, 0.1},
                     {},
                     {}};
    for (const ItemFigures &item : items) {
        // An item that lacks either figure has no place in the plot and is left out.
        if (!item.difficulty || !item.discrimination)
            continue;
        plot.points.push_back({*item.difficulty, *item.discrimination, QString::number(item.number)});
        // The axis starts as 0 to 0.5 and only grows, outward to whole tenths: a discrimination of
        // -0.15 moves the lower end to -0.2, and 0.57 moves the upper end to 0.6.
        plot.yAxis.from = std::min(plot.yAxis.from, std::floor(*item.discrimination * 10) / 10);
        plot.yAxis.to = std::max(plot.yAxis.to, std::ceil(*item.discrimination * 10) / 10);
    }
    plot.yAxis.from = std::max(plot.yAxis.from, -1.0);
    plot.yAxis.to = std::min(plot.yAxis.to, 1.0);
    // A range wider than 1, such as -0.2 to 0.9, gets steps twice as large, which keeps the number
    // of axis marks down.
    if (plot.yAxis.to - plot.yAxis.from > 1)
        plot.yAxis.step = 0.2;
    // The bands meet at their limits and cover -1 to 1, the widest range the axis can take after
    // the clamping above. Their grey gets lighter as discrimination improves.
    plot.bands = {{-1, 0.2, 190, QStringLiteral("差")},
                  {0.2, 0.3, 212, QStringLiteral("中")},
                  {0.3, 0.4, 232, QStringLiteral("良")},
                  {0.4, 1, 250, QStringLiteral("优")}};
    return plot;
}

void AppendPaperPages(PreparedReport *document, const QString &title, const PaperAnalysisTables &tables) {
    // Each part below the one before where it fits whole. The classes' rates go with the paper's figures
    // when they fit together, and otherwise last, so that the items can follow the figures.
    const TitledTable figures = FiguresTable(title, tables.paper);
    const TitledTable rates = ClassRatesTable(title, tables.classRates);
    TableEnd end;
    const bool together = AppendFiguresWithClassRates(document, figures, rates, &end);
    // The failed attempt appended nothing, so the figures are laid out here on their own, and
    // `end` is set anew for the items.
    if (!together)
        end = AppendTablePages(document, figures);
    end = AppendItems(document, title, tables.items, end);
    end = AppendOptions(document, title, tables, end);
    end = AppendScatterPlot(document, PageTitle(title, QStringLiteral("难度与区分度")),
                            DifficultyDiscriminationPlot(tables.items), end);
    // When the rates already share the figures' page, appending them here would print them twice.
    if (!together)
        AppendWideTablePages(document, rates, 1, end);
}
