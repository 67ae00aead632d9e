#include "settings/GroupTable.h"

#include "common/Dialogs.h"
#include "store/GroupTable.h"

bool EnsureGroupTable(ProgramDatabase &dm) {
    QString error;
    if (CreateGroupTable(dm, &error))
        return true;
    ShowWarning(error);
    return false;
}

bool AddGroup(ProgramDatabase &dm, const QuestionGroup &group, QString *error) {
    if (!EnsureGroupTable(dm)) {
        *error = QStringLiteral("无法创建大题设置表 DTSet。");
        return false;
    }
    return InsertGroup(dm, group, error);
}

bool ClearGroups(ProgramDatabase &dm) {
    QString error;
    const bool dropped = DropGroupTable(dm, &error);
    if (!dropped)
        ShowWarning(error);
    return EnsureGroupTable(dm) && dropped;
}
