// The report preview's build (name update, the three snapshots, the pages) and the PDF of it, on the
// results of a synthetic 100,000-card statistics run: ReportBench --benchmark_filter=/100000
#include "SyntheticExam.h"

#include "app/StatisticsRun.h"
#include "common/ConsoleDialogs.h"
#include "common/Fonts.h"
#include "output/ReportRun.h"
#include "output/ReportTemplate.h"
#include "output/ReportWriters.h"
#include "settings/GroupTable.h"
#include "store/DataModule.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <map>
#include <memory>

#include <sys/resource.h>

namespace {

// One statistics run per size, shared by the benchmarks of that size.
struct ScoredExam {
    QTemporaryDir dir;
    std::unique_ptr<TDM> dm;
};

// Released before the application object goes, as database connections must be.
std::map<qint64, std::unique_ptr<ScoredExam>> &Exams() {
    static std::map<qint64, std::unique_ptr<ScoredExam>> exams;
    return exams;
}

ScoredExam *Scored(qint64 cards, QString *error) {
    std::unique_ptr<ScoredExam> &exam = Exams()[cards];
    if (exam)
        return exam.get();
    auto made = std::make_unique<ScoredExam>();
    SyntheticExam synthetic;
    synthetic.cards = cards;
    synthetic.files = 4;
    if (!WriteSyntheticExam(made->dir.path(), synthetic, error))
        return nullptr;
    made->dm = std::make_unique<TDM>(made->dir.path());
    made->dm->DataModuleCreate();
    for (const Tdt &group : {Tdt{QStringLiteral("选择"), 1, 60}, Tdt{QStringLiteral("多选"), 61, 100},
                             Tdt{QStringLiteral("全卷"), 1, 0}})
        AddGroup(*made->dm, group, error);
    RunRequest request;
    request.keyFile = QStringLiteral("Synthetic.DA");
    for (int file = 1; file <= synthetic.files; ++file)
        request.cardFiles.append(QStringLiteral("Cards%1.Txt").arg(file));
    RunSummary summary;
    if (!RunStatistics(*made->dm, request, RunObserver(), &summary, error))
        return nullptr;
    exam = std::move(made);
    return exam.get();
}

void PeakMemory(benchmark::State &state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

} // namespace

static void BM_BuildReport(benchmark::State &state) {
    QString error;
    ScoredExam *exam = Scored(state.range(0), &error);
    if (!exam) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    ReportTemplate reportTemplate;
    ReportTemplate::LoadDefault(&reportTemplate, &error);
    qint64 pages = 0;
    for (auto _ : state) {
        PreparedReport document;
        if (!RzButton3Click(*exam->dm, reportTemplate, {}, &document)) {
            state.SkipWithError("the report was not built");
            return;
        }
        pages = qint64(document.pages.size());
    }
    state.counters["pages"] = double(pages);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    PeakMemory(state);
}
BENCHMARK(BM_BuildReport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_WriteReportPdf(benchmark::State &state) {
    QString error;
    ScoredExam *exam = Scored(state.range(0), &error);
    if (!exam) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    ReportTemplate reportTemplate;
    ReportTemplate::LoadDefault(&reportTemplate, &error);
    PreparedReport document;
    RzButton3Click(*exam->dm, reportTemplate, {}, &document);
    const QString path = exam->dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        if (!WritePdf(document, path, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    state.counters["pages"] = double(document.pages.size());
    state.counters["pdf_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    PeakMemory(state);
}
BENCHMARK(BM_WriteReportPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InstallFontSubstitutions();
    ConsoleDialogs console;
    InstallDialogs(&console);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Exams().clear();
    return 0;
}
