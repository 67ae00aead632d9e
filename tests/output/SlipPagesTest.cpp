#include "output/SlipPages.h"

#include "output/PreparedReportFile.h"
#include "output/ReportWriters.h"

#include "LaidOutPages.h"
#include "ProgramFolder.h"
#include "ReportFixtures.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

KeyEntry Entry(int number, char answer, double score, char kind, double partial = 0) {
    return {number, answer, score, kind, partial};
}

// Six questions: three single choice, a multiple choice worth 4 with 2 for part of it, one without a key
// answer and one worth nothing.
const PaperKey kKey = {Entry(1, 'A', 2, 'S'),    Entry(2, 'B', 2, 'S'), Entry(3, 'C', 2, 'S'),
                       Entry(4, 'G', 4, 'M', 2), Entry(5, '.', 2, 'S'), Entry(6, 'D', 0, 'S')};

struct Card {
    const char *answers;
    std::vector<double> marks;
};

// Slips of these cards, two groups, planned into a document.
PreparedReport SlipDocument(const std::vector<Card> &cards, int *perPage = nullptr) {
    const auto read = [cards](qint64 first, qint64 count, std::vector<SlipCard> *slips, QString *) {
        slips->resize(size_t(count));
        for (qint64 i = 0; i < count; ++i) {
            const Card &card = cards[size_t(first + i)];
            SlipCard &slip = (*slips)[size_t(i)];
            slip.examNumber = QStringLiteral("K%1").arg(first + i + 1);
            slip.name = QStringLiteral("学生");
            slip.className = QStringLiteral("一班");
            slip.total = 0;
            for (const double mark : card.marks)
                slip.total += mark;
            slip.groupScores = {slip.total, 0};
            slip.answers = card.answers;
            slip.key = &kKey;
            slip.marks = card.marks;
        }
        return true;
    };
    auto pages = std::make_shared<SlipPages>(QStringLiteral("期中  成绩单"),
                                             QStringList({QStringLiteral("单选"), QStringLiteral("多选")}),
                                             int(kKey.size()), qint64(cards.size()), read);
    if (perPage)
        *perPage = pages->slipsPerPage();
    PreparedReport document;
    SlipPages::plan(pages, &document);
    return document;
}

// The 作答 cell of question `number` (from 1) on the slip whose exam number is `examNumber`.
QRect AnswerCell(const PreparedPage &page, const QString &examNumber, int number) {
    const auto slip = std::find_if(page.items.begin(), page.items.end(),
                                   [&](const PreparedItem &item) { return item.text == examNumber; });
    const auto label = std::find_if(
        slip, page.items.end(), [](const PreparedItem &item) { return item.text == QStringLiteral("作答"); });
    // The question's number stands in the row above, in the labels' style.
    for (auto item = slip; label != page.items.end() && item != page.items.end(); ++item) {
        if (item->text == QString::number(number) && item->style == label->style &&
            item->rect.top() + item->rect.height() == label->rect.top())
            return item->rect.translated(0, item->rect.height());
    }
    ADD_FAILURE() << "no answer cell " << number;
    return {};
}

bool Shaded(const PreparedPage &page, const QRect &cell) {
    return std::any_of(page.shapes.begin(), page.shapes.end(), [&](const PreparedShape &shape) {
        return shape.kind == PreparedShape::Kind::Rectangle && shape.fillGrey >= 0 && shape.fillGrey < 255 &&
               shape.rect == QRectF(cell);
    });
}

// A right answer, a wrong one, no answer, part of a multiple choice, and the two questions nothing can
// be lost on; the second card also has codes that are neither a letter nor ".".
const std::vector<Card> kCards = {{"AC.HBA", {2, 0, 0, 2, 0, 0}}, {"a>CG*.", {0, 0, 2, 4, 0, 0}}};

} // namespace

