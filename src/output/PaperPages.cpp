#include "output/PaperPages.h"

#include "output/ReportData.h"
#include "output/TablePages.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

QString Points(double value) {
    return PlainText(value, true);
}

// Empty figures print empty.
QString Fixed(const std::optional<double> &value, int decimals) {
    return value ? QString::number(*value, 'f', decimals) : QString();
}

QString PageTitle(const QString &title, const QString &part) {
    return QStringLiteral("%1（%2）").arg(title, part);
}

TitledTable FiguresTable(const QString &title, const PaperFigures &paper) {
    return {PageTitle(title, QStringLiteral("全卷")),
            {QStringLiteral("项目"), QStringLiteral("数值")},
            {
                {QStringLiteral("题数"), QString::number(paper.itemCount)},
                {QStringLiteral("人数"), QString::number(paper.cardCount)},
                {QStringLiteral("满分"), Points(paper.fullMarks)},
                {QStringLiteral("平均分"), Fixed(paper.mean, 2)},
                {QStringLiteral("标准差"), Fixed(paper.standardDeviation, 2)},
                {QStringLiteral("信度 α"), Fixed(paper.reliability, 4)},
                {QStringLiteral("测量标准误"), Fixed(paper.measurementError, 4)},
                {QStringLiteral("分组比例"), QStringLiteral("%1%").arg(paper.groupPercent)},
                {QStringLiteral("分组人数"), QStringLiteral("高分组、低分组各 %1 人").arg(paper.groupSize)},
            },
            QString()};
}

TableEnd AppendItems(PreparedReport *document, const QString &title, const std::vector<ItemFigures> &items,
                     const TableEnd &after) {
    TitledTable table{PageTitle(title, QStringLiteral("小题")),
                      {QStringLiteral("题号"), QStringLiteral("答案"), QStringLiteral("满分"),
                       QStringLiteral("平均分"), QStringLiteral("难度 P(得分率，越大越容易)"),
                       QStringLiteral("区分度 D"), QStringLiteral("评价"), QStringLiteral("相关 r"),
                       QStringLiteral("删除后α"), QStringLiteral("警告")},
                      {},
                      QStringLiteral("没有可分析的小题（答案为“.”或满分为 0 的题不计）。")};
    bool warned = false;
    for (const ItemFigures &item : items) {
        table.rows.append({QString::number(item.number), item.answer, Points(item.fullMarks),
                           Fixed(item.mean, 2), Fixed(item.difficulty, 4), Fixed(item.discrimination, 4),
                           item.discriminationBand, Fixed(item.correlation, 4), Fixed(item.alphaIfDeleted, 4),
                           item.warnings});
        const int fill = item.warnings.isEmpty() ? -1 : kWarningRowGrey;
        table.fills.append(QList<int>(table.header.size(), fill));
        warned = warned || fill >= 0;
    }
    if (warned)
        table.note = QStringLiteral("灰底的行有警告。");
    return AppendTablePages(document, table, after);
}

TableEnd AppendOptions(PreparedReport *document, const QString &title, const PaperAnalysisTables &tables,
                       const TableEnd &after) {
    std::map<int, QString> keyOf;
    for (const ItemFigures &item : tables.items)
        keyOf[item.number] = item.answer;
    TitledTable table{PageTitle(title, QStringLiteral("选项")),
                      {QStringLiteral("题号"), QStringLiteral("选项"), QStringLiteral("人数"),
                       QStringLiteral("高分组"), QStringLiteral("低分组")},
                      {},
                      QStringLiteral("没有单选题的选项。")};
    for (const OptionCount &option : tables.options) {
        const bool isKey = keyOf[option.number] == option.letter;
        table.rows.append({QString::number(option.number),
                           isKey ? option.letter + QStringLiteral("（答案）") : option.letter,
                           QString::number(option.count), QString::number(option.upperCount),
                           QString::number(option.lowerCount)});
    }
    return AppendTablePages(document, table, after);
}

// Classes as rows in the order the rates were stored (the class analysis's), items as columns.
TitledTable ClassRatesTable(const QString &title, const std::vector<ClassItemRate> &rates) {
    QStringList classes;
    std::vector<int> numbers;
    std::map<std::pair<QString, int>, double> rateOf;
    for (const ClassItemRate &rate : rates) {
        if (!classes.contains(rate.className))
            classes.append(rate.className);
        numbers.push_back(rate.number);
        rateOf[{rate.className, rate.number}] = rate.rate;
    }
    std::sort(numbers.begin(), numbers.end());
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
        QList<int> fills = {-1};
        for (const int number : numbers) {
            const auto found = rateOf.find({name, number});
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
    figures.landscape = WideTableOrientation(rates) == QPageLayout::Landscape;
    PreparedReport together = *document;
    *end = AppendWideTablePages(&together, rates, 1, AppendTablePages(&together, figures));
    if (together.pages.size() != document->pages.size() + 1)
        return false;
    *document = std::move(together);
    return true;
}

} // namespace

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
        if (!item.difficulty || !item.discrimination)
            continue;
        plot.points.push_back({*item.difficulty, *item.discrimination, QString::number(item.number)});
        plot.yAxis.from = std::min(plot.yAxis.from, std::floor(*item.discrimination * 10) / 10);
        plot.yAxis.to = std::max(plot.yAxis.to, std::ceil(*item.discrimination * 10) / 10);
    }
    plot.yAxis.from = std::max(plot.yAxis.from, -1.0);
    plot.yAxis.to = std::min(plot.yAxis.to, 1.0);
    if (plot.yAxis.to - plot.yAxis.from > 1)
        plot.yAxis.step = 0.2;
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
    if (!together)
        end = AppendTablePages(document, figures);
    end = AppendItems(document, title, tables.items, end);
    end = AppendOptions(document, title, tables, end);
    end = AppendScatterPlot(document, PageTitle(title, QStringLiteral("难度与区分度")),
                            DifficultyDiscriminationPlot(tables.items), end);
    if (!together)
        AppendWideTablePages(document, rates, 1, end);
}
