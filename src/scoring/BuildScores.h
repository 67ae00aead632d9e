#pragma once

#include "exam/AnswerKeys.h"
#include "exam/QuestionGroup.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ProgramDatabase;

// How far a long step has got: units done of units in all; `total` is -1 while it is still unknown
// (the cards are being counted).
using ProgressCallback = std::function<void(qint64 done, qint64 total)>;

struct ScoreRequest {
    QStringList cardFiles; // full paths, scored in this order
    int mode = 0;          // 0 takes the exam number from the left, anything else from the right
    int width = 9;
};

// The insert of one card row with its rank; group columns are quoted identifiers and every value is a
// parameter.
QString ScoreInsertSql(const std::vector<QuestionGroup> &groups, int questionCount);

// Scores every line of every card file into a freshly created CJK, each row with its rank among all
// cards. Blank lines are no cards; files without any card, a file that is no text (TextLineReader) or
// one that changes while it is read twice are refused.
// On failure `*error` names the file and line (or the statement) and the caller rolls back.
bool BuildScores(ProgramDatabase &dm, const AnswerKeys &keys, const std::vector<QuestionGroup> &groups,
                 int questionCount, const ScoreRequest &request, const ProgressCallback &progress,
                 qint64 *cardCount, QString *error);
