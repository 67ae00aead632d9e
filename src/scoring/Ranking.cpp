#include "scoring/Ranking.h"

#include <algorithm>
#include <functional>

std::vector<int> CompetitionRanks(const std::vector<double> &totals) {
    // A card's rank is one more than the number of cards with a strictly higher total.
    std::vector<double> descending = totals;
    std::sort(descending.begin(), descending.end(), std::greater<double>());
    std::vector<int> ranks;
    ranks.reserve(totals.size());
    for (const double total : totals) {
        const auto higher =
            std::lower_bound(descending.begin(), descending.end(), total, std::greater<double>());
        ranks.push_back(int(higher - descending.begin()) + 1);
    }
    return ranks;
}
