/*
 * Adds one group to DTSet or empties the table. AddGroup checks the name before it touches the
 * database, then creates, inserts and reads back within one transaction. The grid's save uses the
 * same name check, so both ways in share one limit.
 */
#include "settings/GroupTable.h"

#include "common/StringHelpers.h"
#include "store/GroupTable.h"
#include "store/ProgramDatabase.h"
#include "store/Tables.h"
#include "store/Transaction.h"

// Counts with CharacterCount rather than QString's own length, which would count a character
// outside the basic plane as two. A name of exactly kGroupNameLength passes.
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
    const QString refused = QStringLiteral("没有添加大题“%1”：").arg(group.name);
    // The groups are read back before the commit: a group table the run could not use keeps the new group
    // out.
    return RunInTransaction(
        dm.connection(), QStringLiteral("大题设置"),
        [&](QString *failure) {
            std::vector<QuestionGroup> groups;
            QString reason;
            if (!CreateGroupTable(dm, &reason)) {
                *failure = refused + QStringLiteral("无法创建大题设置表 DTSet。\r\n\r\n") + reason;
                return false;
            }
            if (!InsertGroup(dm, group, &reason)) {
                *failure = refused + QStringLiteral("大题设置表 DTSet 不能写入。\r\n\r\n") + reason;
                return false;
            }
            // The groups read are not used; only success matters, and returning false here undoes
            // the insert.
            if (!LoadGroups(dm, &groups, &reason)) {
                *failure = refused + reason;
                return false;
            }
            return true;
        },
        error);
}

bool ClearGroups(ProgramDatabase &dm, QStringList *errors) {
    QString error;
    const bool dropped = DropGroupTable(dm, &error);
    if (!dropped)
        errors->append(error);
    // Runs whatever the drop returned, so `*errors` can gain two entries.
    const bool created = CreateGroupTable(dm, &error);
    if (!created)
        errors->append(error);
    return dropped && created;
}
