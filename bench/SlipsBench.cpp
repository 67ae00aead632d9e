// The result slips of a synthetic exam (100 questions, two slips to a page) written as a PDF, next to its
// floor: a plain QPdfWriter loop drawing as many pages of the same cells (their frames and texts in one
// font at a fixed size, the first pages' cells over and over). "ratio" is the slips' wall time over the
// loop's, measured back to back, "cpu_ratio" the same in CPU seconds, which move less when others share the
// machine. The exam is scored by a child process, so peak_rss_MB is the slips' alone. One size per process:
// SlipsBench --benchmark_filter=/20000/ (or /200000/).
#include "PlainPdfLoop.h"
#include "SyntheticProgram.h"

#include "app/SlipsFlow.h"
#include "common/ConsoleDialogs.h"
#include "common/Fonts.h"
#include "output/ReportWriters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

#include <cstdio>

#include <sys/resource.h>

namespace {

const char *const kScoreExam = "--score-exam";
// The floor draws the cells of this many pages, over and over.
constexpr int kFloorPages = 16;

// User and system seconds of this process so far.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Scores a synthetic exam of `cards` cards in a new folder and prints its path (the child process).
int ScoreExam(qint64 cards) {
    SyntheticProgram program;
    QString error;
    program.dir.setAutoRemove(false);
    if (!MakeSyntheticProgram(cards, &program, &error) ||
        !RunStatistics(*program.database, program.request, RunObserver(), nullptr, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("%s\n", program.dir.path().toUtf8().constData());
    return 0;
}

void BM_SlipsPdf(benchmark::State &state) {
    const qint64 cards = state.range(0);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kScoreExam), QString::number(cards)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        state.SkipWithError(child.readAllStandardError().constData());
        return;
    }
    const QString folder = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    QString error;
    double slipsSeconds = 0, floorSeconds = 0, slipsCpu = 0, floorCpu = 0, buildSeconds = 0;
    qint64 pageCount = 0;
    QString pdf;
    {
        ProgramDatabase database(folder);
        if (!database.startUp(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        ConsoleDialogs console;
        pdf = folder + QStringLiteral("/成绩单.pdf");
        for (auto _ : state) {
            QElapsedTimer timer;
            timer.start();
            const double cpuBefore = CpuSeconds();
            PreparedReport document;
            if (BuildSlips(database, console, QString(), &document) != ReportOutcome::Built) {
                state.SkipWithError("the slips were not built");
                return;
            }
            // What the preview waits for before it shows.
            buildSeconds = double(timer.nsecsElapsed()) / 1e9;
            if (!WritePdf(document, pdf, &error)) {
                state.SkipWithError(error.toUtf8().constData());
                return;
            }
            slipsSeconds = double(timer.nsecsElapsed()) / 1e9;
            slipsCpu = CpuSeconds() - cpuBefore;
            state.SetIterationTime(slipsSeconds);
            RecordPeakMemory(state);
            pageCount = qint64(document.pages.size());

            std::vector<PreparedPage> pages;
            for (int i = 0; i < std::min<int>(kFloorPages, int(pageCount)); ++i) {
                pages.emplace_back();
                if (!PageAt(document, i, &pages.back(), &error)) {
                    state.SkipWithError(error.toUtf8().constData());
                    return;
                }
            }
            const double floorCpuBefore = CpuSeconds();
            timer.restart();
            WritePlainPdf(document, pages, pageCount, folder + QStringLiteral("/floor.pdf"));
            floorSeconds = double(timer.nsecsElapsed()) / 1e9;
            floorCpu = CpuSeconds() - floorCpuBefore;
        }
    }
    state.counters["pages"] = double(pageCount);
    state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / (1024.0 * 1024.0);
    state.counters["build_s"] = buildSeconds;
    state.counters["slips_s"] = slipsSeconds;
    state.counters["plain_loop_s"] = floorSeconds;
    state.counters["ratio"] = slipsSeconds / floorSeconds;
    state.counters["slips_cpu_s"] = slipsCpu;
    state.counters["plain_loop_cpu_s"] = floorCpu;
    state.counters["cpu_ratio"] = slipsCpu / floorCpu;
    state.SetItemsProcessed(state.iterations() * cards);
    QDir(folder).removeRecursively();
}

} // namespace

BENCHMARK(BM_SlipsPdf)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], kScoreExam) == 0) {
        QCoreApplication app(argc, argv);
        return ScoreExam(QByteArray(argv[2]).toLongLong());
    }
    QGuiApplication app(argc, argv);
    InstallFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
