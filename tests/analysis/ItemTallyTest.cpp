/*
 * Checks how cards' answer strings become per-question statistics and how the rates are rounded.
 * The tally tests build a key with Key, pass the cards through an ItemTally, as a rule by way of
 * TallyPaper, and compare the resulting rows. The last test calls addStored instead, which takes
 * UTF-8 text and skips blank answers, where add counts even an empty string as a card. Two
 * roundings are kept apart: correct rates are texts rounded after a small nudge, option rates are
 * numbers rounded without one.
 */
#include "analysis/ItemTally.h"

#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Reads the two strings in parallel, one character per question, so `kinds` must be at least as
// long as `codes`. Questions are numbered from 1, and each is worth 1 with no partial score.
PaperKey Key(const char *codes, const char *kinds) {
    PaperKey key;
    for (int i = 0; codes[i]; ++i)
        key.push_back({i + 1, codes[i], 1, kinds[i], 0});
    return key;
}

std::vector<QByteArray> Cards(std::initializer_list<const char *> answers) {
    return {answers.begin(), answers.end()};
}

// The rows of one pass over these answer strings, counted card by card as the run counts them.
std::vector<ItemStatsRow> TallyPaper(const PaperKey &key, const std::vector<QByteArray> &answers,
                                     const QString &paperType) {
    ItemTally tally(key, paperType);
    for (const QByteArray &card : answers)
        tally.add(std::string_view(card.constData(), size_t(card.size())));
    return tally.rows();
}

// Builds the ten option counts from the letters given; the others stay 0. The letter is used as an
// index, so only A to J are allowed: 'C' - 'A' is slot 2.
std::array<int, 10> Counts(std::initializer_list<std::pair<char, int>> counts) {
    std::array<int, 10> result{};
    for (const auto &[letter, count] : counts)
        result[size_t(letter - 'A')] = count;
    return result;
}

} // namespace

