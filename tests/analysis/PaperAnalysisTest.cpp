#include "analysis/PaperAnalysis.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct TestCard {
    qint64 id;
    std::string answers;
    std::vector<double> marks; // per question of the key
    int classIndex;
};

KeyEntry Entry(int number, char answer, double score, char kind, double partial = 0) {
    return {number, answer, score, kind, partial};
}

// Q3 is multiple choice worth 4 with 2 for part of it; Q5 has no answer and is no item.
PaperKey FixtureKey() {
    return {Entry(1, 'A', 2, 'S'), Entry(2, 'B', 2, 'S'), Entry(3, 'F', 4, 'M', 2), Entry(4, 'C', 2, 'S'),
            Entry(5, '.', 2, 'S')};
}

// Totals 10, 6, 8, 4, 4, 2: cards 4 and 5 tie at the boundary of the lower group, which card 5 (the
// higher ID) joins.
std::vector<TestCard> FixtureCards() {
    return {{1, "ABFC.", {2, 2, 4, 2, 0}, 0}, {2, "ABAD.", {2, 2, 2, 0, 0}, 0},
            {3, "CBFC.", {0, 2, 4, 2, 0}, 0}, {4, "AC.C.", {2, 0, 0, 2, 0}, 1},
            {5, "BBAA.", {0, 2, 2, 0, 0}, 1}, {6, "AD.B.", {2, 0, 0, 0, 0}, 1}};
}

PaperAnalysisTables Analyze(const PaperKey &key, const std::vector<TestCard> &cards, int percent = 27) {
    PaperAnalyzer analyzer(key, percent);
    std::vector<double> totals;
    for (const TestCard &card : cards) {
        double total = 0;
        for (const double mark : card.marks)
            total += mark;
        totals.push_back(total);
    }
    analyzer.chooseGroups(totals);
    for (const TestCard &card : cards)
        analyzer.addCard(card.classIndex, card.answers, card.marks.data());
    PaperAnalysisTables tables;
    QString error;
    EXPECT_TRUE(analyzer.finish({QStringLiteral("一班"), QStringLiteral("二班")}, &tables, &error))
        << error.toStdString();
    return tables;
}

TEST(PaperAnalysisTest, HandComputedFixtureGivesEveryFigure) {
    const PaperAnalysisTables t = Analyze(FixtureKey(), FixtureCards());
    EXPECT_EQ(t.paper.itemCount, 4);
    EXPECT_EQ(t.paper.cardCount, 6);
    EXPECT_EQ(t.paper.fullMarks, 10);
    EXPECT_EQ(t.paper.mean, 5.67);               // 34 / 6
    EXPECT_EQ(t.paper.standardDeviation, 2.69);  // √(65/9)
    EXPECT_EQ(t.paper.reliability, 0.3282);      // 4/3 × (1 − (8/9+5/9+2+1)/(65/9))
    EXPECT_EQ(t.paper.measurementError, 2.2027); // √(65/9 × (1 − α))
    EXPECT_EQ(t.paper.groupSize, 2);             // round(0.27 × 6)

    struct Expected {
        int number;
        double mean, p, d;
        const char *band;
        std::optional<double> r, alphaWithout;
        const char *warnings;
    };
    const Expected expected[] = {
        // The options run to D, the highest letter chosen; C's one card more in the upper group is chance.
        {1, 1.33, 0.6667, 0, "差", -0.4029, 0.7013, "干扰项无人选（D）"},
        {2, 1.33, 0.6667, 0.5, "优", 0.4417, 0, "干扰项无人选（A）"},
        {3, 2, 0.5, 0.75, "优", 0.5941, -0.7059, ""},
        {4, 1, 0.5, 1, "优", 0.3015, 0.1364, ""},
    };
    ASSERT_EQ(t.items.size(), std::size(expected));
    for (size_t i = 0; i < t.items.size(); ++i) {
        const ItemFigures &row = t.items[i];
        const Expected &want = expected[i];
        SCOPED_TRACE(want.number);
        EXPECT_EQ(row.number, want.number);
        EXPECT_EQ(row.mean, want.mean);
        EXPECT_EQ(row.difficulty, want.p);
        EXPECT_EQ(row.discrimination, want.d);
        EXPECT_EQ(row.discriminationBand, QString::fromUtf8(want.band));
        EXPECT_EQ(row.correlation, want.r);
        EXPECT_EQ(row.alphaIfDeleted, want.alphaWithout);
        EXPECT_EQ(row.warnings, QString::fromUtf8(want.warnings));
    }
    // A multiple-choice key shows its letters, as the correct-rate table does.
    EXPECT_EQ(t.items[0].answer, QStringLiteral("A"));
    EXPECT_EQ(t.items[2].answer, QStringLiteral("BC"));
    EXPECT_EQ(t.items[2].fullMarks, 4);

    // Upper group cards 1 and 3, lower group 5 and 6.
    const std::vector<std::tuple<int, QString, qint64, qint64, qint64>> options = {
        {1, "A", 4, 1, 1}, {1, "B", 1, 0, 1}, {1, "C", 1, 1, 0}, {2, "B", 4, 2, 1}, {2, "C", 1, 0, 0},
        {2, "D", 1, 0, 1}, {4, "A", 1, 0, 1}, {4, "B", 1, 0, 1}, {4, "C", 3, 2, 0}, {4, "D", 1, 0, 0}};
    ASSERT_EQ(t.options.size(), options.size());
    for (size_t i = 0; i < options.size(); ++i) {
        const OptionCount &o = t.options[i];
        EXPECT_EQ(std::make_tuple(o.number, o.letter, o.count, o.upperCount, o.lowerCount), options[i]) << i;
    }

    const std::vector<std::tuple<QString, int, double>> rates = {
        {"一班", 1, 66.67}, {"一班", 2, 100},   {"一班", 3, 83.33}, {"一班", 4, 66.67},
        {"二班", 1, 66.67}, {"二班", 2, 33.33}, {"二班", 3, 16.67}, {"二班", 4, 33.33}};
    ASSERT_EQ(t.classRates.size(), rates.size());
    for (size_t i = 0; i < rates.size(); ++i)
        EXPECT_EQ(std::make_tuple(t.classRates[i].className, t.classRates[i].number, t.classRates[i].rate),
                  rates[i])
            << i;
}

