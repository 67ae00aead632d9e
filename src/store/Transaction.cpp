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

} // namespace

QString DatabaseBusyText(const QSqlDatabase &db) {
    return QStringLiteral("数据库 %1 正被另一个程序使用（例如另一个正在统计或导入的 Quillmark），"
                          "等待 %2 秒后仍未释放。请等它完成后再试。")
        .arg(QDir::toNativeSeparators(db.databaseName()))
        .arg(kBusyTimeoutMs / 1000);
}

Transaction::~Transaction() {
    if (m_open) {
        QString ignored;
        RollBack(&ignored);
    }
}

bool Transaction::Begin(QString *error) {
    QSqlQuery begin(m_db);
    m_open = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!m_open)
        *error = QStringLiteral("无法开始保存%1：%2").arg(m_what, ReasonText(m_db, begin.lastError()));
    return m_open;
}

bool Transaction::Commit(QString *error) {
    QSqlQuery commit(m_db);
    if (commit.exec(QStringLiteral("COMMIT"))) {
        m_open = false;
        return true;
    }
    *error = QStringLiteral("无法保存%1：%2").arg(m_what, ReasonText(m_db, commit.lastError()));
    RollBack(error);
    return false;
}

void Transaction::RollBack(QString *error) {
    m_open = false;
    sqlite3 *handle = SqliteHandleOf(m_db);
    if (!handle)
        return;
    // SQLite may have rolled back by itself after an I/O error; then there is nothing left to undo.
    if (!sqlite3_get_autocommit(handle) &&
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
        *error += QStringLiteral("\r\n\r\n撤销未完成的修改时出错：%1")
                      .arg(QString::fromUtf8(sqlite3_errmsg(handle)));
    // Reading the file also replays a journal that a failed rollback left behind.
    QString problem;
    if (!CheckDatabaseFile(m_db, &problem))
        *error += QStringLiteral("\r\n\r\n") + problem;
}

bool RunInTransaction(QSqlDatabase &db, const QString &what, const std::function<bool(QString *)> &work,
                      QString *error) {
    Transaction transaction(db, what);
    if (!transaction.Begin(error))
        return false;
    if (work(error))
        return transaction.Commit(error);
    transaction.RollBack(error);
    return false;
}
