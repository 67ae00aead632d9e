// Writing workbooks: a large score table as an .xls workbook (appending the rows and saving the file), and
// a report of many pages as .xls and .xlsx, a sheet per page, with its peak memory: one size and format
// per process, e.g. XlsWriterBench --benchmark_filter='ReportSheetsXlsx/20000'.
#include "SyntheticProgram.h"

#include "output/ReportWriters.h"
#include "output/xls/XlsTableWriter.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QMarginsF>
#include <QPageSize>
#include <QTemporaryDir>

#include <memory>
#include <vector>

static void BM_WriteTable(benchmark::State &state) {
    const int rows = int(state.range(0));
    const int columns = int(state.range(1));
    QStringList captions = {QStringLiteral("考号"), QStringLiteral("姓名")};
    for (int column = 2; column < columns; ++column)
        captions.append(QStringLiteral("T%1").arg(column - 1));
    // Rows are built up front, as the database hands them out, so that the figure is the writer's alone.
    std::vector<QByteArray> texts;
    std::vector<TableCell> table;
    texts.reserve(size_t(rows) * 2);
    table.reserve(size_t(rows) * size_t(columns));
    for (int row = 0; row < rows; ++row) {
        texts.push_back(QStringLiteral("2024%1").arg(row, 6, 10, QLatin1Char('0')).toUtf8());
        texts.push_back(QStringLiteral("学生%1").arg(row % 5000).toUtf8());
        for (size_t i = texts.size() - 2; i < texts.size(); ++i) {
            TableCell text;
            text.kind = TableCell::Kind::Text;
            text.text = std::string_view(texts[i].constData(), size_t(texts[i].size()));
            table.push_back(text);
        }
        for (int column = 2; column < columns; ++column) {
            TableCell number;
            if (column % 5 == 0) {
                number.kind = TableCell::Kind::Real;
                number.real = (row + column) * 0.1;
            } else {
                number.kind = TableCell::Kind::Integer;
                number.integer = (row * column) % 10;
            }
            table.push_back(number);
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.xls"));
    for (auto _ : state) {
        XlsTableWriter writer(captions);
        for (int row = 0; row < rows; ++row)
            writer.appendCells(table.data() + size_t(row) * size_t(columns), columns);
        QString error;
        if (!writer.save(path, &error))
            state.SkipWithError(error.toStdString().c_str());
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024 * 1024);
}
BENCHMARK(BM_WriteTable)->Args({100000, 50})->Unit(benchmark::kMillisecond);

namespace {

// A report's score pages, laid out only when the writer asks for them: 52 rows of an exam number, a
// name, a score, a rank and ten group scores, as the score report prints them.
class ScorePages : public DeferredPages {
public:
    bool build(qint64 index, PreparedPage *page, QString *) const override {
        *page = PreparedPage{Layout(), {}};
        page->items.reserve(kRows * 14);
        for (int row = 0; row < kRows; ++row) {
            const qint64 card = index * kRows + row;
            const int y = 18 * row;
            page->items.push_back({QRect(0, y, 74, 18), QString::number(202400000000 + card), 0});
            page->items.push_back({QRect(74, y, 59, 18), QStringLiteral("学生%1").arg(card % 4999), 0});
            page->items.push_back({QRect(133, y, 51, 18), QString::number(double(card % 601) / 4), 0});
            page->items.push_back({QRect(184, y, 40, 18), QString::number(card % 1000003 + 1), 0});
            for (int group = 0; group < 10; ++group)
                page->items.push_back(
                    {QRect(224 + 49 * group, y, 49, 18), QString::number((card + group) % 21), 0});
        }
        return true;
    }
    static QPageLayout Layout() {
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 15, 10, 15));
    }
    static constexpr int kRows = 52;
};

void WriteReportSheets(benchmark::State &state, const QString &name) {
    PreparedReport document;
    document.styles = {{QStringLiteral("宋体"), 10, false, true}};
    for (int page = 0; page < state.range(0); ++page)
        document.pages.push_back(PreparedPage{ScorePages::Layout(), {}, {}, page});
    document.deferred = std::make_shared<ScorePages>();
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    for (auto _ : state) {
        QStringList written;
        QString error;
        if (!WriteReport(document, path, &written, &error))
            state.SkipWithError(error.toStdString().c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024 * 1024);
    RecordPeakMemory(state);
}

} // namespace

static void BM_ReportSheetsXls(benchmark::State &state) {
    WriteReportSheets(state, QStringLiteral("报表.xls"));
}
static void BM_ReportSheetsXlsx(benchmark::State &state) {
    WriteReportSheets(state, QStringLiteral("报表.xlsx"));
}
BENCHMARK(BM_ReportSheetsXls)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReportSheetsXlsx)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
