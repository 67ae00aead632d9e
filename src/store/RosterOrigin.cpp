#include "store/RosterOrigin.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"
#include "store/Transaction.h"
#include "store/sqlite/Catalog.h"
#include "store/sqlite/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool SaveRosterOrigin(ProgramDatabase &database, const QString &path, QString *error) {
    const TableLayout layout = RosterOriginTableLayout();
    return RunInTransaction(
        database.connection(), QStringLiteral("名单来源"),
        [&](QString *failure) {
            QSqlQuery command(database.connection());
            if (!RunSql(command, CreateTableSql(layout, true), failure) ||
                !DeleteRows(command, layout.name, QString(), failure))
                return false;
            const QString sql =
                QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(layout.name, QuoteIdent(kFileColumn));
            if (command.prepare(sql)) {
                command.addBindValue(path);
                if (command.exec())
                    return true;
            }
            *failure = SqlErrorText(sql, command.lastError());
            return false;
        },
        error);
}

bool LoadRosterOrigin(ProgramDatabase &database, QString *path, QString *error) {
    path->clear();
    if (!TableExists(database.connection(), kRosterOriginTable))
        return true;
    QSqlQuery query(database.connection());
    if (!RunSql(query,
                QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 DESC LIMIT 1")
                    .arg(QuoteIdent(kFileColumn), kRosterOriginTable, kIdColumn),
                error))
        return false;
    if (query.next())
        *path = query.value(0).toString();
    return true;
}
