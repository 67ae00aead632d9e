#include "store/InitDatabase.h"

#include "common/AtomicFile.h"
#include "paper/ExamNumber.h"
#include "store/SqlConnection.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"
#include "store/Transaction.h"

#include <QFile>

QByteArray EmptyDatabaseImage() {
    QFile image(QStringLiteral(":/store/EmptyDatabase.sqlite"));
    if (!image.open(QIODevice::ReadOnly))
        return {};
    return image.readAll();
}

// The image is written completely and then given its name only if the name is free: two programs
// starting together never replace a database the other one already uses.
bool WriteEmptyDatabase(const QString &path, QString *error) {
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

// Creates what is missing under the write lock, so that a second program starting at the same moment
// finds the tables made rather than making them again. KHSet is created with its one default row.
bool EnsureStartTables(SqlConnection &sql, QString *error) {
    if (sql.tableExists(kExamNoSettingTable) && sql.tableExists(kRosterTable))
        return true;
    return RunInTransaction(
        sql, QStringLiteral("数据库的初始表"),
        [&](QString *failure) {
            QSqlQuery command(sql.database());
            const QString defaultRow = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5)")
                                           .arg(kExamNoSettingTable, kExamNoModeColumn, kExamNoWidthColumn)
                                           .arg(int(ExamNumberMode::Left))
                                           .arg(kDefaultExamNumberWidth);
            if (!sql.tableExists(kExamNoSettingTable) &&
                (!RunSql(command, sql.createTableSql(ExamNoSettingTableLayout()), failure) ||
                 !RunSql(command, defaultRow, failure)))
                return false;
            return sql.tableExists(kRosterTable) ||
                   RunSql(command, sql.createTableSql(RosterTableLayout()), failure);
        },
        error);
}
