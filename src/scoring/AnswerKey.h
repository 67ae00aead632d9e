#pragma once

#include "paper/AnswerKeys.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reads the whole file as lines ending at CR, LF or CR LF; a final terminator adds no empty line.
// Messages call the file as `fileKind` says ("标答文件"); see TextLineReader for what is refused.
bool ReadTextLines(const QString &path, const QString &fileKind, QList<QByteArray> *lines, QString *error);

// Columns 15..255 of a key or card line, without leading and trailing bytes <= 32.
QByteArray TrimmedField(const QByteArray &line);

// The question count: the longest coded length of the code fields of lines 1, 5, 9 and 13.
// The caller makes sure that the file has at least 13 lines.
int CountQuestions(const QList<QByteArray> &lines);

// Reads the lines of a key file, which must have at least the 13 lines the question count reads.
bool ReadKeyFileLines(const QString &path, QList<QByteArray> *lines, QString *error);

// The question count of a key file (CountQuestions of its lines).
bool CountKeyFileQuestions(const QString &path, int *questionCount, QString *error);

// Reads paperA (lines 1-4) and paperB (lines 5-8) with one entry per question. On failure the keys are
// left unchanged and the error names the file, the line and the item.
bool LoadAnswerKeys(const QString &path, AnswerKeys *keys, int *questionCount, QString *error);

// Full marks of a paper: the sum of the full scores of the questions whose answer is given (not ".").
double FullMarks(const PaperKey &key);
