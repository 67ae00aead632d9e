// First and later starts of the data module: writing DB.mdb from the image, connecting, ensuring tables.
#include "common/Dialogs.h"
#include "store/DataModule.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

static void BM_FirstStart(benchmark::State &state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        QFile::remove(dir.filePath(QStringLiteral("DB.mdb")));
        TDM dm(dir.path());
        benchmark::DoNotOptimize(dm.DataModuleCreate());
    }
}
BENCHMARK(BM_FirstStart);

static void BM_LaterStart(benchmark::State &state) {
    QTemporaryDir dir;
    {
        TDM dm(dir.path());
        dm.DataModuleCreate();
    }
    for (auto _ : state) {
        TDM dm(dir.path());
        benchmark::DoNotOptimize(dm.DataModuleCreate());
    }
}
BENCHMARK(BM_LaterStart);