// An answer that lost marks (wrong, missing or only partly right) is shaded; a right one, and one on a
// question without a key answer or worth nothing, is not. Each slip's legend says what "." means and names
// the other codes of the reader it shows, as they came.
TEST(SlipPages, AnswersThatLostMarksAreShadedAndTheLegendNamesTheCodesShown) {
    const PreparedReport document = SlipDocument(kCards);
    ASSERT_EQ(document.pages.size(), 1u);
    const PreparedPage page = LaidOutPage(document, 0);
    struct Case {
        const char *examNumber;
        int question;
        bool shaded;
        const char *shown;
    };
    const Case cases[] = {
        {"K1", 1, false, "A"}, {"K1", 2, true, "C"},    {"K1", 3, true, "."},  {"K1", 4, true, "AB"},
        {"K1", 5, false, "B"}, {"K1", 6, false, "A"},   {"K2", 1, true, "a"},  {"K2", 2, true, ">"},
        {"K2", 3, false, "C"}, {"K2", 4, false, "ABC"}, {"K2", 5, false, "*"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.examNumber << " " << c.question);
        const QRect cell = AnswerCell(page, QString::fromLatin1(c.examNumber), c.question);
        EXPECT_EQ(Shaded(page, cell), c.shaded);
        const auto item = std::find_if(page.items.begin(), page.items.end(),
                                       [&](const PreparedItem &i) { return i.rect == cell; });
        ASSERT_NE(item, page.items.end());
        EXPECT_EQ(item->text, QString::fromLatin1(c.shown));
    }
    QStringList legends, keys;
    for (const PreparedItem &item : page.items) {
        if (item.text.contains(QStringLiteral("未作答")))
            legends.append(item.text);
        if (item.text == QStringLiteral("无"))
            keys.append(item.text);
    }
    EXPECT_EQ(legends, QStringList({QStringLiteral("“.”未作答；灰底为失分"),
                                    QStringLiteral("“.”未作答；“a”“>”“*”照读卡原样；灰底为失分")}));
    EXPECT_EQ(keys.size(), 2) << "the question without a key answer says so on each slip";
}

// Each page holds its own cards, laid out when asked for, in order and as many as the page takes; the
// slips' document saved and opened again keeps the cut lines and the shading.
TEST(SlipPages, PagesHoldTheirOwnCardsAndASavedReportKeepsTheShapes) {
    std::vector<Card> cards;
    for (int i = 0; i < 23; ++i)
        cards.push_back(kCards[size_t(i % 2)]);
    int perPage = 0;
    const PreparedReport document = SlipDocument(cards, &perPage);
    ASSERT_GT(perPage, 1);
    ASSERT_EQ(document.pages.size(), size_t((23 + perPage - 1) / perPage));
    QStringList numbers;
    for (const PreparedPage &page : LaidOutPages(document)) {
        for (size_t i = 0; i + 1 < page.items.size(); ++i)
            if (page.items[i].text == QStringLiteral("考号"))
                numbers.append(page.items[i + 1].text);
    }
    QStringList expected;
    for (int i = 1; i <= 23; ++i)
        expected.append(QStringLiteral("K%1").arg(i));
    EXPECT_EQ(numbers, expected);

    ProgramFolder folder;
    const QString saved = folder.file(QStringLiteral("成绩单.qmr"));
    QString error;
    ASSERT_TRUE(SavePreparedReport(document, saved, &error)) << error.toStdString();
    PreparedReport loaded;
    ASSERT_TRUE(LoadPreparedReport(saved, &loaded, &error)) << error.toStdString();
    ASSERT_EQ(loaded.pages.size(), document.pages.size());
    for (int p = 0; p < int(loaded.pages.size()); ++p) {
        const PreparedPage page = LaidOutPage(document, p);
        EXPECT_FALSE(page.shapes.empty());
        EXPECT_EQ(loaded.pages[size_t(p)].shapes, page.shapes) << p;
    }
}

// In the PDF, as poppler reads and renders it: the legend is there as text, and an answer that lost its
// marks is grey while a right one is white.
TEST(SlipPages, ThePdfShowsTheLegendAndTheShading) {
    const PreparedReport document = SlipDocument(kCards);
    ProgramFolder folder;
    const QString pdf = folder.file(QStringLiteral("成绩单.pdf"));
    ASSERT_TRUE(WriteReportFile(document, pdf));
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("未作答"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("照读卡原样"))) << text.toStdString();

    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("72"),
                                         QStringLiteral("-png"), pdf, folder.file(QStringLiteral("slips"))});
    const QImage image(folder.file(QStringLiteral("slips-1.png")));
    ASSERT_FALSE(image.isNull());
    const PreparedPage page = LaidOutPage(document, 0);
    const QPointF origin = ContentPxRect(page.layout).topLeft();
    // Beside the letter, inside the cell: the mean grey of the cell's left edge strip.
    const auto greyOf = [&](const QRect &cell) {
        int sum = 0, count = 0;
        for (double y = cell.top() + 3; y < cell.bottom() - 2; y += 1.33) {
            sum += qGray(image.pixel(((origin + QPointF(cell.left() + 3, y)) * 0.75).toPoint()));
            ++count;
        }
        return sum / count;
    };
    EXPECT_NEAR(greyOf(AnswerCell(page, QStringLiteral("K1"), 2)), 200, 12);
    EXPECT_GT(greyOf(AnswerCell(page, QStringLiteral("K1"), 1)), 245);
}
