#pragma once

#include "paper/AnswerKeys.h"
#include "paper/ResultRows.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <string_view>
#include <vector>

// The nudge that lifts a rate lying a hair below a half at the third decimal over it.
constexpr double kRateNudge = 0.000000001;

// value + nudge in extended precision, written with at most `decimals` decimals ("0.##" for 2):
// rounded half upwards on its 18 significant decimal digits, trailing zeros left out.
QString FormatRate(double value, double nudge, int decimals);

// Two decimals, halves upwards, as trunc(x / 0.01 + 0.5) * 0.01 in double.
double RoundOptionRate(double x);

// Whether an answer read from the score table takes part in the statistics: blank ones (the average
// row's NULL reads as empty) do not.
bool IsCountedAnswer(std::string_view answer);

// Counts one pass card by card, so that the answer strings need not be held in memory.
class ItemTally {
public:
    ItemTally(const PaperKey &key, const QString &paperType);
    void add(std::string_view answers);
    // Adds an answer string as the score table holds it, in UTF-8; blank ones do not count.
    void addStored(std::string_view utf8);
    // One row per question up to the last coded one, none for a "." in the key; none without cards.
    std::vector<ItemStatsRow> rows() const;

private:
    struct Question {
        int correct = 0;
        std::array<int, 10> optionCounts{};
    };
    const PaperKey &m_key;
    QString m_paperType;
    std::string m_keyCodes; // the key's codes with an inner blank read as "."
    std::vector<Question> m_questions;
    int m_cards = 0;
};
