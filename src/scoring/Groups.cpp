/*
 * Reads the question groups from the database in one forward pass and hands over either the full
 * list or, after an unusable row, an empty one.
 */
#include "scoring/Groups.h"

#include "store/SqlHelpers.h"
#include "store/sqlite/Catalog.h"
#include "store/ProgramDatabase.h"

#include <QSqlQuery>
#include <QVariant>

bool LoadGroups(ProgramDatabase &dm, std::vector<QuestionGroup> *groups, QString *error) {
    groups->clear();
    if (!TableExists(dm.connection(), QStringLiteral("DTSet")))
        return true;
    QSqlQuery query(dm.connection());
    query.setForwardOnly(true);
    if (!RunSql(query, QStringLiteral("SELECT ID, 大题名称, 起始题号, 终止题号 FROM DTSet ORDER BY ID"),
                error))
        return false;
    while (query.next()) {
        bool firstOk = false;
        bool lastOk = false;
        QuestionGroup group;
        group.Name = query.value(1).toString();
        group.firstQuestion = query.value(2).toInt(&firstOk);
        group.lastQuestion = query.value(3).toInt(&lastOk);
        // A NULL name would otherwise pass as an empty string, so NULL is tested apart from the
        // conversion; text such as "x" in a number column is not NULL but fails toInt.
        if (query.value(1).isNull() || query.value(2).isNull() || query.value(3).isNull() || !firstOk ||
            !lastOk) {
            *error = QStringLiteral("大题设置中 ID 为 %1 的大题缺少名称或题号，请在大题设置中补全。")
                         .arg(query.value(0).toString());
            // Drops the good rows read before the bad one.
            groups->clear();
            return false;
        }
        groups->push_back(group);
    }
    return true;
}
