#include "store/Transaction.h"

#include "store/SqliteHandle.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

QString ReasonText(const QSqlDatabase &db, const QSqlError &error) {
    if (IsBusy(db))
        return DatabaseBusyText(db);
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// Rolls back at once and checks the file; what went wrong on the way is added to `*error`.
void RollBack(QSqlDatabase &db, QString *error) {
    sqlite3 *handle = SqliteHandleOf(db);
    if (!handle)
        return;
    // SQLite may have rolled back by itself after an I/O error; then there is nothing left to undo.
    if (!sqlite3_get_autocommit(handle) &&
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
        *error += QStringLiteral("\r\n\r\n撤销未完成的修改时出错：%1")
                      .arg(QString::fromUtf8(sqlite3_errmsg(handle)));
    // Reading the file also replays a journal that a failed rollback left behind.
    QString problem;
    if (!CheckDatabaseFile(db, &problem))
        *error += QStringLiteral("\r\n\r\n") + problem;
}

bool Begin(QSqlDatabase &db, const QString &what, QString *error) {
    QSqlQuery begin(db);
    if (begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    *error = QStringLiteral("无法开始保存%1：%2").arg(what, ReasonText(db, begin.lastError()));
    return false;
}

bool Commit(QSqlDatabase &db, const QString &what, QString *error) {
    QSqlQuery commit(db);
    if (commit.exec(QStringLiteral("COMMIT")))
        return true;
    *error = QStringLiteral("无法保存%1：%2").arg(what, ReasonText(db, commit.lastError()));
    RollBack(db, error);
    return false;
}

} // namespace

QString DatabaseBusyText(const QSqlDatabase &db) {
    return QStringLiteral("数据库 %1 正被另一个程序使用（例如另一个正在统计或导入的 Quillmark），"
                          "等了一会儿仍未释放。请等它完成后再试。")
        .arg(QDir::toNativeSeparators(db.databaseName()));
}

bool RunInTransaction(QSqlDatabase &db, const QString &what, const std::function<bool(QString *)> &work,
                      QString *error) {
    if (!Begin(db, what, error))
        return false;
    if (work(error))
        return Commit(db, what, error);
    RollBack(db, error);
    return false;
}