TEST(PaperAnalysisTest, GroupSizeFollowsTheFractionHalvesUpAtLeastOne) {
    // N, percent, n: 0.25 × 6 = 1.5 rounds up; 0.27 × 3 = 0.81 rounds to 1; 0.33 × 6 = 1.98.
    const std::vector<std::tuple<size_t, int, qint64>> cases = {{6, 25, 2}, {6, 33, 2}, {3, 27, 1},
                                                                {1, 27, 1}, {2, 25, 1}, {6, 27, 2}};
    for (const auto &[count, percent, size] : cases) {
        std::vector<TestCard> cards = FixtureCards();
        cards.resize(count);
        EXPECT_EQ(Analyze(FixtureKey(), cards, percent).paper.groupSize, size) << count << " " << percent;
    }
}

TEST(PaperAnalysisTest, ThreeCardsMakeGroupsOfOne) {
    std::vector<TestCard> cards = FixtureCards();
    cards.resize(3); // totals 10, 6, 8: card 1 upper, card 2 lower
    const PaperAnalysisTables t = Analyze(FixtureKey(), cards);
    // Q4: card 1 has 2, card 2 has 0; Q1: both 2.
    EXPECT_EQ(t.items[3].discrimination, 1);
    EXPECT_EQ(t.items[0].discrimination, 0);
    EXPECT_EQ(t.items[2].discrimination, 0.5); // 4 − 2 of 4
}

