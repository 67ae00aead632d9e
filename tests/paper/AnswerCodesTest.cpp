/*
 * Checks the one-byte answer codes against a table rebuilt here from option bit masks. Masks with
 * two or more options must expand to their letters, and the remaining byte values must come back
 * unchanged. The last test covers the mapping from an option letter to its index.
 */
#include "paper/AnswerCodes.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>

namespace {

constexpr std::string_view kOptions = "ABCDE";

// The combination code of a set of options by its weights A 1 .. E 16, with AB and AC moved to the
// places that D and E leave free.
char CodeForMask(int mask) {
    // 64 + 3 would be 'C' and 64 + 5 below would be 'E', both plain answers that expand to
    // themselves. 'H' (64 + 8) and 'P' (64 + 16) are free because single options are not coded by
    // weight.
    if (mask == 3)
        return 'H';
    if (mask == 5)
        return 'P';
    return char(64 + mask);
}

std::string LettersForMask(int mask) {
    std::string letters;
    for (int bit = 0; bit < 5; ++bit)
        if (mask & (1 << bit))
            letters += kOptions[size_t(bit)];
    return letters;
}

} // namespace

TEST(AnswerCodes, EveryCombinationOfTwoOrMoreOptionsHasItsOwnCode) {
    std::set<char> codes;
    for (int mask = 1; mask < 32; ++mask) {
        if (std::popcount(unsigned(mask)) < 2)
            continue;
        const char code = CodeForMask(mask);
        EXPECT_EQ(ExpandAnswerByte(code), LettersForMask(mask)) << "code " << code;
        codes.insert(code);
    }
    // 31 non-empty masks less 5 single options; a code used twice would make the set smaller.
    EXPECT_EQ(codes.size(), 26u);
    EXPECT_EQ(AnswerCodes.back().code, ".");
    EXPECT_EQ(AnswerCodes.back().letters, ".");
}

TEST(AnswerCodes, EveryOtherByteExpandsToItself) {
    std::set<char> combinationCodes;
    for (int mask = 1; mask < 32; ++mask)
        if (std::popcount(unsigned(mask)) >= 2)
            combinationCodes.insert(CodeForMask(mask));
    for (int byte = 0; byte < 256; ++byte) {
        const char code = char(byte);
        if (combinationCodes.count(code))
            continue;
        // The explicit length keeps byte 0 as a one-character string instead of an empty one.
        EXPECT_EQ(ExpandAnswerByte(code), std::string_view(&code, 1)) << "byte " << byte;
    }
}

TEST(AnswerCodes, OptionIndexIgnoresCaseAndKnowsOnlyAToJ) {
    for (size_t i = 0; i < OptionLetters.size(); ++i) {
        ASSERT_EQ(OptionLetters[i].size(), 1u);
        EXPECT_EQ(OptionLetters[i][0], char('A' + i));
        EXPECT_EQ(OptionIndex(OptionLetters[i][0]), int(i));
        EXPECT_EQ(OptionIndex(char('a' + i)), int(i));
    }
    // Includes the neighbours of both letter ranges, and '\xC1', which is 'A' with the high bit
    // set.
    for (const char other : {'K', 'k', '@', '`', '.', '>', ' ', '0', '\xC1', '\0'})
        EXPECT_EQ(OptionIndex(other), -1) << int(other);
}
