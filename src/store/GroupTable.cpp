/*
 * Keeps the question groups in DTSet and offers two views of them. LoadGroups gives the strict
 * view, typed groups of which every one is usable, or an error; LoadGroupRows gives the raw values
 * for editing, and SaveGroupRow and DeleteGroupRow write the edits back by ID. Both loads share
 * one query, so they see the same rows in the same order. The functions that report SQL errors
 * themselves write to the error pointer without testing it, so it must not be null.
 */
#include "store/GroupTable.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// DTSet's rows in the order they were added, every column of the layout.
bool SelectGroupRows(QSqlQuery &query, QString *error) {
    // The rows are walked once from first to last, so Qt need not cache those already passed.
    query.setForwardOnly(true);
    // The readers fetch values by position and count on the layout's order: ID, name, first
    // question, last question.
    const QString select =
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
            .arg(GroupTableLayout().columnNames().join(QStringLiteral(", ")), kGroupTable, kIdColumn);
    return RunSql(query, select, error);
}

} // namespace

bool LoadGroups(ProgramDatabase &database, std::vector<QuestionGroup> *groups, QString *error) {
    groups->clear();
    // No table simply means that no groups have been set.
    if (!database.sql().tableExists(kGroupTable))
        return true;
    QSqlQuery query(database.connection());
    if (!SelectGroupRows(query, error))
        return false;
    while (query.next()) {
        bool firstOk = false;
        bool lastOk = false;
        QuestionGroup group;
        group.name = query.value(1).toString();
        group.firstQuestion = query.value(2).toInt(&firstOk);
        group.lastQuestion = query.value(3).toInt(&lastOk);
        // SQLite can hold a text in a number column, so the conversion is checked as well as NULL:
        // a first question of "abc" is refused. An empty name that is not NULL passes.
        if (query.value(1).isNull() || query.value(2).isNull() || query.value(3).isNull() || !firstOk ||
            !lastOk) {
            *error = QStringLiteral("大题设置中 ID 为 %1 的大题缺少名称或题号，请在大题设置中补全。")
                         .arg(query.value(0).toString());
            // One unusable row discards the groups read before it, so the caller never works with
            // a partial list.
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
    // The ID is not given, so the database assigns it, and the loads order by it.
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

bool LoadGroupRows(ProgramDatabase &database, std::vector<GroupRow> *rows, QString *error) {
    rows->clear();
    QSqlQuery query(database.connection());
    // Unlike LoadGroups, this does not check for the table first, so a missing one is reported as
    // an SQL error.
    if (!SelectGroupRows(query, error))
        return false;
    while (query.next())
        rows->push_back({query.value(0).toLongLong(), query.value(1), query.value(2), query.value(3)});
    return true;
}

bool SaveGroupRow(ProgramDatabase &database, GroupRow *row, QString *error) {
    const QStringList columns = {kGroupNameColumn, kFirstQuestionColumn, kLastQuestionColumn};
    const QVariantList values = {row->name, row->firstQuestion, row->lastQuestion};
    QStringList named;
    QVariantList bound;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // An update writes all three columns, and a value never set is stored as NULL. An insert
        // leaves such a value out so that the column's default applies: a new row with only a name
        // lists just the name column.
        if (row->id != 0 || values.at(i).isValid()) {
            named.append(columns.at(i));
            bound.append(values.at(i));
        }
    }
    QString sql;
    // The join puts the marker between the names and the pattern adds the last one, so columns a,
    // b and c become "a = ?, b = ?, c = ?".
    if (row->id != 0)
        sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                  .arg(kGroupTable, named.join(QStringLiteral(" = ?, ")), kIdColumn);
    else if (named.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(kGroupTable);
    else
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(kGroupTable, named.join(QStringLiteral(", ")),
                       QStringList(named.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    QSqlQuery write(database.connection());
    if (write.prepare(sql)) {
        for (qsizetype i = 0; i < bound.size(); ++i)
            write.bindValue(int(i), bound.at(i));
        // The ID's marker comes after those of the values, so with three columns it is bound at
        // position 3.
        if (row->id != 0)
            write.bindValue(int(bound.size()), row->id);
        if (write.exec()) {
            // The new ID goes into the caller's row, so that saving it again updates this row
            // instead of adding another. After a failure the row keeps ID 0 and can be saved again
            // as new.
            if (row->id == 0)
                row->id = write.lastInsertId().toLongLong();
            return true;
        }
    }
    *error = SqlErrorText(sql, write.lastError());
    return false;
}

bool DeleteGroupRow(ProgramDatabase &database, qint64 id, QString *error) {
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(kGroupTable, kIdColumn);
    QSqlQuery command(database.connection());
    if (command.prepare(sql)) {
        command.bindValue(0, id);
        // An ID that matches no row deletes nothing and still counts as success.
        if (command.exec())
            return true;
    }
    *error = SqlErrorText(sql, command.lastError());
    return false;
}
