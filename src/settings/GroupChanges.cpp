/*
 * Changes the stored question groups: adds one or empties the whole table. Adding checks the name
 * before touching the database, then creates the table, inserts and reads back inside one
 * transaction, and the first step that fails decides the message. Clearing drops and recreates the
 * table and collects the errors of both steps.
 */
#include "settings/GroupChanges.h"

#include "common/StringHelpers.h"
#include "store/GroupTable.h"
#include "store/ProgramDatabase.h"
#include "store/Tables.h"
#include "store/Transaction.h"

bool CheckGroupName(const QString &name, QString *error) {
    // A name of exactly kGroupNameLength characters still passes.
    const qsizetype length = CharacterCount(name);
    if (length <= kGroupNameLength)
        return true;
    *error =
        QStringLiteral("大题名称最多 %1 个字，“%2”有 %3 个字").arg(kGroupNameLength).arg(name).arg(length);
    return false;
}

bool AddGroup(ProgramDatabase &database, const QuestionGroup &group, QString *error) {
    if (!CheckGroupName(group.name, error))
        return false;
    const QString refused = QStringLiteral("没有添加大题“%1”：").arg(group.name);
    // The groups are read back before the commit: a group table the run could not use keeps the new group
    // out.
    return RunInTransaction(
        database.sql(), QStringLiteral("大题设置"),
        [&](QString *failure) {
            std::vector<QuestionGroup> groups;
            QString reason;
            if (!CreateGroupTable(database, &reason)) {
                *failure = refused + QStringLiteral("无法创建大题设置表 DTSet。\r\n\r\n") + reason;
                return false;
            }
            if (!InsertGroup(database, group, &reason)) {
                *failure = refused + QStringLiteral("大题设置表 DTSet 不能写入。\r\n\r\n") + reason;
                return false;
            }
            // Only success counts here; the list is discarded. LoadGroups judges every row, so an
            // older row with a NULL question number also refuses a sound new group.
            if (!LoadGroups(database, &groups, &reason)) {
                *failure = refused + reason;
                return false;
            }
            return true;
        },
        error);
}

bool ClearGroups(ProgramDatabase &database, QStringList *errors) {
    QString error;
    const bool dropped = DropGroupTable(database, &error);
    if (!dropped)
        errors->append(error);
    // Tried even after a failed drop, so the caller may get two errors.
    const bool created = CreateGroupTable(database, &error);
    if (!created)
        errors->append(error);
    return dropped && created;
}
