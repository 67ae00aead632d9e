#pragma once

#include "paper/AnswerKeys.h"
#include "paper/ExamNumber.h"
#include "paper/QuestionGroup.h"
#include "paper/ResultRows.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// How far a long step has got: units done of units in all; `total` is -1 while it is still unknown
// (the cards are being counted).
using ProgressCallback = std::function<void(qint64 done, qint64 total)>;

struct ScoreRequest {
    QString folder;        // put before each of cardFiles, so that a million names need no million paths
    QStringList cardFiles; // scored in this order
    ExamNumberMode mode = ExamNumberMode::Left;
    int width = kDefaultExamNumberWidth;
};

// What the first reading of the card files found: every card's total and rank in card order, each
// file's checksum and the number of lines.
struct CardTotals {
    std::vector<double> totals;
    std::vector<int> ranks;
    std::vector<quint64> checksums;
    qint64 lines = 0;
};

// The most bytes a card line may have: a card has 255 columns, and a reader may add a field or two after
// them, never kilobytes. A longer line is refused, so that a file that is no card file cannot hold the
// run up.
inline constexpr qsizetype kLongestCardLine = 4096;

// Whether a line holds the exam number as the setting cuts it and at least one answer position; a
// shorter one (the reader lost the rest) is no card.
bool IsCompleteCard(const QByteArray &line, ExamNumberMode mode, int width);

// Takes every card's total, so that each row can be stored with its rank at once instead of being
// rewritten afterwards. Blank lines and lines too short for a card (IsCompleteCard) are no cards; files
// without any card, a file that is no text (TextLineReader) or a line longer than kLongestCardLine are
// refused with `*error` naming the file and line.
bool TotalCardFiles(const AnswerKeys &keys, const ScoreRequest &request, const ProgressCallback &progress,
                    CardTotals *totals, QString *error);

// Takes one card's row; false stops the scoring with `*error` saying why.
using CardRowSink = std::function<bool(const CardScoreRow &row, QString *error)>;

// Takes a line too short for a card: the file (index into the request's files), the line's number and
// length in bytes, and the exam number the setting cuts from it.
using ShortLineSink =
    std::function<void(int file, qint64 lineNumber, qint64 length, const QString &examNumber)>;

// Reads the card files a second time and hands every card's row, with its rank, to `store` in card
// order, and every line too short for a card to `shortLine` (when given). A file that changed since
// TotalCardFiles read it, or an exam number too long for the tables, is refused; on failure `*error`
// names the file and line.
bool ScoreCardFiles(const AnswerKeys &keys, const std::vector<QuestionGroup> &groups, int questionCount,
                    const ScoreRequest &request, const CardTotals &totals, const ProgressCallback &progress,
                    const CardRowSink &store, const ShortLineSink &shortLine, qint64 *cardCount,
                    QString *error);
