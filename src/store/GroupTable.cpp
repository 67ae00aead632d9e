#include "store/GroupTable.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool LoadGroups(ProgramDatabase &database, std::vector<QuestionGroup> *groups, QString *error) {
    groups->clear();
    if (!database.sql().tableExists(kGroupTable))
        return true;
    QSqlQuery query(database.connection());
    query.setForwardOnly(true);
    const QString select =
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
            .arg(GroupTableLayout().columnNames().join(QStringLiteral(", ")), kGroupTable, kIdColumn);
    if (!RunSql(query, select, error))
        return false;
    while (query.next()) {
        bool firstOk = false;
        bool lastOk = false;
        QuestionGroup group;
        group.name = query.value(1).toString();
        group.firstQuestion = query.value(2).toInt(&firstOk);
        group.lastQuestion = query.value(3).toInt(&lastOk);
        if (query.value(1).isNull() || query.value(2).isNull() || query.value(3).isNull() || !firstOk ||
            !lastOk) {
            *error = QStringLiteral("大题设置中 ID 为 %1 的大题缺少名称或题号，请在大题设置中补全。")
                         .arg(query.value(0).toString());
            groups->clear();
            return false;
        }
        groups->push_back(group);
    }
    return true;
}

bool CreateGroupTable(ProgramDatabase &database, QString *error) {
    if (database.sql().tableExists(kGroupTable))
        return true;
    // Another program may create it at the same moment.
    QSqlQuery command(database.connection());
    return RunSql(command, database.sql().createTableSql(GroupTableLayout(), true), error);
}

bool InsertGroup(ProgramDatabase &database, const QuestionGroup &group, QString *error) {
    const QString sql = QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                            .arg(kGroupTable, kGroupNameColumn, kFirstQuestionColumn, kLastQuestionColumn);
    QSqlQuery insert(database.connection());
    if (insert.prepare(sql)) {
        insert.bindValue(0, group.name);
        insert.bindValue(1, group.firstQuestion);
        insert.bindValue(2, group.lastQuestion);
        if (insert.exec())
            return true;
    }
    *error = SqlErrorText(sql, insert.lastError());
    return false;
}

bool DropGroupTable(ProgramDatabase &database, QString *error) {
    QSqlQuery command(database.connection());
    return RunSql(command, GroupTableDropSql(), error);
}

GroupTableModel::GroupTableModel(ProgramDatabase &database, QObject *parent)
    : QSqlTableModel(parent, database.connection()) {
    setEditStrategy(QSqlTableModel::OnRowChange);
}

bool GroupTableModel::selectGroups() {
    setTable(kGroupTable);
    setSort(fieldIndex(kIdColumn), Qt::AscendingOrder);
    return select();
}
