#pragma once

#include "exam/QuestionGroup.h"

#include <QString>

#include <vector>

class ProgramDatabase;

// Competition ranks of the totals, in their order: 90, 85, 85, 70 get 1, 2, 2, 4. Totals are compared
// exactly, so 0.1 + 0.2 ranks above 0.3.
std::vector<int> CompetitionRanks(const std::vector<double> &totals);

// Appends the row "平均分" with the mean total and the mean of every group, each to two decimals
// (0 when there are no cards). `*average` receives the mean total.
bool AppendAverageRow(ProgramDatabase &dm, const std::vector<QuestionGroup> &groups, double *average,
                      QString *error);
