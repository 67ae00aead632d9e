/*
 * Sets up a program folder for a benchmark in steps that each stop the setup on failure: exam
 * files, database, question groups, then the run request. The folder is the struct's own temporary
 * one, which goes when the struct does.
 */
#include "SyntheticProgram.h"

#include "settings/GroupChanges.h"

#include <sys/resource.h>

bool MakeSyntheticProgram(qint64 cards, SyntheticProgram *program, QString *error, int files) {
    SyntheticExam exam;
    exam.cards = cards;
    exam.files = files;
    if (!WriteSyntheticExam(program->dir.path(), exam, error))
        return false;
    program->cards = cards;
    program->database = std::make_unique<ProgramDatabase>(program->dir.path());
    QString reason;
    if (!program->database->startUp(&reason)) {
        *error = QStringLiteral("database not started in %1: %2").arg(program->dir.path(), reason);
        return false;
    }
    // The ranges rely on the exam keeping its default of 100 questions.
    for (const QuestionGroup &group :
         {QuestionGroup{QStringLiteral("选择"), 1, 60}, QuestionGroup{QStringLiteral("多选"), 61, 100},
          QuestionGroup{QStringLiteral("全卷"), 1, 0}}) {
        if (!AddGroup(*program->database, group, error))
            return false;
    }
    program->request.keyFile = QStringLiteral("Synthetic.DA");
    // These names must match the ones WriteSyntheticExam gives its files.
    for (int file = 1; file <= exam.files; ++file)
        program->request.cardFiles.append(QStringLiteral("Cards%1.Txt").arg(file));
    return true;
}

void RecordPeakMemory(benchmark::State &state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes, so 204800 becomes 200.
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}
