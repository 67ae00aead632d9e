#include "app/StatusCommand.h"

#include "common/Dialogs.h"
#include "common/Files.h"
#include "common/SqlHelpers.h"
#include "store/DataModule.h"
#include "store/Dialect.h"
#include "store/ExamNoSetting.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTextStream>

int RunStatusCommand(const QStringList &args) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("folder"), QStringLiteral("program folder"), QStringLiteral("DIR")});
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty()) {
        ShowError(parser.errorText().isEmpty() ? QStringLiteral("用法: quillmark status [--folder DIR]")
                                               : parser.errorText());
        return 2;
    }
    const QString folder =
        QDir(parser.isSet(QStringLiteral("folder")) ? parser.value(QStringLiteral("folder"))
                                                    : QDir::currentPath())
            .absolutePath();
    if (!QFileInfo(folder).isDir()) {
        ShowError(QStringLiteral("文件夹不存在：%1").arg(folder));
        return 1;
    }

    TDM dm(folder);
    if (!dm.DataModuleCreate())
        return 1;

    QTextStream out(stdout);
    out << QStringLiteral("程序文件夹: ") << dm.folder() << '\n';
    out << QStringLiteral("读卡文件: ")
        << ListFiles(dm.folder(), QStringLiteral("*.Txt")).join(QLatin1Char(' ')) << '\n';
    out << QStringLiteral("标答文件: ")
        << ListFiles(dm.folder(), QStringLiteral("*.DA")).join(QLatin1Char(' ')) << '\n';

    const std::optional<ExamNoSetting> setting = LoadExamNoSetting(dm);
    if (!setting)
        return 1;
    const QString mode = setting->modeIndex == 0   ? QStringLiteral("左取")
                         : setting->modeIndex == 1 ? QStringLiteral("右取")
                                                   : QString::number(setting->modeIndex);
    out << QStringLiteral("考号提取: ") << mode << ' ' << setting->width << QStringLiteral(" 位") << '\n';

    out << QStringLiteral("数据表:") << '\n';
    QSqlQuery count(dm.ADOcon());
    for (const QString &table : UserTableNames(dm.ADOcon())) {
        if (!OpenQuery(count, QStringLiteral("SELECT count(*) FROM ") + QuoteIdent(table)) || !count.next())
            return 1;
        out << "  " << table << ' ' << count.value(0).toLongLong() << QStringLiteral(" 行") << '\n';
    }
    return 0;
}
