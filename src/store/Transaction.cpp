#include "store/Transaction.h"

#include "store/SqlConnection.h"

#include <QDir>
#include <QSqlError>

namespace {

QString ReasonText(SqlConnection &sql, const QSqlError &error) {
    if (sql.isBusy(error))
        return DatabaseBusyText(sql.database());
    if (sql.isReadOnly())
        return QStringLiteral("数据库 %1 是只读的，不能写入。")
            .arg(QDir::toNativeSeparators(sql.database().databaseName()));
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// Rolls back at once and checks the file; what went wrong on the way is added to `*error`.
void RollBack(SqlConnection &sql, QString *error) {
    QString message;
    if (!sql.rollBack(&message))
        *error += QStringLiteral("\r\n\r\n撤销未完成的修改时出错：%1").arg(message);
    // Reading the file also replays a journal that a failed rollback left behind.
    QString problem;
    if (!sql.checkFile(&problem))
        *error += QStringLiteral("\r\n\r\n") + problem;
}

bool Begin(SqlConnection &sql, const QString &what, QString *error) {
    // SQLite starts the transaction all the same and refuses each change in English.
    if (sql.isReadOnly()) {
        *error = QStringLiteral("无法开始保存%1：数据库 %2 是只读的，不能写入。")
                     .arg(what, QDir::toNativeSeparators(sql.database().databaseName()));
        return false;
    }
    QSqlError failure;
    if (sql.begin(SqlConnection::TransactionMode::Write, &failure))
        return true;
    *error = QStringLiteral("无法开始保存%1：%2").arg(what, ReasonText(sql, failure));
    return false;
}

bool Commit(SqlConnection &sql, const QString &what, QString *error) {
    QSqlError failure;
    if (sql.commit(&failure))
        return true;
    *error = QStringLiteral("无法保存%1：%2").arg(what, ReasonText(sql, failure));
    RollBack(sql, error);
    return false;
}

} // namespace

bool RunInTransaction(SqlConnection &sql, const QString &what, const std::function<bool(QString *)> &work,
                      QString *error) {
    if (!Begin(sql, what, error))
        return false;
    if (work(error))
        return Commit(sql, what, error);
    RollBack(sql, error);
    return false;
}

bool RunReading(SqlConnection &sql, const std::function<bool(QString *)> &work, QString *error) {
    QSqlError failure;
    if (!sql.begin(SqlConnection::TransactionMode::Read, &failure)) {
        *error = QStringLiteral("无法读取数据库：%1").arg(ReasonText(sql, failure));
        return false;
    }
    const bool done = work(error);
    // Nothing was written: ending the read cannot lose anything.
    sql.commit(nullptr);
    return done;
}
