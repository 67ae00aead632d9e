#include "output/TablePages.h"

#include "output/ReportWriters.h"

#include "ProgramFolder.h"
#include "ReportFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kTitleBand = 52; // below it, the column titles

const QStringList kClassHeader = {
    QStringLiteral("班级"),     QStringLiteral("人数"),     QStringLiteral("满分"),
    QStringLiteral("平均分"),   QStringLiteral("标准差"),   QStringLiteral("最高分"),
    QStringLiteral("最低分"),   QStringLiteral("中位数"),   QStringLiteral("及格人数"),
    QStringLiteral("及格率"),   QStringLiteral("优秀人数"), QStringLiteral("优秀率"),
    QStringLiteral("低分人数"), QStringLiteral("低分率"),   QStringLiteral("均分差"),
    QStringLiteral("选择题"),   QStringLiteral("填空题"),   QStringLiteral("解答题")};

QStringList ClassRow(int i) {
    QStringList row = {QStringLiteral("高一(%1)班").arg(i), QStringLiteral("52"), QStringLiteral("150")};
    while (row.size() < kClassHeader.size())
        row.append(QStringLiteral("%1.25").arg(100 + i));
    return row;
}

TitledTable Table(const QStringList &header, int rows, const std::function<QStringList(int)> &row) {
    TitledTable table{QStringLiteral("班级成绩分析"), header, {}, {}};
    for (int i = 0; i < rows; ++i)
        table.rows.append(row(i));
    return table;
}

// The items of a page in rows: their texts by top, left to right.
std::map<int, QStringList> Rows(const PreparedPage &page) {
    std::vector<const PreparedItem *> items;
    for (const PreparedItem &item : page.items)
        items.push_back(&item);
    std::stable_sort(items.begin(), items.end(),
                     [](const PreparedItem *a, const PreparedItem *b) { return a->rect.x() < b->rect.x(); });
    std::map<int, QStringList> rows;
    for (const PreparedItem *item : items)
        rows[item->rect.y()].append(item->text);
    return rows;
}

} // namespace

// A long table goes on as many pages as it needs: each begins with the title band and the column titles,
// every row comes once and in order, and a page ends only when the next row would not fit on it.
TEST(TablePages, RowsGoOnOverPagesUnderTheTitleAndTheColumnTitles) {
    const QStringList header = {QStringLiteral("班级"), QStringLiteral("下限"), QStringLiteral("上限"),
                                QStringLiteral("人数"), QStringLiteral("比例")};
    const TitledTable table = Table(header, 130, [](int i) {
        return QStringList{QStringLiteral("%1班").arg(i), QString::number(i), QString::number(i + 10),
                           QString::number(i * 3), QStringLiteral("%1.50%").arg(i)};
    });
    PreparedReport document;
    const TableEnd end = AppendTablePages(&document, table);
    ASSERT_GE(document.pages.size(), 3u);
    EXPECT_EQ(end.page, document.pages.size() - 1);

    QList<QStringList> rows;
    for (const PreparedPage &page : document.pages) {
        EXPECT_EQ(page.layout.orientation(), QPageLayout::Portrait);
        EXPECT_EQ(page.items.front().text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("班级成绩分析"));
        const std::map<int, QStringList> byTop = Rows(page);
        auto row = byTop.find(kTitleBand);
        ASSERT_NE(row, byTop.end());
        EXPECT_EQ(row->second, header);
        int bottom = 0;
        for (++row; row != byTop.end(); ++row)
            rows.append(row->second);
        for (const PreparedItem &item : page.items)
            bottom = std::max(bottom, item.rect.bottom() + 1);
        const double height = ContentPxRect(page.layout).height();
        EXPECT_LE(bottom, height);
        if (&page != &document.pages.back())
            EXPECT_GT(bottom + 18, height) << "room for one more row";
        else
            EXPECT_EQ(bottom, end.bottom);
    }
    EXPECT_EQ(rows, table.rows);
}

