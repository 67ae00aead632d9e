// The whole statistics run (schema, scoring with inserts, ranking, average row, item statistics, class
// analysis, paper analysis) on synthetic exams of 100 questions and three groups in four card files, and
// the same run without the paper analysis, and without both analyses, to see what each adds; and the whole
// run with every card in a file (and class) of its own. Peak memory is the process's own high-water mark,
// so measure one size and one kind per process: RunBench --benchmark_filter='Run/1000000'
#include "SyntheticProgram.h"

static void RunStatisticsBench(benchmark::State &state, bool classAnalysis, bool paperAnalysis,
                               bool oneCardFiles = false) {
    SyntheticProgram program;
    QString error;
    if (!MakeSyntheticProgram(state.range(0), &program, &error, oneCardFiles ? int(state.range(0)) : 4)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    program.request.classAnalysis = classAnalysis;
    program.request.paperAnalysis = paperAnalysis;
    for (auto _ : state) {
        RunSummary summary;
        if (!RunStatistics(*program.database, program.request, RunObserver(), &summary, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(summary.average);
    }
    state.SetItemsProcessed(state.iterations() * program.cards);
    RecordPeakMemory(state);
}

static void BM_StatisticsRun(benchmark::State &state) {
    RunStatisticsBench(state, true, true);
}

static void BM_StatisticsRunWithoutPaperAnalysis(benchmark::State &state) {
    RunStatisticsBench(state, true, false);
}

static void BM_StatisticsRunWithoutAnalyses(benchmark::State &state) {
    RunStatisticsBench(state, false, false);
}

// Every card in a file of its own, so every card is a class: the memory should stay that of the same
// cards in four files plus the files' names.
static void BM_StatisticsRunOneCardFiles(benchmark::State &state) {
    RunStatisticsBench(state, true, true, true);
}

BENCHMARK(BM_StatisticsRun)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_StatisticsRunWithoutPaperAnalysis)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_StatisticsRunOneCardFiles)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_StatisticsRunWithoutAnalyses)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
