// The report preview's build (name update, the ordered rows, the pages planned, the first page laid
// out) and the PDF, on the results of a synthetic statistics run: ReportBench --benchmark_filter=/100000/
// The floor for the PDF: a plain QPdfWriter loop drawing the same cells' frames and texts in device
// units with one font at a fixed size (ReportBench --benchmark_filter='Pdf.*/100000/' runs both).
#include "PlainPdfLoop.h"
#include "SyntheticProgram.h"

#include "app/ReportFlow.h"
#include "common/ConsoleDialogs.h"
#include "common/Fonts.h"
#include "output/ReportTemplate.h"
#include "output/ReportWriters.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <memory>

namespace {

// One scored exam per size, shared by the benchmarks of that size, and released before the
// application object goes, as database connections must be.
std::map<qint64, std::unique_ptr<SyntheticProgram>> &Exams() {
    static std::map<qint64, std::unique_ptr<SyntheticProgram>> exams;
    return exams;
}

SyntheticProgram *Scored(qint64 cards, QString *error) {
    std::unique_ptr<SyntheticProgram> &exam = Exams()[cards];
    if (exam)
        return exam.get();
    auto made = std::make_unique<SyntheticProgram>();
    RunSummary summary;
    if (!MakeSyntheticProgram(cards, made.get(), error) ||
        !RunStatistics(*made->database, made->request, RunObserver(), &summary, error))
        return nullptr;
    exam = std::move(made);
    return exam.get();
}

// The scored exam of the benchmark's size and its report, laid out once; null (the benchmark skipped) when
// the exam could not be made.
SyntheticProgram *ScoredReport(benchmark::State &state, PreparedReport *document) {
    QString error;
    SyntheticProgram *exam = Scored(state.range(0), &error);
    if (!exam) {
        state.SkipWithError(error.toUtf8().constData());
        return nullptr;
    }
    ReportTemplate reportTemplate;
    ReportTemplate::loadDefault(&reportTemplate, &error);
    ConsoleDialogs console;
    BuildLastRunReport(*exam->database, console, reportTemplate, {}, document);
    return exam;
}

} // namespace

// What the preview waits for before it shows: the report built (its pages planned, the score rows
// ordered) and the first page laid out.
static void BM_BuildReport(benchmark::State &state) {
    QString error;
    SyntheticProgram *exam = Scored(state.range(0), &error);
    if (!exam) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    ReportTemplate reportTemplate;
    ReportTemplate::loadDefault(&reportTemplate, &error);
    ConsoleDialogs console;
    qint64 pages = 0;
    for (auto _ : state) {
        PreparedReport document;
        PreparedPage first;
        if (BuildLastRunReport(*exam->database, console, reportTemplate, {}, &document) !=
                ReportOutcome::Built ||
            !PageAt(document, 0, &first, &error)) {
            state.SkipWithError("the report was not built");
            return;
        }
        pages = qint64(document.pages.size());
    }
    state.counters["pages"] = double(pages);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    RecordPeakMemory(state);
}
BENCHMARK(BM_BuildReport)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same with a roster naming every card: range(1) 0 times the build that copies the names into the score
// table, 1 the builds after it, which find them copied and write nothing.
static void BM_BuildReportWithRoster(benchmark::State &state) {
    QString error;
    SyntheticProgram *exam = Scored(state.range(0), &error);
    if (!exam) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    QSqlQuery command(exam->database->connection());
    const auto exec = [&](const char *sql) {
        if (!command.exec(QString::fromUtf8(sql)))
            state.SkipWithError(command.lastError().text().toUtf8().constData());
        return command.isActive();
    };
    if (!exec("DELETE FROM XMK") ||
        !exec("INSERT INTO XMK (考号, 姓名) SELECT 考号, '学生' || ID FROM CJK WHERE 考号 IS NOT NULL ORDER "
              "BY ID") ||
        !exec("UPDATE CJK SET 姓名 = NULL WHERE 考号 IS NOT NULL"))
        return;
    ReportTemplate reportTemplate;
    ReportTemplate::loadDefault(&reportTemplate, &error);
    ConsoleDialogs console;
    const auto build = [&] {
        PreparedReport document;
        PreparedPage first;
        return BuildLastRunReport(*exam->database, console, reportTemplate, {}, &document) ==
                   ReportOutcome::Built &&
               PageAt(document, 0, &first, &error);
    };
    if (state.range(1) == 1 && !build()) {
        state.SkipWithError("the report was not built");
        return;
    }
    for (auto _ : state) {
        if (!build()) {
            state.SkipWithError("the report was not built");
            return;
        }
    }
    RecordPeakMemory(state);
    // The other benchmarks of this size want the exam as the run left it.
    exec("DELETE FROM XMK") && exec("UPDATE CJK SET 姓名 = NULL WHERE 考号 IS NOT NULL");
}
BENCHMARK(BM_BuildReportWithRoster)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

static void BM_WriteReportPdf(benchmark::State &state) {
    PreparedReport document;
    SyntheticProgram *exam = ScoredReport(state, &document);
    if (!exam)
        return;
    QString error;
    const QString path = exam->dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        if (!WritePdf(document, path, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    state.counters["pages"] = double(document.pages.size());
    state.counters["pdf_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    RecordPeakMemory(state);
}
BENCHMARK(BM_WriteReportPdf)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

static void BM_PlainPdfFloor(benchmark::State &state) {
    PreparedReport document;
    SyntheticProgram *exam = ScoredReport(state, &document);
    if (!exam)
        return;
    const QString path = exam->dir.filePath(QStringLiteral("floor.pdf"));
    // The floor draws cells already laid out.
    std::vector<PreparedPage> pages(document.pages.size());
    QString error;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!PageAt(document, int(i), &pages[i], &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    for (auto _ : state)
        WritePlainPdf(document, pages, qint64(pages.size()), path);
    state.counters["pages"] = double(document.pages.size());
    state.counters["pdf_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    RecordPeakMemory(state);
}
BENCHMARK(BM_PlainPdfFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InstallFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Exams().clear();
    return 0;
}