TEST(PaperAnalysisTest, FiguresWithoutVarianceAreEmpty) {
    {
        std::vector<TestCard> cards = FixtureCards();
        cards.resize(1);
        const PaperAnalysisTables t = Analyze(FixtureKey(), cards);
        EXPECT_EQ(t.paper.mean, 10);
        EXPECT_EQ(t.paper.standardDeviation, 0);
        EXPECT_FALSE(t.paper.reliability);
        EXPECT_FALSE(t.paper.measurementError);
        for (const ItemFigures &row : t.items) {
            EXPECT_EQ(row.discrimination, 0); // the one card is both groups
            EXPECT_FALSE(row.correlation);
            EXPECT_FALSE(row.alphaIfDeleted);
            EXPECT_EQ(row.difficulty, 1);
        }
    }
    {
        std::vector<TestCard> cards(4, FixtureCards()[1]);
        for (size_t i = 0; i < cards.size(); ++i)
            cards[i].id = qint64(i) + 1;
        const PaperAnalysisTables t = Analyze(FixtureKey(), cards);
        EXPECT_FALSE(t.paper.reliability);
        EXPECT_FALSE(t.paper.measurementError);
        EXPECT_EQ(t.paper.standardDeviation, 0);
        for (const ItemFigures &row : t.items)
            EXPECT_FALSE(row.correlation);
    }
    {
        // Everyone right on Q2: its r is empty; the others still correlate.
        const PaperAnalysisTables t = Analyze(FixtureKey(), [] {
            std::vector<TestCard> cards = FixtureCards();
            for (TestCard &card : cards) {
                card.answers[1] = 'B';
                card.marks[1] = 2;
            }
            return cards;
        }());
        EXPECT_FALSE(t.items[1].correlation);
        EXPECT_EQ(t.items[1].difficulty, 1);
        EXPECT_EQ(t.items[1].discrimination, 0);
        EXPECT_TRUE(t.items[2].correlation);
        EXPECT_TRUE(t.paper.reliability);
    }
}

TEST(PaperAnalysisTest, WrongKeyIsWarned) {
    // The key says D for Q4, but the strong cards chose C: only the weak ones earn it.
    PaperKey key = FixtureKey();
    key[3].answer = 'D';
    std::vector<TestCard> cards = FixtureCards();
    for (TestCard &card : cards)
        card.marks[3] = card.answers[3] == 'D' ? 2 : 0;
    cards[1].answers[3] = 'A';
    cards[1].marks[3] = 0;
    cards[5].answers[3] = 'D';
    cards[5].marks[3] = 2;
    const PaperAnalysisTables t = Analyze(key, cards);
    ASSERT_TRUE(t.items[3].correlation);
    EXPECT_LT(*t.items[3].correlation, 0);
    EXPECT_LT(*t.items[3].discrimination, 0);
    EXPECT_TRUE(t.items[3].warnings.startsWith(kWarningWrongKey)) << t.items[3].warnings.toStdString();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(t.items[i].warnings.contains(kWarningWrongKey)) << i;
}

// Single-choice cards of these answers, each marked 1 where it gives the key's answer.
std::vector<TestCard> ChoiceCards(const PaperKey &key, const std::vector<std::string> &answers) {
    std::vector<TestCard> cards;
    for (const std::string &given : answers) {
        TestCard card{qint64(cards.size()) + 1, given, {}, 0};
        for (size_t q = 0; q < key.size(); ++q)
            card.marks.push_back(q < given.size() && given[q] == key[q].answer ? key[q].score : 0);
        cards.push_back(card);
    }
    return cards;
}

// A wrong letter is said to draw the upper group only when the upper group chose it more often than the
// lower one by at least 2 cards and a tenth of the group; a card or two is chance.
TEST(PaperAnalysisTest, TheUpperGroupIsDrawnOnlyByAClearMargin) {
    // Q2 and Q3 decide the groups: the upper quarter has both, the middle half Q3, the lower quarter
    // neither. Q1 is the item looked at: its key A, the distractor D.
    const PaperKey key = {Entry(1, 'A', 1, 'S'), Entry(2, 'B', 10, 'S'), Entry(3, 'C', 5, 'S')};
    struct Case {
        int groupSize;
        int upperChoseD, lowerChoseD;
        bool warned;
    };
    const Case cases[] = {{10, 1, 0, false}, {10, 2, 1, false}, {10, 2, 0, true}, {10, 3, 1, true},
                          {50, 5, 1, false}, {50, 6, 1, true},  {50, 9, 9, false}};
    for (const Case &c : cases) {
        std::vector<std::string> answers;
        for (int i = 0; i < c.groupSize; ++i)
            answers.push_back(std::string(i < c.upperChoseD ? "D" : "A") + "BC");
        for (int i = 0; i < 2 * c.groupSize; ++i)
            answers.push_back("ACC");
        for (int i = 0; i < c.groupSize; ++i)
            answers.push_back(std::string(i < c.lowerChoseD ? "D" : "A") + "CB");
        const PaperAnalysisTables t = Analyze(key, ChoiceCards(key, answers), 25);
        SCOPED_TRACE(testing::Message() << c.groupSize << ": " << c.upperChoseD << " vs " << c.lowerChoseD);
        ASSERT_EQ(t.paper.groupSize, c.groupSize);
        EXPECT_EQ(t.items[0].warnings.contains(QStringLiteral("干扰项高分组多选（D）")), c.warned)
            << t.items[0].warnings.toStdString();
    }
}

