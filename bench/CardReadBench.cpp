// Reading card files line by line, as both passes of the statistics run do: 100,000 synthetic cards of
// 100 questions in one file, every line handed over and nothing else done with it.
#include "SyntheticExam.h"

#include "scoring/TextLineReader.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

void BM_ReadCardLines(benchmark::State &state) {
    QTemporaryDir dir;
    QString error;
    SyntheticExam exam;
    exam.cards = state.range(0);
    if (!WriteSyntheticExam(dir.path(), exam, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    const QString path = dir.filePath(QStringLiteral("Cards1.Txt"));
    qint64 bytes = 0;
    for (auto _ : state) {
        TextLineReader reader(path);
        if (!reader.open(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        QByteArray line;
        bytes = 0;
        while (reader.next(&line))
            bytes += line.size() + 2;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * exam.cards);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadCardLines)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
