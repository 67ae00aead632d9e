#pragma once

#include "analysis/ClassAnalysis.h"
#include "common/WideInt.h"
#include "paper/AnswerKeys.h"
#include "paper/PaperRows.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class RecordSpill;

// The paper quality analysis: difficulty, discrimination by upper and lower groups, corrected item-total
// correlation, Cronbach's α (with and without each item), the standard error of measurement, the options
// of single-choice items and per-class rates. Plain computation: the caller hands in each card's marks.
//
// Exact like the class analysis: item scores are whole millionths of a point, every figure is a ratio
// (or the square root of one) of integer moments, rounded once, halves away from zero.

// Whether question `entry` is an item: its answer is given and it is worth something.
bool IsPaperItem(const KeyEntry &entry);

// Takes the rows of BJXT one at a time, classes in natural order; false stops with `*error`.
using ClassItemRateSink = std::function<bool(const ClassItemRate &row, QString *error)>;

// The cards come in card order (CJK's ID order), after chooseGroups has seen every card's 成绩, so
// that one pass adds up everything: the run hands over each card as it scores it.
class PaperAnalyzer {
public:
    // `key` is the key the cards were scored against, `groupPercent` one of kGroupPercents.
    PaperAnalyzer(const PaperKey &key, int groupPercent);
    ~PaperAnalyzer();
    PaperAnalyzer(const PaperAnalyzer &) = delete;
    PaperAnalyzer &operator=(const PaperAnalyzer &) = delete;

    // Where the sums of classes put aside go (see addCard); empty: the system's temporary folder.
    void setSpillFolder(const QString &folder) { m_spillFolder = folder; }

    // Every card's 成绩 in card order: orders the cards by 成绩 descending, the earlier card first on
    // ties, and marks the upper and lower groups.
    void chooseGroups(const std::vector<double> &totals);
    // The next card: its class (an index into the names finish takes, -1 for none), its answers and
    // its marks for each question of the key (question q at q-1). The sums of the classes met last
    // stay in memory; past a few megabytes of them they are put aside in a temporary file, so that a
    // run of a million one-card files holds no sums per class; when that file fails, finish says so.
    void addCard(int classIndex, std::string_view answers, const double *marks);

    // `classNames` names the class indices; the per-class rates list them in the classes' order
    // (ClassNameLess). Refuses cards that are not the ones chooseGroups saw, and figures too large to
    // compute exactly.
    bool finish(const QStringList &classNames, PaperAnalysisTables *tables, QString *error);
    // The same, handing the per-class rates to `classRates` as they are computed instead of keeping them
    // in `tables`.
    bool finish(const QStringList &classNames, PaperAnalysisTables *tables,
                const ClassItemRateSink &classRates, QString *error);

private:
    struct Item {
        int question = 0; // 0-based index into the key
        qint64 fullMarks = 0;
        double fullPoints = 0, partialPoints = 0;
        qint64 partialMarks = 0;
        bool singleChoice = false;
        WideInt sum = 0, squares = 0, withTotal = 0;
        WideInt upperSum = 0, lowerSum = 0;
        std::array<qint64, 10> chosen{}, upperChosen{}, lowerChosen{};
    };
    enum : quint8 { kUpper = 1, kLower = 2 };

    qint64 itemUnits(const Item &item, const double *marks);
    // The slot holding the sums of class `c`, opened (and the others put aside when all are taken).
    WideInt *classSums(size_t c);
    // Writes the sums of every open class to the spill and empties the slots.
    bool spillSlots();
    bool classRates(const QStringList &classNames, const ClassItemRateSink &take, QString *error);

    PaperKey m_key;
    int m_groupPercent;
    std::vector<Item> m_items;
    std::vector<quint8> m_group; // per card, in card order
    qint64 m_groupSize = 0;
    size_t m_cards = 0;          // added so far
    std::vector<qint64> m_units; // one card's item scores, reused
    // The classes' cards and sums, by slot: a class met lately holds a slot; one put aside has its
    // records in m_spill (its class, count and sums; a class may have several).
    std::vector<qint32> m_classSlot; // per class index, -1 without a slot
    std::vector<quint32> m_slotClass;
    std::vector<qint64> m_slotCounts;
    std::vector<WideInt> m_slotSums;     // slot × item
    std::vector<quint32> m_spilledClass; // per record of m_spill
    size_t m_mostSlots = 1;
    QString m_spillFolder;
    std::unique_ptr<RecordSpill> m_spill;
    QString m_spillFailure;
    WideInt m_totalSum = 0, m_totalSquares = 0;
    double m_largest = 0;
};
