/*
 * Holds the parts of the connection layer that are the same for every engine, built on the virtual
 * functions an engine supplies.
 */
#include "store/SqlConnection.h"

#include "common/StringHelpers.h"

#include <QDir>

bool SqlConnection::tableExists(const QString &name) {
    return HasNameIgnoringAsciiCase(userTableNames(), name);
}

QString DatabaseBusyText(const QSqlDatabase &db) {
    return QStringLiteral("数据库 %1 正被另一个程序使用（例如另一个正在统计或导入的 Quillmark），"
                          "等了一会儿仍未释放。请等它完成后再试。")
        .arg(QDir::toNativeSeparators(db.databaseName()));
}

bool PrepareStatement(SqlConnection &connection, std::unique_ptr<SqlStatement> *statement, const QString &sql,
                      QString *error) {
    *statement = connection.prepare(sql, error);
    // A null statement is the sign of failure; whatever `*statement` held before is gone even
    // then.
    return *statement != nullptr;
}
