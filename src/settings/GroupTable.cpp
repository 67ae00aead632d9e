#include "settings/GroupTable.h"

#include "common/StringHelpers.h"
#include "store/GroupTable.h"
#include "store/Tables.h"

bool CheckGroupName(const QString &name, QString *error) {
    const qsizetype length = CharacterCount(name);
    if (length <= kGroupNameLength)
        return true;
    *error =
        QStringLiteral("大题名称最多 %1 个字，“%2”有 %3 个字").arg(kGroupNameLength).arg(name).arg(length);
    return false;
}

bool AddGroup(ProgramDatabase &dm, const QuestionGroup &group, QString *error) {
    if (!CheckGroupName(group.name, error))
        return false;
    QString failure;
    if (!CreateGroupTable(dm, &failure)) {
        // The SQL error box text, then what it meant for the group: one message on its own lines.
        *error = failure + QLatin1Char('\n') + QStringLiteral("无法创建大题设置表 DTSet。");
        return false;
    }
    return InsertGroup(dm, group, error);
}

bool ClearGroups(ProgramDatabase &dm, QStringList *errors) {
    QString error;
    const bool dropped = DropGroupTable(dm, &error);
    if (!dropped)
        errors->append(error);
    const bool created = CreateGroupTable(dm, &error);
    if (!created)
        errors->append(error);
    return dropped && created;
}
