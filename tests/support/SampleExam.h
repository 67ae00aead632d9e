#pragma once

#include "FolderCommands.h"
#include "ProgramFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The sample exam bundled in examples/: the key of 40 questions and 120 cards in two classes.
inline const QString kSampleKeyFile = QStringLiteral("Exam.DA");
inline const QStringList kSampleCardFiles = {QStringLiteral("Class1.Txt"), QStringLiteral("Class2.Txt")};
// The run that scores every card of the folder against the sample key.
inline const QStringList kSampleRun = {QStringLiteral("run"), QStringLiteral("--key"), kSampleKeyFile,
                                       QStringLiteral("--all-cards")};

// The bytes of one of its files; empty when it cannot be read (a run then fails naming it).
QByteArray SampleExamFile(const QString &name);

// Copies its key and card files into `folder`.
void CopySampleExam(const ProgramFolder &folder);
// Copies it and scores it with the program itself (kSampleRun).
void ScoreSampleExam(const ProgramFolder &folder);
// Copies and scores it, then builds the analyses with `quillmark analyze`.
void ScoreAndAnalyzeSampleExam(const ProgramFolder &folder);

// Makes the folder's results those of a version before the class analysis: its tables dropped by
// Python's sqlite3, so that the program's own code has no hand in it.
void DropClassAnalysisTables(const ProgramFolder &folder);

// A test on its own copy of the sample exam, not yet scored.
class SampleExamCommandTest : public FolderCommandTest {
protected:
    void SetUp() override { CopySampleExam(m_folder); }
};
