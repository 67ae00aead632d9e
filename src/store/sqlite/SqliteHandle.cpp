/*
 * Bridges Qt's SQLite connections and SQLite's C interface. SqliteHandleOf takes the raw handle
 * out of an open connection, and ConfigureConnection applies settings to such a handle.
 * IsBusyError and CheckDatabaseFile work from Qt's own objects and need no handle.
 */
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
    // The variant's content depends on the driver, so its type name is compared before the cast
    // below reads it as a SQLite handle.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool ConfigureConnection(sqlite3 *handle, QString *error) {
    if (sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr) != SQLITE_OK ||
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr) != SQLITE_OK ||
        sqlite3_busy_timeout(handle, kBusyTimeoutMs) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    }
    return true;
}

bool IsBusyError(const QSqlError &error) {
    bool number = false;
    // The low byte is the primary result code: the extended code 517 (busy snapshot) & 0xff gives
    // 5, SQLITE_BUSY.
    const int code = error.nativeErrorCode().toInt(&number) & 0xff;
    return number && (code == SQLITE_BUSY || code == SQLITE_LOCKED);
}

bool CheckDatabaseFile(const QSqlDatabase &db, QString *problem) {
    QSqlQuery check(db);
    check.setForwardOnly(true);
    QStringList findings;
    if (!check.exec(QStringLiteral("PRAGMA quick_check"))) {
        findings.append(check.lastError().databaseText());
    } else {
        // An intact file gives the single row "ok"; otherwise the rows describe the problems
        // found.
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
