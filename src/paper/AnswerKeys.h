#pragma once

#include <vector>

// One answer-key entry; entry q-1 of a key belongs to question q.
struct KeyEntry {
    int number;
    char answer;
    double score;
    char kind; // 'S' single choice, 'M' multiple choice, anything else scores nothing but a match
    double partialScore;
};
using PaperKey = std::vector<KeyEntry>;

// The keys of paper types A to D; only A and B are ever loaded.
struct AnswerKeys {
    PaperKey paperA, paperB, paperC, paperD;
};
