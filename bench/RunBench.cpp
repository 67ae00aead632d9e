// The whole statistics run (schema, scoring with inserts, ranking, average row, item statistics) on
// synthetic exams of 100 questions and three groups. Peak memory is the process's own high-water mark,
// so measure one size per process: RunBench --benchmark_filter=/1000000
#include "SyntheticExam.h"

#include "app/StatisticsRun.h"
#include "scoring/AnswerKey.h"
#include "settings/GroupTable.h"
#include "store/DataModule.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <sys/resource.h>

static void BM_StatisticsRun(benchmark::State &state) {
    QTemporaryDir dir;
    SyntheticExam exam;
    exam.cards = state.range(0);
    exam.files = 4;
    QString error;
    if (!WriteSyntheticExam(dir.path(), exam, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    TDM dm(dir.path());
    dm.DataModuleCreate();
    for (const Tdt &group : {Tdt{QStringLiteral("选择"), 1, 60}, Tdt{QStringLiteral("多选"), 61, 100},
                             Tdt{QStringLiteral("全卷"), 1, 0}})
        AddGroup(dm, group, &error);

    RunRequest request;
    request.keyFile = QStringLiteral("Synthetic.DA");
    for (int file = 1; file <= exam.files; ++file)
        request.cardFiles.append(QStringLiteral("Cards%1.Txt").arg(file));
    for (auto _ : state) {
        RunSummary summary;
        if (!RunStatistics(dm, request, RunObserver(), &summary, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(summary.average);
    }
    state.SetItemsProcessed(state.iterations() * exam.cards);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_StatisticsRun)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