TEST(ItemStats, FormatRateRoundsHalvesUpOnTheDecimalDigits) {
    struct Case {
        const char *what;
        double value;
        double nudge;
        int decimals;
        QString text;
    };
    // Each value is taken with its nudge added and cut to the given decimals, with trailing zeros
    // dropped: 1/8 gives "12.5", not "12.50". Many decimal halves have no exact double: 0.285 is
    // stored slightly below the half and gives "0.28" unless the nudge lifts it to "0.29". 0.125
    // is exact and needs no nudge.
    const Case cases[] = {
        {"1/800 of 100", 1.0 / 800 * 100, 0, 2, "0.13"},
        {"1/8 of 100", 1.0 / 8 * 100, kRateNudge, 2, "12.5"},
        {"2/3 of 100", 2.0 / 3 * 100, kRateNudge, 2, "66.67"},
        {"5/6 of 100", 5.0 / 6 * 100, kRateNudge, 2, "83.33"},
        {"1/3 of 100", 1.0 / 3 * 100, kRateNudge, 2, "33.33"},
        {"all", 100, kRateNudge, 2, "100"},
        {"none", 0, kRateNudge, 2, "0"},
        {"none without nudge", 0, 0, 2, "0"},
        {"a hair below a half", 0.285, 0, 2, "0.28"},
        {"the nudge lifts it", 0.285, kRateNudge, 2, "0.29"},
        {"23/160 of 100 is a hair below a half", 23.0 / 160 * 100, 0, 2, "14.37"},
        {"23/160 of 100 with the nudge", 23.0 / 160 * 100, kRateNudge, 2, "14.38"},
        {"1.005 below", 1.005, 0, 2, "1"},
        {"1.005 lifted", 1.005, kRateNudge, 2, "1.01"},
        {"carry into the integer part", 9.995, kRateNudge, 2, "10"},
        {"small half", 0.005, 0, 2, "0.01"},
        {"below the last place", 0.0049, 0, 2, "0"},
        // The sum is taken in extended precision: in double it would round up to 0.125.
        {"extended sum", 0.125 - std::ldexp(1.0, -56), std::ldexp(1.0, -57), 2, "0.12"},
        // 18 significant digits first: 0.125 - 2^-66 prints as 0.125000000000000000.
        {"eighteen digits reach the half", 0.125, -std::ldexp(1.0, -66), 2, "0.13"},
        {"eighteen digits stay below", 0.125, -std::ldexp(1.0, -60), 2, "0.12"},
        {"no decimals", 2.5, 0, 0, "3"},
        {"no decimals, below", 0.4999, 0, 0, "0"},
        {"one decimal", 0.05, 0, 1, "0.1"},
        {"three decimals", 1234.5678, 0, 3, "1234.568"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatRate(c.value, c.nudge, c.decimals), c.text) << c.what;
}

TEST(ItemStats, RoundOptionRateTruncatesAfterAddingAHalf) {
    struct Case {
        double value;
        double rounded;
    };
    // By the rule in the test's name, 0.125 becomes 12.5 hundredths, 13 with the half added, and
    // so 0.13. 23/160 gives just under 1437.5 hundredths, which stays below 1438 after the half
    // and is cut to 14.37.
    const Case cases[] = {
        {1.0 / 3 * 100, 33.33}, {2.0 / 3 * 100, 66.67},    {12.5, 12.5}, {100, 100}, {0, 0}, {0.125, 0.13},
        {0.005, 0.01},          {23.0 / 160 * 100, 14.37}, // no nudge here
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(RoundOptionRate(c.value), c.rounded) << c.value;
}

TEST(ItemStats, OnlyNonBlankAnswersAreCounted) {
    EXPECT_FALSE(IsCountedAnswer(std::string_view())); // a NULL reads as no text
    EXPECT_FALSE(IsCountedAnswer(""));
    EXPECT_FALSE(IsCountedAnswer(" \t\r\n"));
    // A dot is text, so a card on which no question was answered still counts as a card.
    EXPECT_TRUE(IsCountedAnswer(" ."));
    EXPECT_TRUE(IsCountedAnswer("CAH.G"));
}

TEST(ItemStats, SingleChoiceCountsOptionsAndExactMatches) {
    // The "." card chooses no option but still belongs to N: one of three is right, which gives
    // 33.33, and two are wrong although only one wrong letter was counted.
    const std::vector<ItemStatsRow> rows = TallyPaper(Key("B", "S"), Cards({"B", "C", "."}), "A");
    ASSERT_EQ(rows.size(), 1u);
    const ItemStatsRow &row = rows[0];
    EXPECT_EQ(row.paperType, "A");
    EXPECT_EQ(row.number, 1);
    EXPECT_EQ(row.answer, "B");
    EXPECT_EQ(row.correctRate, "33.33");
    EXPECT_EQ(row.wrongCount, 2);
    EXPECT_EQ(row.optionCounts, Counts({{'B', 1}, {'C', 1}}));
    for (size_t option = 0; option < 10; ++option)
        EXPECT_DOUBLE_EQ(row.optionRates[option], option == 1 || option == 2 ? 33.33 : 0) << option;
}

TEST(ItemStats, AnswersAreCountedByTheKindOfTheQuestion) {
    struct Case {
        const char *what;
        const char *code;
        const char *kind;
        std::vector<QByteArray> cards;
        QString answer;
        int wrongCount;
        std::array<int, 10> counts;
    };
    // At a multiple-choice question a combination code adds one to each of its letters, so the
    // counts can add up to more than the cards. With key G (ABC), card G gives one A, B and C; P
    // and W together give the other two A, one B, two C and one E. At a single-choice question the
    // same codes are plain letters: F counts as F, and K, beyond J, counts nowhere but is still
    // wrong.
    const Case cases[] = {
        {"multiple choice: only the full combination is correct", "H", "M", Cards({"H", "A"}), "AB", 1,
         Counts({{'A', 2}, {'B', 1}})},
        {"another kind counts like multiple choice", "G", "x", Cards({"G", "P", "W"}), "ABC", 2,
         Counts({{'A', 3}, {'B', 2}, {'C', 3}, {'E', 1}})},
        {"combination code at a single-choice question", "B", "S", Cards({"K", "F", "B"}), "B", 2,
         Counts({{'F', 1}, {'B', 1}})},
        {"lower case counts as its option but is not correct", "B", "S", Cards({"b", "B"}), "B", 1,
         Counts({{'B', 2}})},
        {"lower case is no combination code but names its letter", "H", "M", Cards({"h", "H"}), "AB", 1,
         Counts({{'A', 1}, {'B', 1}, {'H', 1}})},
        {"a mark naming no option", "C", "M", Cards({">", "C", "."}), "C", 2, Counts({{'C', 1}})},
        {"a mark naming no option is never correct, even against the same key mark", ">", "S",
         Cards({">", "A"}), ">", 2, Counts({{'A', 1}})},
        {"options up to J", "J", "S", Cards({"J", "I", "j", "K"}), "J", 3, Counts({{'J', 2}, {'I', 1}})},
        {"short answer strings count in N only", "A", "S", Cards({"", "A"}), "A", 1, Counts({{'A', 1}})},
    };
    for (const Case &c : cases) {
        const std::vector<ItemStatsRow> rows = TallyPaper(Key(c.code, c.kind), c.cards, "B");
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_EQ(rows[0].paperType, "B") << c.what;
        EXPECT_EQ(rows[0].answer, c.answer) << c.what;
        EXPECT_EQ(rows[0].wrongCount, c.wrongCount) << c.what;
        EXPECT_EQ(rows[0].optionCounts, c.counts) << c.what;
    }
}

TEST(ItemStats, KeyPositionsWithoutAnswerGetNoRowAndKeepTheNumbering) {
    struct Case {
        const char *codes;
        std::vector<int> numbers;
    };
    // A dropped position must not shift the later ones: "A.C" gives questions 1 and 3, not 1 and
    // 2. Blanks and the tab at the end of a key give no rows, while a tab between two codes keeps
    // its row.
    const Case cases[] = {
        {"A.C", {1, 3}},     {"A C", {1, 3}}, // an inner blank reads as "."
        {"AB..", {1, 2}},    {"AB. .\t", {1, 2}},
        {"A\tC", {1, 2, 3}}, // an inner control character is a code like any other
        {"....", {}},        {"", {}},
    };
    for (const Case &c : cases) {
        // One kind per code, since Key reads both strings in step.
        const std::string kinds(std::strlen(c.codes), 'S');
        // Every card answers far beyond the key: those characters are ignored.
        const std::vector<ItemStatsRow> rows =
            TallyPaper(Key(c.codes, kinds.c_str()), Cards({"ABCDEFGH", "A.C.E"}), "A");
        std::vector<int> numbers;
        for (const ItemStatsRow &row : rows)
            numbers.push_back(row.number);
        EXPECT_EQ(numbers, c.numbers) << c.codes;
    }
}

TEST(ItemStats, RatesOfAllNoneAndNoCards) {
    const PaperKey key = Key("AB", "SS");
    // The last card ends before question 2 and still counts there as wrong. Question 2 therefore
    // has four wrong answers, but C, D and E have one each, and C's rate is 1 of 4, or 25.
    const std::vector<ItemStatsRow> rows = TallyPaper(key, Cards({"AC", "AD", "AE", "A"}), "A");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].correctRate, "100");
    EXPECT_EQ(rows[0].wrongCount, 0);
    EXPECT_DOUBLE_EQ(rows[0].optionRates[0], 100);
    EXPECT_EQ(rows[1].correctRate, "0");
    EXPECT_EQ(rows[1].wrongCount, 4);
    EXPECT_DOUBLE_EQ(rows[1].optionRates[2], 25);

    // Without cards there is no N to divide by, so the result is no rows at all rather than rows
    // of zeros.
    EXPECT_TRUE(TallyPaper(key, {}, "A").empty());
}

