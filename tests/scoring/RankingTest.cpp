/*
 * Checks that CompetitionRanks gives each card one plus the number of strictly higher totals, in
 * card order.
 */
#include "scoring/Ranking.h"

#include <gtest/gtest.h>

TEST(Ranking, CompetitionRanksCompareTotalsExactly) {
    struct Case {
        std::vector<double> totals; // in card order
        std::vector<int> ranks;
    };
    // As doubles, 0.1 + 0.2 is slightly more than 0.3, so those two do not tie.
    const Case cases[] = {
        {{85, 90, 70, 85}, {2, 1, 4, 2}},
        {{60, 60, 60}, {1, 1, 1}},
        {{42.5}, {1}},
        {{}, {}},
        {{0.3, 0.1 + 0.2}, {2, 1}},
        {{0, 100, 0, 99.5, -1}, {3, 1, 3, 2, 5}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompetitionRanks(c.totals), c.ranks);
}
