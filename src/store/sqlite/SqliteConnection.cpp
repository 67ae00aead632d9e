#include "store/sqlite/SqliteConnection.h"

#include "store/sqlite/Catalog.h"
#include "store/sqlite/Dialect.h"
#include "store/sqlite/SqliteHandle.h"
#include "store/sqlite/SqliteStatement.h"
#include "store/QueryStatement.h"
#include "store/SqlHelpers.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

namespace {

// What an exec through Qt gives back, as the store's failures carry it.
bool Exec(QSqlDatabase &db, const QString &sql, QSqlError *failure) {
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    if (failure)
        *failure = query.lastError();
    return false;
}

// The connection on SQLite's own handle: statements prepared there, and the handle asked directly about
// its transaction, its locks and whether it may write.
class SqliteHandleConnection final : public SqliteConnection {
public:
    SqliteHandleConnection(const QSqlDatabase &db, sqlite3 *handle)
        : SqliteConnection(db), m_handle(handle) {}

    std::unique_ptr<SqlStatement> prepare(const QString &sql, QString *error) override {
        auto statement = std::make_unique<SqliteStatement>();
        if (!statement->prepare(m_handle, sql, error))
            return nullptr;
        return statement;
    }

    bool inTransaction() const override { return sqlite3_get_autocommit(m_handle) == 0; }

    bool rollBack(QString *error) override {
        if (!inTransaction() || sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        *error = QString::fromUtf8(sqlite3_errmsg(m_handle));
        return false;
    }

    bool isReadOnly() const override { return sqlite3_db_readonly(m_handle, "main") == 1; }

    bool isBusy(const QSqlError &) const override {
        const int code = sqlite3_errcode(m_handle);
        return code == SQLITE_BUSY || code == SQLITE_LOCKED;
    }

    void setBusyTimeout(int milliseconds) override { sqlite3_busy_timeout(m_handle, milliseconds); }

private:
    sqlite3 *m_handle;
};

// The handle behind `db` when the library this program calls is the one Qt's driver runs on; null with
// `*why` saying what differs otherwise. A handle of another copy of SQLite must never reach this copy's
// functions, so each step is checked before the next one touches more.
sqlite3 *SameLibraryHandle(QSqlDatabase &db, QString *why) {
    QSqlQuery query(db);
    const QString ours = QString::fromLatin1(sqlite3_libversion());
    if (!query.exec(QStringLiteral("SELECT sqlite_version()")) || !query.next()) {
        *why = QStringLiteral("无法询问 Qt 的 SQLite 驱动所用的版本：%1").arg(query.lastError().text());
        return nullptr;
    }
    const QString theirs = query.value(0).toString();
    query.finish();
    if (theirs != ours) {
        *why = QStringLiteral("Qt 的 SQLite 驱动用的是 SQLite %1，本程序直接调用的是 SQLite %2")
                   .arg(theirs, ours);
        return nullptr;
    }
    // Two copies of one version each keep their own state: a limit set through Qt must be seen here.
    const sqlite3_int64 limit = sqlite3_soft_heap_limit64(-1);
    const sqlite3_int64 probe = limit + (sqlite3_int64(1) << 40);
    const bool shared = query.exec(QStringLiteral("PRAGMA soft_heap_limit = %1").arg(probe)) &&
                        sqlite3_soft_heap_limit64(-1) == probe;
    query.finish();
    sqlite3_soft_heap_limit64(limit);
    if (!shared) {
        *why = QStringLiteral("Qt 的 SQLite 驱动带有自己的一份 SQLite %1").arg(theirs);
        return nullptr;
    }
    sqlite3 *handle = SqliteHandleOf(db);
    const char *file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!file || QFileInfo(QString::fromUtf8(file)) != QFileInfo(db.databaseName())) {
        *why = QStringLiteral("Qt 的 SQLite 驱动给出的连接不是数据库 %1 的").arg(db.databaseName());
        return nullptr;
    }
    return handle;
}

} // namespace

std::unique_ptr<SqlStatement> SqliteConnection::prepare(const QString &sql, QString *error) {
    auto statement = std::make_unique<QueryStatement>(m_db);
    if (!statement->prepare(sql, error))
        return nullptr;
    return statement;
}

bool SqliteConnection::begin(TransactionMode mode, QSqlError *failure) {
    const bool begun = Exec(
        m_db, mode == TransactionMode::Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"),
        failure);
    m_inTransaction = m_inTransaction || begun;
    return begun;
}

