#pragma once

#include <QString>

#include <optional>
#include <vector>

// The paper quality analysis as plain values: what it computes and the store keeps. A figure that cannot
// be computed (no cards, no variance, too few items) is empty.

// The share of the cards in each of the upper and lower groups, in hundredths.
inline constexpr int kDefaultGroupPercent = 27;
inline constexpr int kGroupPercents[] = {25, 27, 33};

// SJFX, the paper's figures: means and deviation in points to two decimals, α and SEM to four.
struct PaperFigures {
    int itemCount = 0;
    qint64 cardCount = 0;
    double fullMarks = 0;
    std::optional<double> mean;
    std::optional<double> standardDeviation;
    std::optional<double> reliability;
    std::optional<double> measurementError;
    int groupPercent = kDefaultGroupPercent;
    qint64 groupSize = 0;
};

// STFX, one row per item in question order: mean to two decimals, P, D, r and α without it to four.
struct ItemFigures {
    int number = 0;
    QString answer;
    double fullMarks = 0;
    std::optional<double> mean;
    std::optional<double> difficulty;
    std::optional<double> discrimination;
    QString discriminationBand; // 优, 良, 中 or 差; empty with D
    std::optional<double> correlation;
    std::optional<double> alphaIfDeleted;
    QString warnings; // joined by "；"
};

// XXFX: how many cards chose a letter of a single-choice item, of all and of each group.
struct OptionCount {
    int number = 0;
    QString letter;
    qint64 count = 0;
    qint64 upperCount = 0;
    qint64 lowerCount = 0;
};

// BJXT: a class's mean item score as a percentage of the item's full score, to two decimals.
struct ClassItemRate {
    QString className;
    int number = 0;
    double rate = 0;
};

struct PaperAnalysisTables {
    PaperFigures paper;
    std::vector<ItemFigures> items;
    std::vector<OptionCount> options;
    std::vector<ClassItemRate> classRates;
};

inline const QString kWarningWrongKey = QStringLiteral("可能答案有误");
inline const QString kWarningUnchosen = QStringLiteral("干扰项无人选");
inline const QString kWarningUpperDistractor = QStringLiteral("干扰项高分组多选");
