#include "cli/ReportCommand.h"

#include "cli/CommandSupport.h"
#include "common/Dialogs.h"
#include "output/ReportRun.h"
#include "output/ReportTemplate.h"
#include "output/ReportWriters.h"
#include "store/ProgramDatabase.h"

#include <QDir>
#include <QTextStream>

#include <cstdio>

namespace {

const char *const kUsage =
    "quillmark report [--folder DIR] --to FILE.pdf|.html|.png|.jpg|.bmp|.svg|.xls|.qmr";

} // namespace

int RunReportCommand(const QStringList &args) {
    QCommandLineParser parser;
    AddFolderOption(parser);
    parser.addOption({QStringLiteral("to"), QStringLiteral("the file to write"), QStringLiteral("FILE")});
    const QString usage = QString::fromLatin1(kUsage);
    if (!ParseArguments(parser, args, usage))
        return 2;
    if (!parser.isSet(QStringLiteral("to")) || !parser.positionalArguments().isEmpty()) {
        ShowError(QStringLiteral("用法: ") + usage);
        return 2;
    }
    const QString target = QDir::current().absoluteFilePath(parser.value(QStringLiteral("to")));

    ReportTemplate reportTemplate;
    QString error;
    if (!ReportTemplate::LoadDefault(&reportTemplate, &error)) {
        ShowError(error);
        return 1;
    }
    const std::unique_ptr<ProgramDatabase> opened = OpenProgramFolder(parser);
    if (!opened)
        return 1;

    PreparedReport document;
    switch (BuildLastRunReport(*opened, reportTemplate, ConsoleProgress(), &document)) {
    case ReportOutcome::Built:
        break;
    case ReportOutcome::Empty:
        ShowError(QStringLiteral("没有可输出的报表：成绩表为空，请先统计。"));
        return 1;
    case ReportOutcome::Failed:
        // The reason has been printed.
        ShowError(QStringLiteral("没有可输出的报表。"));
        return 1;
    }
    QStringList written;
    if (!WriteReport(document, target, &written, &error)) {
        ShowError(error);
        return 1;
    }
    QTextStream out(stdout);
    out << QStringLiteral("报表共 %1 页").arg(document.pages.size()) << '\n';
    for (const QString &file : written)
        out << QDir::toNativeSeparators(file) << '\n';
    return 0;
}
