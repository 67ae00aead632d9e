#include "cli/ReportCommand.h"

#include "app/ReportFlow.h"
#include "cli/CommandSupport.h"
#include "common/ConsoleDialogs.h"
#include "output/ReportTemplate.h"
#include "output/ReportWriters.h"
#include "store/ProgramDatabase.h"

#include <QDir>
#include <QTextStream>

namespace {

const char *const kUsage =
    "quillmark report [--folder DIR] --to FILE.pdf|.html|.png|.jpg|.bmp|.svg|.xls|.qmr";

} // namespace

int RunReportCommand(const QStringList &args) {
    ConsoleDialogs console;
    Subcommand command(console, QString::fromLatin1(kUsage),
                       {{QStringLiteral("to"), QStringLiteral("the file to write"), QStringLiteral("FILE")}});
    if (const std::optional<int> status = command.parse(args))
        return *status;
    if (!command.isSet(QStringLiteral("to")) || !command.positionalArguments().isEmpty())
        return command.usageError();
    const QString target = QDir::current().absoluteFilePath(command.value(QStringLiteral("to")));

    ReportTemplate reportTemplate;
    QString error;
    if (!ReportTemplate::LoadDefault(&reportTemplate, &error))
        return command.fail(error);
    ProgramDatabase *const opened = command.openFolder();
    if (!opened)
        return kExitFailure;

    PreparedReport document;
    switch (BuildLastRunReport(*opened, console, reportTemplate, ConsoleProgress(), &document)) {
    case ReportOutcome::Built:
        break;
    case ReportOutcome::Empty:
        return command.fail(QStringLiteral("没有可输出的报表：成绩表为空，请先统计。"));
    case ReportOutcome::Failed:
        // The reason has been printed.
        return command.fail(QStringLiteral("没有可输出的报表。"));
    }
    QStringList written;
    if (!WriteReport(document, target, &written, &error))
        return command.fail(error);
    QTextStream out(stdout);
    out << QStringLiteral("报表共 %1 页").arg(document.pages.size()) << '\n';
    for (const QString &file : written)
        out << QDir::toNativeSeparators(file) << '\n';
    return kExitSuccess;
}
