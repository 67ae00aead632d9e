/*
 * Updates the names with one statement and then counts, in the same transaction, how cards and
 * roster meet, so that the counts describe the state just written.
 */
#include "store/RosterNames.h"

#include "store/SqlHelpers.h"
#include "store/ProgramDatabase.h"
#include "store/sqlite/Dialect.h"
#include "store/Transaction.h"

#include <QSqlQuery>
#include <QVariant>

bool CopyRosterNames(ProgramDatabase &dm, NameMatch *match, QString *error) {
    return RunInTransaction(
        dm.connection(), QStringLiteral("成绩表中的姓名"),
        [&](QString *failure) {
            QSqlQuery query(dm.connection());
            query.setForwardOnly(true);
            // Scalar subqueries give a single row: 40 numbered cards, 38 of them found in XMK, and
            // 50 roster rows come back as 40, 38, 50.
            const QString count =
                QStringLiteral("SELECT (SELECT count(*) FROM CJK WHERE 考号 IS NOT NULL), "
                               "(SELECT count(*) FROM CJK WHERE 考号 IN (SELECT 考号 FROM XMK)), "
                               "(SELECT count(*) FROM XMK)");
            if (!RunSql(query, NameUpdateSql(), failure) || !RunSql(query, count, failure))
                return false;
            if (query.next()) {
                match->cards = query.value(0).toLongLong();
                match->named = query.value(1).toLongLong();
                match->rosterRows = query.value(2).toLongLong();
            }
            query.finish();
            return true;
        },
        error);
}
