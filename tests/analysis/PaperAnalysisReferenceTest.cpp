#include "analysis/PaperAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

// The exam of psych_reference.R beside this file, made with the same generator: 200 cards, items 1-6
// scored 0/1, 7-9 0/2, 10-12 0/2/4 (multiple choice with partial credit), each card's chances rising
// with one ability so that the items agree. Integer arithmetic only, so R makes the same matrix.
constexpr int kCards = 200;
constexpr double kFull[] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 4, 4, 4};
constexpr int kDifficulty[] = {120, 160, 200, 240, 280, 320, 150, 210, 270, 180, 220, 260};
constexpr int kItems = int(std::size(kFull));

// Park-Miller "minimal standard" generator.
class MinimalStandard {
public:
    int draw(int n) {
        m_state = m_state * 48271 % 2147483647;
        return int(m_state % n);
    }

private:
    long long m_state = 20260112;
};

std::vector<std::vector<double>> ItemScores() {
    MinimalStandard random;
    std::vector<std::vector<double>> scores(kCards, std::vector<double>(kItems, 0));
    for (std::vector<double> &card : scores) {
        const int ability = random.draw(101) + random.draw(101) + random.draw(101) + random.draw(101);
        for (int item = 0; item < kItems; ++item) {
            const int chance = std::clamp(500 + 6 * (ability - kDifficulty[item]), 30, 970);
            const int u = random.draw(1000);
            if (u < chance)
                card[size_t(item)] = kFull[item];
            else if (item >= 9 && u < chance + (1000 - chance) / 2)
                card[size_t(item)] = kFull[item] / 2;
        }
    }
    return scores;
}

// psych 2.2.9, alpha(x, check.keys = FALSE) on the matrix above: total$raw_alpha, item.stats$r.drop
// (each item against the total of the others) and alpha.drop$raw_alpha, as psych_reference.R prints them.
constexpr double kPsychAlpha = 0.748843683096;
constexpr double kPsychRDrop[] = {0.391668938853, 0.530443616743, 0.480333870226, 0.451326523324,
                                  0.430890112171, 0.291163884652, 0.519332425779, 0.552133060815,
                                  0.401014887056, 0.470839139644, 0.422439620071, 0.424264569172};
constexpr double kPsychAlphaDrop[] = {0.740785860510, 0.729522196756, 0.731891790223, 0.734335222427,
                                      0.737785282415, 0.746948333064, 0.715841394041, 0.710425079693,
                                      0.731174691037, 0.726517417129, 0.739385426184, 0.736583957083};

// Ten-thousandths, halves away from zero, as the analysis stores its figures.
long long TenThousandths(double value) {
    return std::llround(value * 1e4);
}

} // namespace

TEST(PaperAnalysisReferenceTest, AlphaAndCorrectedCorrelationsAgreeWithPsych) {
    PaperKey key;
    for (int item = 0; item < kItems; ++item)
        key.push_back(item < 9 ? KeyEntry{item + 1, 'A', kFull[item], 'S', 0}
                               : KeyEntry{item + 1, 'G', kFull[item], 'M', kFull[item] / 2});
    const std::vector<std::vector<double>> scores = ItemScores();
    PaperAnalyzer analyzer(key, kDefaultGroupPercent);
    std::vector<double> totals;
    for (const std::vector<double> &marks : scores)
        totals.push_back(std::accumulate(marks.begin(), marks.end(), 0.0));
    analyzer.chooseGroups(totals);
    for (const std::vector<double> &marks : scores)
        analyzer.addCard(-1, {}, marks.data());
    PaperAnalysisTables tables;
    QString error;
    ASSERT_TRUE(analyzer.finish({}, &tables, &error)) << error.toStdString();

    ASSERT_TRUE(tables.paper.reliability);
    EXPECT_EQ(TenThousandths(*tables.paper.reliability), TenThousandths(kPsychAlpha));
    ASSERT_EQ(tables.items.size(), size_t(kItems));
    for (int item = 0; item < kItems; ++item) {
        SCOPED_TRACE(item + 1);
        const ItemFigures &figures = tables.items[size_t(item)];
        ASSERT_TRUE(figures.correlation && figures.alphaIfDeleted);
        EXPECT_EQ(TenThousandths(*figures.correlation), TenThousandths(kPsychRDrop[item]));
        EXPECT_EQ(TenThousandths(*figures.alphaIfDeleted), TenThousandths(kPsychAlphaDrop[item]));
    }
}
