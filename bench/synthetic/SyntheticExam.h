#pragma once

#include <QString>

// Writes an exam of any size into a folder: "Synthetic.DA" with `questions` questions (every fifth one
// multiple choice) and `files` card files "CardsN.Txt" holding `cards` cards in all, drawn from a
// fixed seed so that every run measures the same data.
struct SyntheticExam {
    int questions = 100;
    qint64 cards = 10000;
    int files = 1;
};

bool WriteSyntheticExam(const QString &folder, const SyntheticExam &exam, QString *error);
