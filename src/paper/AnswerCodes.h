#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <string_view>

// Answer codes: one byte per question on cards and in keys. "A".."E" name one option, the bytes
// "F".."_" name a combination of two to five of them, "." is no answer and ">" a mark naming no option.

struct AnswerCodePair {
    std::string_view code;
    std::string_view letters;
};

// The combination codes in their fixed order; the last pair maps "." to itself.
extern const std::array<AnswerCodePair, 27> AnswerCodes;

// The option letters counted by item analysis, in column order.
extern const std::array<std::string_view, 10> OptionLetters;

// The option letters a code stands for, or the code unchanged when it is no combination code, without
// allocating: the view points into static storage.
std::string_view ExpandAnswerByte(char code);

// The code itself as a one-byte view into static storage.
std::string_view AnswerByteText(char code);

// A key's answer as the tables show it: a single-choice question's code itself, the option letters of a
// question of any other kind (kind as in KeyEntry).
inline std::string_view ShownKeyAnswer(char code, char kind) {
    return kind == 'S' ? AnswerByteText(code) : ExpandAnswerByte(code);
}

// 0..9 for the letters A..J in either case, -1 for any other byte.
int OptionIndex(char c);

// Number of positions up to the last code that is neither "." nor a blank: trailing dots are filler.
int CodedLength(std::string_view codes);
