// The export of a synthetic run's score table and statistics, against `sqlite3 -csv DB.mdb "select * from
// CJK"` on the same database file, in one process: ExportBench --benchmark_filter='Csv/1000000'.
// The run is scored in a child process, so that peak_rss_MB is the export's alone (with the process's
// start); measure one size and one format per process. ratio_to_sqlite3 is our time over the dump's.
#include "SyntheticProgram.h"

#include "output/ExcelExport.h"
#include "store/GroupTable.h"

#include <QElapsedTimer>
#include <QProcess>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Scores a synthetic exam of `cards` cards into `folder` in a child process.
bool ScoreInChild(qint64 cards, SyntheticProgram *program, QString *error) {
    const pid_t child = fork();
    if (child == 0) {
        QString reason;
        RunSummary summary;
        const bool scored =
            MakeSyntheticProgram(cards, program, &reason) &&
            RunStatistics(*program->database, program->request, RunObserver(), &summary, &reason);
        if (!scored)
            std::fprintf(stderr, "%s\n", reason.toUtf8().constData());
        std::fflush(stderr);
        _exit(scored ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = QStringLiteral("the synthetic run failed");
        return false;
    }
    program->cards = cards;
    program->database = std::make_unique<ProgramDatabase>(program->dir.path());
    return program->database->startUp(error);
}

void ExportBench(benchmark::State &state, const QString &suffix) {
    SyntheticProgram program;
    QString error;
    if (!ScoreInChild(state.range(0), &program, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    std::vector<QuestionGroup> groups;
    LoadGroups(*program.database, &groups, &error);
    QStringList groupNames;
    for (const QuestionGroup &group : groups)
        groupNames.append(group.name);

    QElapsedTimer dumpTimer;
    dumpTimer.start();
    QProcess sqlite;
    sqlite.setStandardOutputFile(program.dir.filePath(QStringLiteral("dump.csv")));
    sqlite.start(QStringLiteral("sqlite3"),
                 {QStringLiteral("-csv"), program.dir.filePath(QStringLiteral("DB.mdb")),
                  QStringLiteral("select * from CJK")});
    if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0) {
        state.SkipWithError("sqlite3 failed");
        return;
    }
    const double dumpSeconds = double(dumpTimer.nsecsElapsed()) / 1e9;

    double exportSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        WorkbookExport workbooks;
        std::vector<WrittenWorkbook> written;
        if (!workbooks.openScores(*program.database, groupNames, 100, &error) ||
            !workbooks.openStatistics(*program.database, &error) ||
            !workbooks.write(program.dir.filePath(QStringLiteral("成绩表") + suffix), {}, &written, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        exportSeconds = double(timer.nsecsElapsed()) / 1e9;
    }
    state.counters["sqlite3_s"] = dumpSeconds;
    state.counters["export_s"] = exportSeconds;
    state.counters["ratio_to_sqlite3"] = exportSeconds / dumpSeconds;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    RecordPeakMemory(state);
}

} // namespace

static void BM_ExportCsv(benchmark::State &state) {
    ExportBench(state, QStringLiteral(".csv"));
}
static void BM_ExportXlsx(benchmark::State &state) {
    ExportBench(state, QStringLiteral(".xlsx"));
}
static void BM_ExportXls(benchmark::State &state) {
    ExportBench(state, QStringLiteral(".xls"));
}
BENCHMARK(BM_ExportCsv)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportXlsx)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportXls)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
