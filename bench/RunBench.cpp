// The whole statistics run (schema, scoring with inserts, ranking, average row, item statistics) on
// synthetic exams of 100 questions and three groups. Peak memory is the process's own high-water mark,
// so measure one size per process: RunBench --benchmark_filter=/1000000
#include "SyntheticProgram.h"

static void BM_StatisticsRun(benchmark::State &state) {
    SyntheticProgram program;
    QString error;
    if (!MakeSyntheticProgram(state.range(0), &program, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        RunSummary summary;
        if (!RunStatistics(*program.dm, program.request, RunObserver(), &summary, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(summary.average);
    }
    state.SetItemsProcessed(state.iterations() * program.cards);
    RecordPeakMemory(state);
}
BENCHMARK(BM_StatisticsRun)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
