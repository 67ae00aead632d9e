#pragma once

#include "analysis/ClassAnalysis.h"
#include "exam/AnswerKeys.h"
#include "exam/PaperRows.h"

#include <QString>
#include <QStringList>

#include <array>
#include <string_view>
#include <vector>

// The paper quality analysis: difficulty, discrimination by upper and lower groups, corrected item-total
// correlation, Cronbach's α (with and without each item), the standard error of measurement, the options
// of single-choice items and per-class rates. Plain computation: the caller hands in each card's marks.
//
// Exact like the class analysis: item scores are whole millionths of a point, every figure is a ratio
// (or the square root of one) of integer moments, rounded once, halves away from zero.

// Whether question `entry` is an item: its answer is given and it is worth something.
bool IsPaperItem(const KeyEntry &entry);

// The cards come twice in the same order: first all of them (addCard), then again for the groups
// (addGroupCard), once chooseGroups has ordered them.
class PaperAnalyzer {
public:
    // `key` is the key the cards were scored against, `groupPercent` one of kGroupPercents, `classNames`
    // the classes that addCard's class index points into.
    PaperAnalyzer(const PaperKey &key, int groupPercent, QStringList classNames);

    // `marks` holds the card's marks for each question of the key (question q at q-1), `total` its 成绩.
    void addCard(qint64 id, double total, int classIndex, std::string_view answers, const double *marks);
    // Orders the cards by 成绩 descending, ties by ID ascending, and marks the upper and lower groups.
    void chooseGroups();
    void addGroupCard(std::string_view answers, const double *marks);

    // Refuses a second pass that did not see the same cards, and figures too large to compute exactly.
    bool finish(PaperAnalysisTables *tables, QString *error);

private:
    struct Item {
        int question = 0; // 0-based index into the key
        qint64 fullMarks = 0;
        bool singleChoice = false;
        WideInt sum = 0, squares = 0, withTotal = 0;
        WideInt upperSum = 0, lowerSum = 0;
        std::array<qint64, 10> chosen{}, upperChosen{}, lowerChosen{};
    };
    struct Card {
        qint64 total = 0;
        qint64 id = 0;
    };
    enum : quint8 { kUpper = 1, kLower = 2 };

    qint64 itemUnits(const Item &item, const double *marks) const;

    PaperKey m_key;
    int m_groupPercent;
    QStringList m_classNames;
    std::vector<Item> m_items;
    std::vector<Card> m_cards;
    std::vector<quint8> m_group; // per card, in card order
    std::vector<qint64> m_classCounts;
    std::vector<WideInt> m_classSums; // class × item
    WideInt m_totalSum = 0, m_totalSquares = 0;
    size_t m_secondPass = 0;
    double m_largest = 0;
};