// Nobody choosing a letter is worth a warning only for the paper's options: the letters up to the highest
// that a single-choice item's key answer or any card's mark on one uses (E is none on a paper of four).
TEST(PaperAnalysisTest, UnchosenLettersAreThoseOfThePapersOptions) {
    struct Case {
        char secondKey;
        std::vector<std::string> answers;
        QStringList warnings;
    };
    const Case cases[] = {
        {'D', {"AD", "AD", "BA", "CB"}, {"干扰项无人选（D）", "干扰项无人选（C）"}},
        {'D', {"AD", "AD", "BA", "CE"}, {"干扰项无人选（DE）", "干扰项无人选（BC）"}},
        {'E', {"AD", "AD", "BA", "CB"}, {"干扰项无人选（DE）", "干扰项无人选（C）"}},
    };
    for (const Case &c : cases) {
        const PaperKey key = {Entry(1, 'A', 1, 'S'), Entry(2, c.secondKey, 1, 'S')};
        const PaperAnalysisTables t = Analyze(key, ChoiceCards(key, c.answers), 25);
        ASSERT_EQ(t.items.size(), 2u);
        QStringList unchosen;
        for (const ItemFigures &item : t.items)
            unchosen.append(item.warnings.section(QStringLiteral("；"), 0, 0));
        EXPECT_EQ(unchosen, c.warnings) << c.secondKey << " " << c.answers.back();
    }
}

TEST(PaperAnalysisTest, TheCardsMustBeTheOnesGrouped) {
    PaperAnalyzer analyzer(FixtureKey(), 27);
    const TestCard card = FixtureCards()[0];
    analyzer.chooseGroups({10, 10});
    analyzer.addCard(-1, card.answers, card.marks.data());
    PaperAnalysisTables tables;
    QString error;
    EXPECT_FALSE(analyzer.finish({}, &tables, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("读到 1 张答题卡，分组时有 2 张"))) << error.toStdString();
}

} // namespace

// More classes than the analyzer keeps in memory, met in two rounds: each class's sums are put aside
// after the first round and taken up again in the second, and its rate adds both up. Class c's two
// cards score 2 and 2 when c % 4 == 0, 2 and 0 when c % 4 == 1 or 2, and 0 and 0 otherwise.
TEST(PaperAnalysisTest, ClassesPutAsideAddUpWithTheirLaterCards) {
    const int classCount = 200000;
    const PaperKey key = {Entry(1, 'A', 2, 'S')};
    const auto mark = [](int c, int round) { return c % 4 == 0 || (round == 0 && c % 4 < 3) ? 2.0 : 0.0; };
    PaperAnalyzer analyzer(key, 27);
    std::vector<double> totals;
    for (int round = 0; round < 2; ++round)
        for (int c = 0; c < classCount; ++c)
            totals.push_back(mark(c, round));
    analyzer.chooseGroups(totals);
    QStringList names;
    for (int c = 0; c < classCount; ++c)
        names.append(QStringLiteral("C%1").arg(c));
    for (int round = 0; round < 2; ++round) {
        for (int c = 0; c < classCount; ++c) {
            const double marks[] = {mark(c, round)};
            analyzer.addCard(c, marks[0] > 0 ? "A" : "B", marks);
        }
    }
    PaperAnalysisTables tables;
    std::vector<ClassItemRate> rates;
    QString error;
    ASSERT_TRUE(analyzer.finish(
        names, &tables,
        [&](const ClassItemRate &row, QString *) {
            rates.push_back(row);
            return true;
        },
        &error))
        << error.toStdString();
    EXPECT_TRUE(tables.classRates.empty());
    ASSERT_EQ(rates.size(), size_t(classCount));
    // Natural order: C0, C1, … C199999.
    for (int c = 0; c < classCount; ++c) {
        ASSERT_EQ(rates[size_t(c)].className, names.at(c));
        ASSERT_EQ(rates[size_t(c)].number, 1);
        ASSERT_EQ(rates[size_t(c)].rate, c % 4 == 0 ? 100.0 : (c % 4 < 3 ? 50.0 : 0.0)) << c;
    }
}
