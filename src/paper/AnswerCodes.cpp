#include "paper/AnswerCodes.h"

#include "common/StringHelpers.h"

namespace {

// Every byte followed by a NUL, so that a one-byte view of a code that expands to itself has
// static, terminated storage.
struct SelfTable {
    char bytes[512];
    constexpr SelfTable() : bytes{} {
        for (int i = 0; i < 256; ++i)
            bytes[2 * i] = char(i);
    }
};
constexpr SelfTable kSelf;

struct ExpansionTable {
    std::array<std::string_view, 256> views;
    constexpr ExpansionTable() : views{} {
        for (int i = 0; i < 256; ++i)
            views[i] = std::string_view(&kSelf.bytes[2 * i], 1);
        // For one byte the pair order is irrelevant: a replacement inserts only letters A..E,
        // which are no combination codes.
        for (const AnswerCodePair &pair : kPairs)
            views[static_cast<unsigned char>(pair.code[0])] = pair.letters;
    }
    static constexpr std::array<AnswerCodePair, 27> kPairs = {{
        {"F", "BC"},   {"G", "ABC"},   {"H", "AB"},  {"I", "AD"},   {"J", "BD"},   {"K", "ABD"},
        {"L", "CD"},   {"M", "ACD"},   {"N", "BCD"}, {"O", "ABCD"}, {"P", "AC"},   {"Q", "AE"},
        {"R", "BE"},   {"S", "ABE"},   {"T", "CE"},  {"U", "ACE"},  {"V", "BCE"},  {"W", "ABCE"},
        {"X", "DE"},   {"Y", "ADE"},   {"Z", "BDE"}, {"[", "ABDE"}, {"\\", "CDE"}, {"]", "ACDE"},
        {"^", "BCDE"}, {"_", "ABCDE"}, {".", "."},
    }};
};
constexpr ExpansionTable kExpansions;

} // namespace

const std::array<AnswerCodePair, 27> AnswerCodes = ExpansionTable::kPairs;

const std::array<std::string_view, 10> OptionLetters = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};

std::string_view ExpandAnswerByte(char code) {
    return kExpansions.views[static_cast<unsigned char>(code)];
}

std::string_view AnswerByteText(char code) {
    return std::string_view(&kSelf.bytes[2 * static_cast<unsigned char>(code)], 1);
}

int OptionIndex(char c) {
    if (c >= 'A' && c <= 'J')
        return c - 'A';
    if (c >= 'a' && c <= 'j')
        return c - 'a';
    return -1;
}

int CodedLength(std::string_view codes) {
    size_t length = codes.size();
    while (length > 0 && (codes[length - 1] == '.' || IsBlankBytes(codes.substr(length - 1, 1))))
        --length;
    return int(length);
}