// The paper follows the table's width: portrait when it fits, landscape when not, and a table too wide
// for landscape gets two-line column titles and narrower columns. Every text is drawn whole inside its
// cell in the PDF, smaller where the cell is narrower than the text.
TEST(TablePages, ThePaperFollowsTheWidthAndNoTextIsCut) {
    struct Case {
        const char *what;
        TitledTable table;
        QPageLayout::Orientation orientation;
        bool twoLineTitles;
    };
    QStringList wideHeader = kClassHeader;
    for (int g = 1; wideHeader.size() < 40; ++g)
        wideHeader.append(QStringLiteral("第%1大题").arg(g));
    const Case cases[] = {
        {"the band table",
         Table({QStringLiteral("班级"), QStringLiteral("下限"), QStringLiteral("上限"),
                QStringLiteral("人数"), QStringLiteral("比例")},
               3,
               [](int) {
                   return QStringList{QStringLiteral("全体"), "90", "100", "12", "23.08%"};
               }),
         QPageLayout::Portrait, false},
        {"the class table with three groups", Table(kClassHeader, 3, ClassRow), QPageLayout::Landscape,
         false},
        {"forty columns",
         Table(wideHeader, 3,
               [&](int i) {
                   QStringList row = ClassRow(i);
                   while (row.size() < wideHeader.size())
                       row.append(QStringLiteral("123.45"));
                   return row;
               }),
         QPageLayout::Landscape, true},
    };
    ProgramFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PreparedReport document;
        AppendTablePages(&document, c.table);
        ASSERT_EQ(document.pages.size(), 1u);
        const PreparedPage &page = document.pages.front();
        EXPECT_EQ(page.layout.orientation(), c.orientation);
        const double width = ContentPxRect(page.layout).width();
        int titleHeight = 0;
        for (const PreparedItem &item : page.items) {
            EXPECT_GE(item.rect.left(), 0);
            EXPECT_LE(item.rect.right() + 1, width);
            if (item.rect.y() == kTitleBand)
                titleHeight = item.rect.height();
        }
        EXPECT_EQ(titleHeight > 18, c.twoLineTitles) << titleHeight;

        const QString pdf = folder.file(QStringLiteral("table.pdf"));
        ASSERT_TRUE(WriteReportFile(document, pdf));
        ExpectTextsWholeInTheirCells(pdf, document, 0);
    }
}

// A table without rows prints its one line in place of the column titles.
TEST(TablePages, NoRowsPrintTheLineThatSaysSo) {
    TitledTable table{QStringLiteral("数据检查"),
                      {QStringLiteral("类别"), QStringLiteral("考号")},
                      {},
                      QStringLiteral("未发现问题。")};
    PreparedReport document;
    const TableEnd end = AppendTablePages(&document, table);
    ASSERT_EQ(document.pages.size(), 1u);
    EXPECT_EQ(PageTexts(document, 0), QStringList({QStringLiteral("数据检查\n=========================="),
                                                   QStringLiteral("未发现问题。")}));
    EXPECT_EQ(end.bottom, kTitleBand + 18);
}

// A heat map of 60 items is cut between whole columns into parts: each repeats the class column, every cell
// comes once with its fill beneath exactly its own rectangle, and none is narrowed. A part goes below the
// one before, under its caption, where it fits: three classes take one page, thirty a page per part.
TEST(WideTablePages, PartsRepeatTheLeadingColumnStackWhereTheyFitAndKeepEachCellsFill) {
    for (const int classes : {3, 30}) {
        SCOPED_TRACE(classes);
        TitledTable table{QStringLiteral("得分率"), {QStringLiteral("班级")}, {}, QString()};
        for (int item = 1; item <= 60; ++item)
            table.header.append(QString::number(item));
        for (int row = 0; row < classes; ++row) {
            QStringList texts = {QStringLiteral("%1班").arg(row + 1)};
            QList<int> fills = {-1};
            for (int item = 1; item <= 60; ++item) {
                texts.append(QStringLiteral("%1.%2").arg(item).arg(row + 10));
                fills.append(item % 2 ? 150 + item : -1);
            }
            table.rows.append(texts);
            table.fills.append(fills);
        }
        PreparedReport document;
        AppendWideTablePages(&document, table, 1);

        QStringList cells, titles;
        int filled = 0, leading = 0;
        for (size_t p = 0; p < document.pages.size(); ++p) {
            const PreparedPage &page = document.pages[p];
            const int filledBefore = filled;
            // Full parts need the landscape width; the last may fit a portrait page.
            if (p + 1 < document.pages.size()) {
                EXPECT_EQ(page.layout.orientation(), QPageLayout::Landscape) << p;
            }
            for (size_t i = 0; i < page.items.size(); ++i) {
                const PreparedItem &item = page.items[i];
                for (size_t j = i + 1; j < page.items.size(); ++j)
                    EXPECT_FALSE(item.rect.intersects(page.items[j].rect)) << item.text.toStdString();
                if (item.text.startsWith(QStringLiteral("得分率（")))
                    titles.append(item.text.section(QLatin1Char('\n'), 0, 0));
                leading += item.text == QStringLiteral("班级");
                if (!item.text.contains(QLatin1Char('.')))
                    continue;
                cells.append(item.text);
                const int number = item.text.section(QLatin1Char('.'), 0, 0).toInt();
                const auto fill =
                    std::find_if(page.shapes.begin(), page.shapes.end(),
                                 [&](const PreparedShape &s) { return s.rect == QRectF(item.rect); });
                EXPECT_EQ(fill != page.shapes.end(), number % 2 == 1) << item.text.toStdString();
                if (fill != page.shapes.end()) {
                    EXPECT_EQ(fill->fillGrey, 150 + number) << item.text.toStdString();
                    ++filled;
                }
                EXPECT_GE(item.rect.width(), 30) << item.text.toStdString();
            }
            // No fill without its cell.
            EXPECT_EQ(int(page.shapes.size()), filled - filledBefore) << p;
        }
        ASSERT_GT(titles.size(), 1);
        for (qsizetype t = 0; t < titles.size(); ++t)
            EXPECT_EQ(titles[t], QStringLiteral("得分率（%1/%2）").arg(t + 1).arg(titles.size()));
        EXPECT_EQ(leading, titles.size());
        EXPECT_EQ(document.pages.size(), classes == 3 ? size_t(1) : size_t(titles.size()));
        cells.sort();
        QStringList expected;
        for (const QStringList &row : table.rows)
            expected += row.mid(1);
        expected.sort();
        EXPECT_EQ(cells, expected);
        EXPECT_EQ(filled, classes * 30);
    }
}

