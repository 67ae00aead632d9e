#include "store/InitDatabase.h"

#include "common/Dialogs.h"
#include "common/SqlHelpers.h"
#include "store/DataModule.h"
#include "store/Dialect.h"
#include "store/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

QByteArray EmptyDatabaseImage() {
    QFile image(QStringLiteral(":/store/EmptyDatabase.sqlite"));
    if (!image.open(QIODevice::ReadOnly))
        return {};
    return image.readAll();
}

namespace {

const QString kSettingTable = QStringLiteral("KHSet");
const QString kRosterTable = QStringLiteral("XMK");

// A temporary file gets owner-only permissions; DB.mdb gets those of any file the user creates.
void GiveUsualPermissions(QFile &file) {
#ifdef Q_OS_UNIX
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(file.handle(), 0666 & ~mask);
#else
    Q_UNUSED(file);
#endif
}

// The image is written completely to a temporary file and then given its name, which fails when the
// name exists: two programs starting together never replace a database the other one already uses.
bool CreateEmptyDatabase(const QString &path, QString *error) {
    const QByteArray image = EmptyDatabaseImage();
    QTemporaryFile temporary(path + QStringLiteral(".XXXXXX"));
    bool written =
        !image.isEmpty() && temporary.open() && temporary.write(image) == image.size() && temporary.flush();
#ifdef Q_OS_UNIX
    written = written && ::fsync(temporary.handle()) == 0;
#endif
    if (written) {
        GiveUsualPermissions(temporary);
        temporary.close();
        written = temporary.error() == QFileDevice::NoError;
    }
    QFile named(temporary.fileName());
    if (written && (named.rename(path) || QFileInfo::exists(path)))
        return true;
    *error =
        QStringLiteral("无法创建数据库文件 %1：%2")
            .arg(QDir::toNativeSeparators(path), written ? named.errorString() : temporary.errorString());
    return false;
}

QString SettingTableSql() {
    return CreateTableSql(kSettingTable, {
                                             {"ID", ColumnType::Counter},
                                             {"ModeIndex", ColumnType::Integer},
                                             {"Ws", ColumnType::Integer},
                                         });
}

QString RosterTableSql() {
    return CreateTableSql(kRosterTable, {
                                            {"ID", ColumnType::Counter},
                                            {"考号", ColumnType::Varchar, 18},
                                            {"姓名", ColumnType::Varchar, 20},
                                        });
}

// Creates what is missing under the write lock, so that a second program starting at the same moment
// finds the tables made rather than making them again. KHSet is created with its one default row.
bool EnsureStartTables(TDM &dm, QString *error) {
    if (TableExists(dm.ADOcon(), kSettingTable) && TableExists(dm.ADOcon(), kRosterTable))
        return true;
    return RunInTransaction(
        dm.ADOcon(), QStringLiteral("数据库的初始表"),
        [&](QString *failure) {
            QSqlQuery command(dm.ADOcon());
            if (!TableExists(dm.ADOcon(), kSettingTable) &&
                (!RunSql(command, SettingTableSql(), failure) ||
                 !RunSql(command, QStringLiteral("INSERT INTO KHSet (ModeIndex, Ws) VALUES (0, 9)"),
                         failure)))
                return false;
            return TableExists(dm.ADOcon(), kRosterTable) || RunSql(command, RosterTableSql(), failure);
        },
        error);
}

} // namespace

bool InitDatabase(TDM &dm) {
    const QString path = dm.databasePath();
    QString error;
    if (!QFileInfo::exists(path) && !CreateEmptyDatabase(path, &error)) {
        ShowError(error);
        return false;
    }
    if (!dm.Connect(&error)) {
        ShowError(error);
        return false;
    }
    if (!EnsureStartTables(dm, &error)) {
        ShowWarning(error);
        return false;
    }
    return true;
}
