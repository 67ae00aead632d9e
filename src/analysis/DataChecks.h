#pragma once

#include "paper/ClassRows.h"
#include "paper/RosterEntries.h"

#include <QString>
#include <QStringList>

#include <vector>

// The data checks: exam numbers that occur more than once, cards whose number the roster lacks and
// roster entries without a card, and what is told of them after a run.

// Appends the findings of the cards (exam numbers in card order, with their origins) to `checks`:
// the repeated numbers in byte order, each one's cards in card order, then with a roster the cards it
// lacks and its entries without a card.
void AppendCardChecks(const ExamNumberList &numbers, const CardOrigins &origins, const RosterEntries &roster,
                      std::vector<DataCheckRow> *checks);

// What the window and the command line tell after a run: how many findings of each kind, and the
// first lines of text, such as "考号 2025001 重复：Class1.Txt 第 3 行，Class2.Txt 第 7 行".
struct DataCheckSummary {
    qint64 shortLines = 0;       // lines too short for a card
    qint64 duplicateNumbers = 0; // exam numbers that occur more than once
    qint64 notInRoster = 0;      // cards
    qint64 withoutCard = 0;      // roster entries
    QStringList firstLines;

    bool isEmpty() const {
        return shortLines == 0 && duplicateNumbers == 0 && notInRoster == 0 && withoutCard == 0;
    }
};

// Sums up the findings of a run of `cardCount` cards. When more than a tenth of the cards share their
// exam number with another, the setting is the likely cause: one line says so instead of one line per
// number.
DataCheckSummary SummarizeDataChecks(const std::vector<DataCheckRow> &checks, qint64 cardCount,
                                     int lineLimit = 10);
