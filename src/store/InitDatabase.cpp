#include "store/InitDatabase.h"

#include "common/Dialogs.h"
#include "common/SqlHelpers.h"
#include "store/DataModule.h"
#include "store/Dialect.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QByteArray EmptyDatabaseImage() {
    QFile image(QStringLiteral(":/store/EmptyDatabase.sqlite"));
    if (!image.open(QIODevice::ReadOnly))
        return {};
    return image.readAll();
}

bool EnsureExamNoSettingTable(TDM &dm) {
    if (TableExists(dm.ADOcon(), QStringLiteral("KHSet")))
        return true;
    const QString create = CreateTableSql(QStringLiteral("KHSet"), {
                                                                       {"ID", ColumnType::Counter},
                                                                       {"ModeIndex", ColumnType::Integer},
                                                                       {"Ws", ColumnType::Integer},
                                                                   });
    const bool created = ExecSql(dm.ADOC(), create);
    const bool inserted =
        ExecSql(dm.ADOC(), QStringLiteral("INSERT INTO KHSet (ModeIndex, Ws) VALUES (0, 9)"));
    return created && inserted;
}

namespace {

bool WriteEmptyDatabase(const QString &path) {
    // Written through a temporary file, so that a failed write never leaves a truncated DB.mdb.
    QSaveFile file(path);
    const QByteArray image = EmptyDatabaseImage();
    if (!image.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(image) == image.size() &&
        file.commit())
        return true;
    ShowError(QStringLiteral("无法创建数据库文件 %1：%2").arg(path, file.errorString()));
    return false;
}

} // namespace

bool InitDatabase(TDM &dm) {
    const QString path = dm.databasePath();
    if (!QFileInfo::exists(path) && !WriteEmptyDatabase(path))
        return false;

    QString error;
    if (!dm.Connect(&error)) {
        ShowError(error);
        return false;
    }

    bool ok = EnsureExamNoSettingTable(dm);
    if (!TableExists(dm.ADOcon(), QStringLiteral("XMK"))) {
        ok = ExecSql(dm.ADOC(), CreateTableSql(QStringLiteral("XMK"),
                                               {
                                                   {"ID", ColumnType::Counter},
                                                   {"考号", ColumnType::Varchar, 18},
                                                   {"姓名", ColumnType::Varchar, 20},
                                               })) &&
             ok;
    }
    return ok;
}
