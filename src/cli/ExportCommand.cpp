#include "cli/ExportCommand.h"

#include "cli/CommandSupport.h"
#include "common/Dialogs.h"
#include "output/ExcelExport.h"
#include "store/ProgramDatabase.h"

#include <QDir>
#include <QTextStream>

int RunExportCommand(const QStringList &args) {
    QCommandLineParser parser;
    AddFolderOption(parser);
    parser.addOption({QStringLiteral("key"), QStringLiteral("answer key file"), QStringLiteral("NAME.DA")});
    parser.addOption(
        {QStringLiteral("to"), QStringLiteral("the score workbook"), QStringLiteral("PATH.xls")});
    const QString usage = QStringLiteral("quillmark export [--folder DIR] --key NAME.DA --to PATH.xls");
    if (!ParseArguments(parser, args, usage))
        return 2;
    if (!parser.positionalArguments().isEmpty() || !parser.isSet(QStringLiteral("to")) ||
        parser.value(QStringLiteral("to")).isEmpty()) {
        ShowError(QStringLiteral("用法: ") + usage);
        return 2;
    }
    // The target is named from where the command was given, before the folder is opened.
    const QString target = QDir::current().absoluteFilePath(parser.value(QStringLiteral("to")));
    const std::unique_ptr<ProgramDatabase> opened = OpenProgramFolder(parser);
    if (!opened)
        return 1;

    QStringList written;
    switch (RunExcelExport(*opened, parser.value(QStringLiteral("key")), target, &written)) {
    case ExportOutcome::Written: {
        QTextStream out(stdout);
        for (const QString &file : written)
            out << file << '\n';
        return 0;
    }
    case ExportOutcome::NothingToExport:
        ShowError(QStringLiteral("成绩表中没有数据，请先统计。"));
        return 1;
    case ExportOutcome::Cancelled:
    case ExportOutcome::Failed:
        break;
    }
    return 1;
}
