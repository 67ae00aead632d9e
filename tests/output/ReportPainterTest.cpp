#include "output/ReportPainter.h"

#include "output/ReportTemplate.h"
#include "output/ReportWriters.h"

#include "ProgramFolder.h"
#include "ReportFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace {

// A text in the score report's cell of that name; it must be read whole at no less than `minPoints`.
struct CellCase {
    const char *cell;
    QString text;
    double minPoints;
};

const CellCase kCases[] = {
    {"nameValue", QStringLiteral("欧阳娜娜丽莎贝拉"), 5},         // a name of 8 characters
    {"nameValue", QStringLiteral("Alexander Hamilton"), 5},       // broken at its space
    {"rankValue", QStringLiteral("1234567"), 7},                  // a 7-digit rank
    {"totalValue", QStringLiteral("1234567.89"), 6.5},            // a total with two decimals
    {"examNumberValue", QStringLiteral("123456789012345678"), 5}, // the longest exam number
    {"groupCaption1", QStringLiteral("第一部分阅读理解题目"), 5}, // a group title of 10 characters
    {"nameValue", QStringLiteral("张三"), 9.8},                   // fits: keeps the style's 10 pt
};

} // namespace

// A text wider than its cell is drawn smaller (on two lines where that leaves it larger), never cut: the
// glyphs poppler reads back from the PDF lie inside the cell's frame and make up the whole text.
TEST(ReportPainter, TextsWiderThanTheirCellsAreDrawnWholeInsideThem) {
    ReportTemplate reportTemplate;
    QString error;
    ASSERT_TRUE(ReportTemplate::loadDefault(&reportTemplate, &error)) << error.toStdString();
    PreparedReport document;
    document.styles = reportTemplate.styles();
    PreparedPage page{reportTemplate.pages().front().layout, {}};
    constexpr int kRowPitch = 30; // rows apart, so that no word reaches into another case's row
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        const ReportCell *cell = reportTemplate.findCell(QString::fromLatin1(kCases[i].cell));
        ASSERT_NE(cell, nullptr) << kCases[i].cell;
        page.items.push_back(
            {QRect(cell->x, i * kRowPitch, cell->width, cell->height), kCases[i].text, cell->style});
    }
    document.pages.push_back(page);

    ProgramFolder folder;
    QStringList written;
    ASSERT_TRUE(WriteReport(document, folder.file(QStringLiteral("cells.pdf")), &written, &error))
        << error.toStdString();
    const QList<PdfWord> words = PdfWords(folder.file(QStringLiteral("cells.pdf")), 1);
    const QPointF origin = ContentPxRect(page.layout).topLeft();
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const CellCase &c = kCases[i];
        SCOPED_TRACE(c.text.toStdString());
        const PreparedItem &item = page.items[i];
        const QRectF cell = CellInPoints(origin, item);
        QString drawn;
        for (const PdfWord &w : words) {
            if (!cell.contains(QPointF(cell.center().x(), w.box.center().y())))
                continue;
            drawn += w.text;
            ExpectWordInCell(w, cell);
            // poppler's box is as tall as the font's size and a little more.
            EXPECT_GE(w.box.height(), c.minPoints) << w.text.toStdString();
        }
        EXPECT_EQ(drawn, QString(c.text).remove(QLatin1Char(' ')));
    }

    // The HTML page gives the same texts the same smaller sizes and line breaks, whole.
    ASSERT_TRUE(WriteReport(document, folder.file(QStringLiteral("cells.html")), &written, &error))
        << error.toStdString();
    const QString html = QString::fromUtf8(FileBytes(folder.file(QStringLiteral("cells.html"))));
    static const QRegularExpression cellDiv(
        QStringLiteral(R"re(font-size:([\d.]+)pt;[^>]*>([^<]*)</div>)re"));
    QStringList texts, expected;
    for (auto it = cellDiv.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double points = m.captured(1).toDouble();
        QString text = m.captured(2);
        EXPECT_EQ(points < 10, text != QStringLiteral("张三")) << text.toStdString() << " " << points;
        EXPECT_GE(points, 4.5) << text.toStdString();
        texts.append(text.remove(QLatin1Char('\n')).remove(QLatin1Char(' ')));
    }
    for (const CellCase &c : kCases)
        expected.append(QString(c.text).remove(QLatin1Char(' ')));
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(html.contains(QStringLiteral(">Alexander\nHamilton</div>"))) << html.toStdString();
}
