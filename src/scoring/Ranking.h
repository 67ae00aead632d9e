#pragma once

#include <vector>

// Competition ranks of the totals, in their order: 90, 85, 85, 70 get 1, 2, 2, 4. Totals are compared
// exactly, so 0.1 + 0.2 ranks above 0.3.
std::vector<int> CompetitionRanks(const std::vector<double> &totals);