TEST(ItemStats, CorrectRateAndOptionRateRoundTheirOwnWay) {
    // 23 of 160 is 14.374999999999998 in double: the nudged correct rate rounds up, the option rate not.
    std::vector<QByteArray> cards(160, "C");
    for (int i = 0; i < 23; ++i)
        cards[size_t(i)] = "B";
    const std::vector<ItemStatsRow> rows = TallyPaper(Key("B", "S"), cards, "A");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].correctRate, "14.38");
    EXPECT_DOUBLE_EQ(rows[0].optionRates[1], 14.37);
    EXPECT_EQ(rows[0].wrongCount, 137);
    EXPECT_EQ(rows[0].optionCounts, Counts({{'B', 23}, {'C', 137}}));
}

// Stored answers are UTF-8; their positions count in the card's GBK bytes, and blank ones (the average
// row) are no cards.
TEST(ItemStats, StoredAnswersCountAtTheirCardPositions) {
    const PaperKey key = Key("AAB", "SSS");
    ItemTally tally(key, QStringLiteral("A"));
    // The first two are blank and are skipped, which leaves N = 2. 中 takes three bytes in UTF-8
    // but two in GBK, so the B after it falls on question 3, as in "AAB". Question 3 is thus right
    // on both cards, and question 1 only on the second, which gives 50.
    for (const char *stored : {"", "  ", "中B", "AAB"})
        tally.addStored(stored);
    const std::vector<ItemStatsRow> rows = tally.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].correctRate, QStringLiteral("50"));
    EXPECT_EQ(rows[0].wrongCount, 1);
    EXPECT_EQ(rows[2].correctRate, QStringLiteral("100"));
    EXPECT_EQ(rows[2].optionCounts, Counts({{'B', 2}}));
}
