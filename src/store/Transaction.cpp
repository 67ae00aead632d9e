#include "store/Transaction.h"

#include "store/sqlite/SqliteHandle.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString ReasonText(const QSqlDatabase &db, const QSqlError &error) {
    if (IsBusy(db))
        return DatabaseBusyText(db);
    if (IsReadOnly(db))
        return QStringLiteral("数据库 %1 是只读的，不能写入。")
            .arg(QDir::toNativeSeparators(db.databaseName()));
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// Rolls back at once and checks the file; what went wrong on the way is added to `*error`.
void RollBack(QSqlDatabase &db, QString *error) {
    if (!SqliteHandleOf(db))
        return;
    QString message;
    if (!RollBackNow(db, &message))
        *error += QStringLiteral("\r\n\r\n撤销未完成的修改时出错：%1").arg(message);
    // Reading the file also replays a journal that a failed rollback left behind.
    QString problem;
    if (!CheckDatabaseFile(db, &problem))
        *error += QStringLiteral("\r\n\r\n") + problem;
}

bool Begin(QSqlDatabase &db, const QString &what, QString *error) {
    // SQLite starts the transaction all the same and refuses each change in English.
    if (IsReadOnly(db)) {
        *error = QStringLiteral("无法开始保存%1：数据库 %2 是只读的，不能写入。")
                     .arg(what, QDir::toNativeSeparators(db.databaseName()));
        return false;
    }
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

bool RunInTransaction(QSqlDatabase &db, const QString &what, const std::function<bool(QString *)> &work,
                      QString *error) {
    if (!Begin(db, what, error))
        return false;
    if (work(error))
        return Commit(db, what, error);
    RollBack(db, error);
    return false;
}

bool RunReading(QSqlDatabase &db, const std::function<bool(QString *)> &work, QString *error) {
    QSqlQuery command(db);
    if (!command.exec(QStringLiteral("BEGIN"))) {
        *error = QStringLiteral("无法读取数据库：%1").arg(ReasonText(db, command.lastError()));
        return false;
    }
    const bool done = work(error);
    // Nothing was written: ending the read cannot lose anything.
    command.exec(QStringLiteral("COMMIT"));
    return done;
}
