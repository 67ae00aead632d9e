#include "store/InitDatabase.h"

#include "common/AtomicFile.h"
#include "common/Dialogs.h"
#include "common/SqlHelpers.h"
#include "store/ProgramDatabase.h"
#include "store/Dialect.h"
#include "store/Transaction.h"

#include <QFile>
#include <QFileInfo>

QByteArray EmptyDatabaseImage() {
    QFile image(QStringLiteral(":/store/EmptyDatabase.sqlite"));
    if (!image.open(QIODevice::ReadOnly))
        return {};
    return image.readAll();
}

namespace {

const QString kSettingTable = QStringLiteral("KHSet");
const QString kRosterTable = QStringLiteral("XMK");

// The image is written completely and then given its name only if the name is free: two programs
// starting together never replace a database the other one already uses.
bool CreateEmptyDatabase(const QString &path, QString *error) {
    const QByteArray image = EmptyDatabaseImage();
    AtomicFile file(path);
    bool existed = false;
    if (!file.open(error))
        return false;
    if (image.isEmpty()) {
        *error = CannotWriteFile(path, QStringLiteral("程序中没有空数据库的映像"));
        return false;
    }
    // A failed write makes the commit fail.
    file.device()->write(image);
    return file.commitNew(&existed, error);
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
bool EnsureStartTables(ProgramDatabase &dm, QString *error) {
    if (TableExists(dm.connection(), kSettingTable) && TableExists(dm.connection(), kRosterTable))
        return true;
    return RunInTransaction(
        dm.connection(), QStringLiteral("数据库的初始表"),
        [&](QString *failure) {
            QSqlQuery command(dm.connection());
            if (!TableExists(dm.connection(), kSettingTable) &&
                (!RunSql(command, SettingTableSql(), failure) ||
                 !RunSql(command, QStringLiteral("INSERT INTO KHSet (ModeIndex, Ws) VALUES (0, 9)"),
                         failure)))
                return false;
            return TableExists(dm.connection(), kRosterTable) || RunSql(command, RosterTableSql(), failure);
        },
        error);
}

} // namespace

bool InitDatabase(ProgramDatabase &dm) {
    const QString path = dm.databasePath();
    QString error;
    if (!QFileInfo::exists(path) && !CreateEmptyDatabase(path, &error)) {
        ShowError(error);
        return false;
    }
    if (!dm.connect(&error)) {
        ShowError(error);
        return false;
    }
    if (!EnsureStartTables(dm, &error)) {
        ShowWarning(error);
        return false;
    }
    return true;
}