bool SqliteConnection::commit(QSqlError *failure) {
    if (!Exec(m_db, QStringLiteral("COMMIT"), failure))
        return false;
    m_inTransaction = false;
    return true;
}

bool SqliteConnection::rollBack(QString *error) {
    if (!inTransaction())
        return true;
    QSqlError failure;
    const bool rolledBack = Exec(m_db, QStringLiteral("ROLLBACK"), &failure);
    m_inTransaction = false;
    // SQLite has rolled back by itself already after some I/O errors.
    if (rolledBack || failure.databaseText().contains(QLatin1String("no transaction is active")))
        return true;
    *error = failure.databaseText();
    return false;
}

QStringList SqliteConnection::userTableNames() {
    return UserTableNames(m_db);
}

QStringList SqliteConnection::columnNames(const QString &table) {
    return TableColumnNames(m_db, table);
}

QString SqliteConnection::tableIdentity(const QString &name) {
    return TableIdentity(m_db, name);
}

bool SqliteConnection::readsAsDatabase(QString *reason) {
    return ReadsAsDatabase(m_db, reason);
}

bool SqliteConnection::checkFile(QString *problem) {
    return CheckDatabaseFile(m_db, problem);
}

QString SqliteConnection::createTableSql(const TableLayout &layout, bool ifMissing) const {
    return CreateTableSql(layout, ifMissing);
}

QString SqliteConnection::insertionOrder() const {
    return QStringLiteral("rowid");
}

bool SqliteConnection::changeVersion(qint64 *version, QString *error) {
    if (!m_version && !(m_version = prepare(QStringLiteral("PRAGMA data_version"), error)))
        return false;
    const bool row = m_version->step(error);
    if (row)
        *version = m_version->columnInt(0);
    m_version->reset();
    return row;
}

bool SqliteConnection::setLengthChecks(bool enforced, QString *error) {
    QSqlQuery pragma(m_db);
    return RunSql(pragma,
                  QStringLiteral("PRAGMA ignore_check_constraints = %1")
                      .arg(enforced ? QStringLiteral("OFF") : QStringLiteral("ON")),
                  error);
}

// The characters of a text as SQLite's length() counts them: up to the first NUL, a lead byte and the
// continuation bytes after it being one.
qsizetype SqliteConnection::textLength(std::string_view text) const {
    qsizetype length = 0;
    for (size_t i = 0; i < text.size() && text[i] != 0;) {
        ++length;
        if (quint8(text[i++]) >= 0xC0) {
            while (i < text.size() && (quint8(text[i]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return length;
}

QString SqliteConnection::lengthCheckFailure(const QString &column, int most) const {
    // As SQLite says it when the table's own check refuses the row.
    return QStringLiteral("CHECK constraint failed: length(%1) <= %2").arg(QuoteIdent(column)).arg(most);
}

bool SqliteConnection::isReadOnly() const {
    return m_db.connectOptions().contains(QLatin1String("QSQLITE_OPEN_READONLY")) ||
           !QFileInfo(m_db.databaseName()).isWritable();
}

bool SqliteConnection::isBusy(const QSqlError &failure) const {
    return IsBusyError(failure);
}

void SqliteConnection::setBusyTimeout(int milliseconds) {
    QSqlQuery pragma(m_db);
    pragma.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(milliseconds));
}

QStringList SqliteCompanionFiles(const QString &databasePath) {
    return {databasePath + QStringLiteral("-journal"), databasePath + QStringLiteral("-wal"),
            databasePath + QStringLiteral("-shm")};
}

std::unique_ptr<SqlConnection> OpenSqliteConnection(QSqlDatabase &db, SqlitePath *path, QString *error) {
    *path = SqlitePath();
    // The user who set the variable asked for the path through Qt: nothing to warn about.
    const bool asked = qEnvironmentVariableIsSet("QUILLMARK_NO_SQLITE_HANDLE");
    QString why;
    sqlite3 *handle = asked ? nullptr : SameLibraryHandle(db, &why);
    if (handle) {
        if (!ConfigureConnection(handle, error))
            return nullptr;
        return std::make_unique<SqliteHandleConnection>(db, handle);
    }
    // Double-quoted names read as strings cannot be switched off through Qt; the program's statements
    // quote only names it knows.
    auto connection = std::make_unique<SqliteConnection>(db);
    connection->setBusyTimeout(kBusyTimeoutMs);
    path->throughQt = true;
    if (!asked)
        path->warning = QStringLiteral("%1，所以本程序改为通过 Qt 读写数据库，统计和导出会慢一些。").arg(why);
    return connection;
}
