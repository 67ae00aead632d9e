#include "store/sqlite/SqliteHandle.h"

#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

void TurnOffMemoryStatistics() {
    // Refused, harmlessly, once the library is in use.
    static const int result = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(result);
}

sqlite3 *SqliteHandleOf(const QSqlDatabase &db) {
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool ConfigureConnection(const QSqlDatabase &db, QString *error) {
    sqlite3 *handle = SqliteHandleOf(db);
    if (!handle) {
        *error = QStringLiteral("数据库连接不可用");
        return false;
    }
    if (sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr) != SQLITE_OK ||
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr) != SQLITE_OK ||
        sqlite3_busy_timeout(handle, kBusyTimeoutMs) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    }
    return true;
}

void SetBusyTimeout(const QSqlDatabase &db, int milliseconds) {
    if (sqlite3 *handle = SqliteHandleOf(db))
        sqlite3_busy_timeout(handle, milliseconds);
}

bool IsReadOnly(const QSqlDatabase &db) {
    sqlite3 *handle = SqliteHandleOf(db);
    return handle && sqlite3_db_readonly(handle, "main") == 1;
}

bool IsBusy(const QSqlDatabase &db) {
    sqlite3 *handle = SqliteHandleOf(db);
    return handle && (sqlite3_errcode(handle) == SQLITE_BUSY || sqlite3_errcode(handle) == SQLITE_LOCKED);
}

QString DatabaseBusyText(const QSqlDatabase &db) {
    return QStringLiteral("数据库 %1 正被另一个程序使用（例如另一个正在统计或导入的 Quillmark），"
                          "等了一会儿仍未释放。请等它完成后再试。")
        .arg(QDir::toNativeSeparators(db.databaseName()));
}

bool RollBackNow(const QSqlDatabase &db, QString *message) {
    sqlite3 *handle = SqliteHandleOf(db);
    if (!handle || sqlite3_get_autocommit(handle) ||
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    *message = QString::fromUtf8(sqlite3_errmsg(handle));
    return false;
}

bool CheckDatabaseFile(const QSqlDatabase &db, QString *problem) {
    QSqlQuery check(db);
    check.setForwardOnly(true);
    QStringList findings;
    if (!check.exec(QStringLiteral("PRAGMA quick_check"))) {
        findings.append(check.lastError().databaseText());
    } else {
        while (check.next()) {
            const QString line = check.value(0).toString();
            if (line != QLatin1String("ok"))
                findings.append(line);
        }
    }
    if (findings.isEmpty())
        return true;
    *problem = QStringLiteral("数据库文件 %1 检查未通过：%2")
                   .arg(QDir::toNativeSeparators(db.databaseName()), findings.join(QStringLiteral("；")));
    return false;
}

QString SqliteVersion() {
    return QString::fromLatin1(sqlite3_libversion());
}
