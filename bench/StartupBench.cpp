// First and later starts of the data module: writing DB.mdb from the image, connecting, ensuring tables.
#include "store/ProgramDatabase.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

static void BM_FirstStart(benchmark::State &state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        // Without the removal, only the first pass would find no database. It runs inside the
        // timed loop, so its cost counts too.
        QFile::remove(dir.filePath(QStringLiteral("DB.mdb")));
        ProgramDatabase database(dir.path());
        QString error;
        benchmark::DoNotOptimize(database.startUp(&error));
    }
}
BENCHMARK(BM_FirstStart);

static void BM_LaterStart(benchmark::State &state) {
    QTemporaryDir dir;
    {
        // This untimed start creates the database file. The inner scope destroys the object before
        // timing begins, so each pass below opens an existing file afresh.
        ProgramDatabase database(dir.path());
        QString error;
        if (!database.startUp(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    for (auto _ : state) {
        ProgramDatabase database(dir.path());
        QString error;
        benchmark::DoNotOptimize(database.startUp(&error));
    }
}
BENCHMARK(BM_LaterStart);
