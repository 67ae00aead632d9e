/*
 * Prints the stored paper analysis to stdout, as aligned text or as CSV, and repeats the items'
 * warnings on stderr. When the tables are absent, it looks for the kept answer keys to choose
 * which advice to give, and ends with the failure status. ConsoleTable turns both tables into rows
 * of texts by their column lists, so the same rows feed either format.
 */
#include "cli/ItemsCommand.h"

#include "cli/Subcommand.h"
#include "cli/TableText.h"
#include "common/ConsoleDialogs.h"
#include "paper/PaperRows.h"
#include "store/PaperTables.h"
#include "store/ProgramDatabase.h"
#include "store/RunKeys.h"

#include <QTextStream>

namespace {

const char *const kUsage = "quillmark items [--folder DIR] [--csv]";

// Why the tables are missing decides what to do: results kept with their key can be analysed again,
// anything else needs a run.
QString MissingTablesText(ProgramDatabase &database, QString *error, bool *failed) {
    // LoadRunKeys needs somewhere to put the keys, but only the `keysKept` flag decides the text;
    // the keys are dropped on return.
    AnswerKeys keys;
    bool keysKept = false;
    *failed = !LoadRunKeys(database, &keys, &keysKept, error);
    if (keysKept)
        return QStringLiteral("数据库中还没有试卷分析（较早版本的统计不生成它）。"
                              "请运行 quillmark analyze，从上次统计的结果生成试卷分析。");
    return QStringLiteral(
        "数据库中还没有试卷分析，也没有生成它所需的统计结果（较早版本的统计不保存它们），请先统计。");
}

} // namespace

int RunItemsCommand(const QStringList &args) {
    ConsoleDialogs console;
    Subcommand command(console, QString::fromLatin1(kUsage),
                       {{QStringLiteral("csv"), QStringLiteral("print the tables as CSV")}});
    if (const std::optional<int> status = command.parse(args))
        return *status;
    if (!command.positionalArguments().isEmpty())
        return command.usageError(
            QStringLiteral("多余的参数：%1").arg(command.positionalArguments().join(' ')));
    ProgramDatabase *const opened = command.openFolder();
    if (!opened)
        return kExitFailure;
    ProgramDatabase &database = *opened;

    QString error;
    PaperAnalysisTables tables;
    bool present = false;
    if (!LoadPaperTables(database, &tables, &present, &error))
        return command.fail(error);
    // A load can succeed and still find no tables. The advice chosen for that holds only if the
    // key lookup itself worked; otherwise the lookup's error is reported in its place.
    if (!present) {
        bool failed = false;
        const QString missing = MissingTablesText(database, &error, &failed);
        return command.fail(failed ? error : missing);
    }

    // ConsoleTable walks a range of rows, so the single paper record is wrapped in an array of
    // one.
    const PaperFigures figures[] = {tables.paper};
    const QList<QStringList> paper = ConsoleTable(PaperFiguresColumns(), figures);
    const QList<QStringList> items = ConsoleTable(ItemFiguresColumns(), tables.items);
    const bool csv = command.isSet(QStringLiteral("csv"));
    // Answers, grades and warnings are words: left-aligned like the item numbers.
    const QList<int> wordColumns = {0, 1, 6, 9};
    // The empty list right-aligns every column of the paper's table; the default argument would
    // left-align column 0. The blank line between the tables follows the format: CRLF for CSV, a
    // bare newline for text.
    QTextStream(stdout) << (csv ? CsvText(paper) : AlignedText(paper, {})) << (csv ? "\r\n" : "\n")
                        << (csv ? CsvText(items) : AlignedText(items, wordColumns));
    // Kept off stdout, so that redirected tables hold no extra lines.
    QTextStream warnings(stderr);
    for (const ItemFigures &item : tables.items)
        if (!item.warnings.isEmpty())
            warnings << QStringLiteral("第 %1 题：%2").arg(item.number).arg(item.warnings) << '\n';
    return kExitSuccess;
}
