// The whole statistics run next to its floor: the sqlite3 shell importing the same CJK rows from CSV into a
// fresh file with the same CREATE TABLE. Each iteration runs ours, dumps the rows it made, then times the
// import; "ratio" is ours over the import, measured back to back on the same machine. The import runs in
// a child process, so peak_rss_MB is the run's alone. Wall time has the last word; CPU seconds are given
// beside it because they move less when others share the machine. One size per process:
// RunImportFloorBench --benchmark_filter=/1000000
#include "SyntheticProgram.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <sys/resource.h>

namespace {

// User and system seconds of this process (`who` RUSAGE_SELF) or of its waited-for children.
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the sqlite3 shell with `arguments`, its output going to `outputFile` when given.
bool RunSqliteShell(const QStringList &arguments, const QString &outputFile, QString *error) {
    QProcess shell;
    if (!outputFile.isEmpty())
        shell.setStandardOutputFile(outputFile);
    shell.start(QStringLiteral("sqlite3"), arguments);
    if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
        *error = QStringLiteral("sqlite3 %1 failed: %2 %3")
                     .arg(arguments.join(QLatin1Char(' ')), shell.errorString(),
                          QString::fromUtf8(shell.readAllStandardError()));
        return false;
    }
    return true;
}

// Seconds (wall and CPU) the shell takes to import the CJK rows of `database` into a fresh file beside it.
bool TimeSqliteImport(const QString &folder, const QString &database, double *seconds, double *cpuSeconds,
                      QString *error) {
    const QString csv = folder + QStringLiteral("/CJK.csv");
    const QString schema = folder + QStringLiteral("/CJK.sql");
    const QString fresh = folder + QStringLiteral("/Import.sqlite");
    QFile::remove(fresh);
    if (!RunSqliteShell({QStringLiteral("-csv"), database, QStringLiteral("SELECT * FROM CJK")}, csv,
                        error) ||
        !RunSqliteShell({database, QStringLiteral("SELECT sql || ';' FROM sqlite_schema WHERE name = 'CJK'")},
                        schema, error) ||
        !RunSqliteShell({fresh, QStringLiteral(".read %1").arg(schema)}, QString(), error))
        return false;
    const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    if (!RunSqliteShell({fresh, QStringLiteral(".import --csv %1 CJK").arg(csv)}, QString(), error))
        return false;
    *seconds = double(timer.nsecsElapsed()) / 1e9;
    *cpuSeconds = CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    QFile::remove(csv);
    QFile::remove(fresh);
    return true;
}

void BM_RunAgainstSqliteImport(benchmark::State &state) {
    SyntheticProgram program;
    QString error;
    if (!MakeSyntheticProgram(state.range(0), &program, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    double runSeconds = 0;
    double importSeconds = 0;
    double runCpu = 0;
    double importCpu = 0;
    for (auto _ : state) {
        const double cpuBefore = CpuSeconds(RUSAGE_SELF);
        QElapsedTimer timer;
        timer.start();
        RunSummary summary;
        if (!RunStatistics(*program.database, program.request, RunObserver(), &summary, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        runCpu += CpuSeconds(RUSAGE_SELF) - cpuBefore;
        state.SetIterationTime(seconds);
        runSeconds += seconds;
        RecordPeakMemory(state);
        double imported = 0;
        double importedCpu = 0;
        if (!TimeSqliteImport(program.dir.path(), program.database->databasePath(), &imported, &importedCpu,
                              &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        importSeconds += imported;
        importCpu += importedCpu;
    }
    state.counters["run_s"] = runSeconds / double(state.iterations());
    state.counters["sqlite3_import_s"] = importSeconds / double(state.iterations());
    state.counters["ratio"] = runSeconds / importSeconds;
    // CPU seconds move less than wall time when others share the machine; a second thread adds to ours.
    state.counters["run_cpu_s"] = runCpu / double(state.iterations());
    state.counters["sqlite3_import_cpu_s"] = importCpu / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * program.cards);
}

} // namespace

BENCHMARK(BM_RunAgainstSqliteImport)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
