#pragma once

#include <QByteArray>

// An answer key of twenty single-choice questions of 5 points each on both papers: full marks 100.
QByteArray HundredPointKey();
// A card of paper A with exam number `number` that answers the first total/5 questions right and leaves
// the others blank.
QByteArray HundredPointCard(const char *number, int total);