// A table placed after another goes below it, titled by a caption, when it fits there whole and as
// wide; otherwise it starts a page of its own. Either way nothing overlaps and everything lies inside
// the page.
TEST(TablePages, AShortTableGoesBelowTheOneBeforeWhenItFitsWhole) {
    const QStringList header = {QStringLiteral("项目"), QStringLiteral("数值")};
    const auto rows = [](int i) { return QStringList{QStringLiteral("项目%1").arg(i), QString::number(i)}; };
    struct Case {
        const char *what;
        int firstRows;
        TitledTable second;
        bool below;
    };
    TitledTable wide = Table(kClassHeader, 3, ClassRow);
    wide.title = QStringLiteral("宽表");
    TitledTable shortOne = Table(header, 10, rows);
    shortOne.title = QStringLiteral("短表");
    const Case cases[] = {
        {"a short table below a short one", 10, shortOne, true},
        {"a short table below a page nearly full", 48, shortOne, false},
        {"a landscape table below a portrait one", 10, wide, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PreparedReport document;
        const TableEnd first = AppendTablePages(&document, Table(header, c.firstRows, rows));
        const size_t pagesBefore = document.pages.size();
        const TableEnd end = AppendTablePages(&document, c.second, first);
        EXPECT_EQ(document.pages.size(), c.below ? pagesBefore : pagesBefore + 1);
        EXPECT_EQ(end.page, document.pages.size() - 1);
        const PreparedPage &page = document.pages.back();
        const QString title = c.second.title;
        const auto titled = std::find_if(page.items.begin(), page.items.end(), [&](const PreparedItem &item) {
            return item.text.section(QLatin1Char('\n'), 0, 0) == title;
        });
        ASSERT_NE(titled, page.items.end());
        // Below the first table as a caption of one line, or as the title band of a new page.
        EXPECT_EQ(titled->rect.top() > first.bottom, c.below);
        EXPECT_EQ(titled->text == title, c.below) << titled->text.toStdString();
        const QRectF content(QPointF(0, 0), ContentPxRect(page.layout).size());
        for (size_t i = 0; i < page.items.size(); ++i) {
            EXPECT_TRUE(content.contains(QRectF(page.items[i].rect))) << page.items[i].text.toStdString();
            for (size_t j = i + 1; j < page.items.size(); ++j)
                EXPECT_FALSE(page.items[i].rect.intersects(page.items[j].rect))
                    << page.items[i].text.toStdString();
        }
        // The second table's rows, and the first's too when they share the page.
        const int secondHolds = c.second.rows.first().first() == QStringLiteral("项目0") ? 1 : 0;
        EXPECT_EQ(CountOnPage(document, int(document.pages.size()) - 1, QStringLiteral("项目9")),
                  secondHolds + (c.below ? 1 : 0));
    }
}
