#include "settings/GroupTable.h"

#include "store/SqlHelpers.h"
#include "store/ProgramDatabase.h"
#include "store/Schema.h"

#include <QSqlError>
#include <QSqlQuery>

bool AddGroup(ProgramDatabase &dm, const QuestionGroup &group, QString *error) {
    if (!EnsureGroupTable(dm)) {
        *error = QStringLiteral("无法创建大题设置表 DTSet。");
        return false;
    }
    const QString sql = QStringLiteral("INSERT INTO DTSet (大题名称, 起始题号, 终止题号) VALUES (?, ?, ?)");
    QSqlQuery insert(dm.connection());
    if (insert.prepare(sql)) {
        insert.bindValue(0, group.Name);
        insert.bindValue(1, group.firstQuestion);
        insert.bindValue(2, group.lastQuestion);
        if (insert.exec())
            return true;
    }
    *error = SqlErrorText(sql, insert.lastError());
    return false;
}

bool ClearGroups(ProgramDatabase &dm) {
    QSqlQuery command(dm.connection());
    const bool dropped = DropTable(command, QStringLiteral("DTset"));
    return EnsureGroupTable(dm) && dropped;
}
