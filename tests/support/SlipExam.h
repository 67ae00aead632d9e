#pragma once

#include "ProgramFolder.h"

#include <QList>
#include <QString>
#include <QStringList>

class ProgramDatabase;

// An exam for the result slips, worked out by hand: six questions (single choice, multiple choice with
// partial credit, a question without a key answer), papers A and B with different keys (a run scores
// both against paper A), two groups, and two classes named so that their natural order ("Class9",
// "Class10") is not their text order, with ties in the class and in the whole run.
void WriteSlipExam(const ProgramFolder &folder);
// The key file of WriteSlipExam with every key answer changed, for a key that changed after the run.
QByteArray ChangedSlipKey();
inline const QString kSlipKeyFile = QStringLiteral("Exam.DA");
inline const QStringList kSlipCardFiles = {QStringLiteral("Class9.Txt"), QStringLiteral("Class10.Txt")};
inline const QStringList kSlipGroups = {QStringLiteral("选择"), QStringLiteral("多选")};

// The roster's names of the cards, into XMK.
void AddSlipRoster(ProgramDatabase &database);

// A slip as printed: the texts of its cells.
struct ExpectedSlip {
    QString examNumber, name, className, total, classRank, rank;
    QStringList groupScores; // in the groups' order
    QStringList answers, keys, marks;

    bool operator==(const ExpectedSlip &) const = default;
};
// Every slip in the order they are printed.
QList<ExpectedSlip> ExpectedSlips();

void PrintTo(const ExpectedSlip &slip, std::ostream *os);
