#include "store/RunInfo.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"
#include "store/sqlite/Catalog.h"
#include "store/sqlite/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Local time, as the teacher saw the clock; sorts and reads as SQLite's own date texts do.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

bool SaveRunTime(ProgramDatabase &dm, const QDateTime &runTime, QString *error) {
    const TableLayout layout = RunInfoTableLayout();
    QSqlQuery command(dm.connection());
    if (!RunSql(command, CreateTableSql(layout, true), error) ||
        !DeleteRows(command, layout.name, QString(), error))
        return false;
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(layout.name, QuoteIdent(kRunTimeColumn));
    if (command.prepare(sql)) {
        command.addBindValue(runTime.toString(kTimeFormat));
        if (command.exec())
            return true;
    }
    *error = SqlErrorText(sql, command.lastError());
    return false;
}

bool LoadRunTime(ProgramDatabase &dm, QDateTime *runTime, QString *error) {
    *runTime = QDateTime();
    if (!TableExists(dm.connection(), kRunInfoTable))
        return true;
    QSqlQuery query(dm.connection());
    if (!RunSql(query,
                QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 DESC LIMIT 1")
                    .arg(QuoteIdent(kRunTimeColumn), kRunInfoTable, kIdColumn),
                error))
        return false;
    if (query.next())
        *runTime = QDateTime::fromString(query.value(0).toString(), kTimeFormat);
    return true;
}
