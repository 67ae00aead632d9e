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

// The keys a key file gives. Every card is scored against paper A, whatever its paper type (the whole
// exam is on one key); paper B's kinds only decide how the answer columns of other paper types are shown.
// The key file's blocks for papers C and D count towards the question count and are never loaded.
struct AnswerKeys {
    PaperKey paperA, paperB;
};
