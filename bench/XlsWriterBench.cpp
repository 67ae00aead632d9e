// Writing a large score table as an .xls workbook: appending the rows and saving the file.
#include "output/xls/XlsTable.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

static void BM_WriteTable(benchmark::State &state) {
    const int rows = int(state.range(0));
    const int columns = int(state.range(1));
    QStringList captions = {QStringLiteral("考号"), QStringLiteral("姓名")};
    for (int column = 2; column < columns; ++column)
        captions.append(QStringLiteral("T%1").arg(column - 1));
    // Row values are built up front so that the figure is the writer's alone.
    QList<QList<QVariant>> table;
    for (int row = 0; row < rows; ++row) {
        QList<QVariant> values = {QStringLiteral("2024%1").arg(row, 6, 10, QLatin1Char('0')),
                                  QStringLiteral("学生%1").arg(row % 5000)};
        for (int column = 2; column < columns; ++column)
            values.append(column % 5 == 0 ? QVariant((row + column) * 0.1) : QVariant((row * column) % 10));
        table.append(values);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.xls"));
    for (auto _ : state) {
        XlsTableWriter writer(captions);
        for (const QList<QVariant> &values : table)
            writer.AppendRow(values);
        QString error;
        if (!writer.Save(path, &error))
            state.SkipWithError(error.toStdString().c_str());
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024 * 1024);
}
BENCHMARK(BM_WriteTable)->Args({100000, 50})->Unit(benchmark::kMillisecond);
