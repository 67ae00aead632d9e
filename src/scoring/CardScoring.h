#pragma once

#include "paper/AnswerKeys.h"
#include "paper/ExamNumber.h"

#include <QByteArray>
#include <QString>

#include <string_view>
#include <vector>

// Score of the answer string against the key over questions first..last (last = 0: the whole key).
// Questions outside the key or beyond the end of the answers earn nothing.
double ScoreRange(const PaperKey &key, std::string_view answers, int first, int last);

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
