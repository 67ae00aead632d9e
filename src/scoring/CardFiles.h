#pragma once

#include "exam/AnswerKeys.h"
#include "exam/QuestionGroup.h"
#include "exam/ResultRows.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// How far a long step has got: units done of units in all; `total` is -1 while it is still unknown
// (the cards are being counted).
using ProgressCallback = std::function<void(qint64 done, qint64 total)>;

struct ScoreRequest {
    QStringList cardFiles; // full paths, scored in this order
    int mode = 0;          // 0 takes the exam number from the left, anything else from the right
    int width = 9;
};

// What the first reading of the card files found: every card's total and rank in card order, each
// file's checksum and the number of lines.
struct CardTotals {
    std::vector<double> totals;
    std::vector<int> ranks;
    std::vector<quint64> checksums;
    qint64 lines = 0;
};

// Takes every card's total, so that each row can be stored with its rank at once instead of being
// rewritten afterwards. Blank lines are no cards; files without any card, or a file that is no text
// (TextLineReader), are refused with `*error` naming the file and line.
bool TotalCardFiles(const AnswerKeys &keys, const ScoreRequest &request, const ProgressCallback &progress,
                    CardTotals *totals, QString *error);

// Takes one card's row; false stops the scoring with `*error` saying why.
using CardRowSink = std::function<bool(const CardScoreRow &row, QString *error)>;

// Reads the card files a second time and hands every card's row, with its rank, to `store` in card
// order. A file that changed since TotalCardFiles read it, or an exam number too long for the tables,
// is refused; on failure `*error` names the file and line.
bool ScoreCardFiles(const AnswerKeys &keys, const std::vector<QuestionGroup> &groups, int questionCount,
                    const ScoreRequest &request, const CardTotals &totals, const ProgressCallback &progress,
                    const CardRowSink &store, qint64 *cardCount, QString *error);
