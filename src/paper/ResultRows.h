#pragma once

#include <QString>

#include <array>
#include <string_view>
#include <vector>

// The rows a statistics run computes and the store writes, as plain values.

// One card's row of the score table. Texts are UTF-8 and valid only while the row is handed over.
struct CardScoreRow {
    std::string_view paperType;
    std::string_view examNumber;
    double total = 0;
    std::vector<double> groupScores; // one per question group, in the groups' order
    int rank = 0;
    std::string_view answers;
    std::vector<std::string_view> questionColumns; // T1 … Tn
    int file = 0;                                  // index of the card file in the request
    qint64 line = 0;                               // 1-based line of the card in that file
};

// One row of per-question statistics of one paper type.
struct ItemStatsRow {
    QString paperType;
    int number;
    QString answer;      // the key code, or its option letters for a question that is not single choice
    QString correctRate; // percent, FormatRate with two decimals
    int wrongCount;
    std::array<int, 10> optionCounts;   // A..J
    std::array<double, 10> optionRates; // percent, RoundOptionRate
};
