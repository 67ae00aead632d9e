#pragma once

#include "SyntheticExam.h"

#include "app/StatisticsRun.h"
#include "store/ProgramDatabase.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

// A temporary program folder holding a synthetic exam of 100 questions in `files` card files, its
// database started and given the benchmarks' three groups, and the run request that scores it.
struct SyntheticProgram {
    QTemporaryDir dir;
    std::unique_ptr<ProgramDatabase> database;
    RunRequest request;
    qint64 cards = 0;
};

bool MakeSyntheticProgram(qint64 cards, SyntheticProgram *program, QString *error, int files = 4);

// The process's peak memory so far as the counter "peak_rss_MB"; measure one size per process.
void RecordPeakMemory(benchmark::State &state);
