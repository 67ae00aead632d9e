#pragma once

#include "paper/AnswerKeys.h"
#include "paper/ExamNumber.h"

#include <QByteArray>
#include <QString>

#include <string_view>
#include <vector>

// A statistics run scores every card against paper A, whatever its paper type: the whole exam is
// on one key. What shows a run's marks again (the result slips) passes the same.
inline constexpr bool kRunScoresOnPaperA = true;

// Score of the answer string against the key over questions first..last (last = 0: the whole key).
// Questions outside the key or beyond the end of the answers earn nothing.
double ScoreRange(const PaperKey &key, std::string_view answers, int first, int last);

// A card's total and its score over a question range. The key follows the paper type ("A".."D"),
// or is always paperA when wholeExam is set; no key applies to other paper types, which score 0.
double ScoreCard(const AnswerKeys &keys, std::string_view paperType, std::string_view answers,
                 bool wholeExam);
double ScoreCardRange(const AnswerKeys &keys, std::string_view paperType, std::string_view answers,
                      bool wholeExam, int first, int last);

// The key ScoreCard applies to a paper type, or nullptr when none applies (the card scores 0).
const PaperKey *ScoringKey(const AnswerKeys &keys, std::string_view paperType, bool wholeExam);

// The marks of each question of `key` (entry q-1 for question q) as ScoreRange earns them: added up
// from the first question on they give ScoreRange's total exactly.
std::vector<double> QuestionMarks(const PaperKey &key, std::string_view answers);
// The same into `*marks`, whose storage is reused from card to card.
void FillQuestionMarks(const PaperKey &key, std::string_view answers, std::vector<double> *marks);

// Column 1 of a card line, empty for an empty line.
QByteArray CardPaperType(const QByteArray &line);

// The answer string: columns 15..255, trimmed.
QByteArray CardAnswers(const QByteArray &line);

// The exam number. From the left it is `width` bytes from column 2 on; from the right (any mode but Left)
// the last `width` characters of the exam number field (columns 2..10), a double-byte character counting
// once.
QString CutExamNumber(const QByteArray &line, ExamNumberMode mode, int width);

// The key whose kinds decide the per-question columns: paperA for paper type "A", paperB for any other.
const PaperKey &ColumnKeyFor(const AnswerKeys &keys, std::string_view paperType);

// The value of column Tq: the answer code, expanded to its option letters when question q is of
// kind 'M' in `kindKey`; empty when the answer string has no character for question q.
QByteArray QuestionColumnValue(const PaperKey &kindKey, std::string_view answers, int q);
