#include "store/sqlite/SqliteStatement.h"

#include "store/SqlHelpers.h"
#include "store/sqlite/SqliteHandle.h"

#include <sqlite3.h>

namespace {

QString ErrorText(const QString &sql, sqlite3 *db) {
    return SqlErrorText(sql, QString::fromUtf8(db ? sqlite3_errmsg(db) : "database not open"));
}

} // namespace

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_stmt);
}

bool SqliteStatement::Prepare(QSqlDatabase &db, const QString &sql, QString *error) {
    m_sql = sql;
    m_db = SqliteHandleOf(db);
    const QByteArray text = sql.toUtf8();
    if (m_db && sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) == SQLITE_OK)
        return true;
    if (error)
        *error = ErrorText(sql, m_db);
    return false;
}

void SqliteStatement::BindText(int index, std::string_view utf8) {
    sqlite3_bind_text(m_stmt, index, utf8.data(), int(utf8.size()), SQLITE_STATIC);
}

void SqliteStatement::BindDouble(int index, double value) {
    sqlite3_bind_double(m_stmt, index, value);
}

void SqliteStatement::BindInt(int index, qint64 value) {
    sqlite3_bind_int64(m_stmt, index, value);
}

void SqliteStatement::BindNull(int index) {
    sqlite3_bind_null(m_stmt, index);
}

bool SqliteStatement::Step(QString *error) {
    const int result = sqlite3_step(m_stmt);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE && error)
        *error = ErrorText(m_sql, m_db);
    return false;
}

bool SqliteStatement::Execute(QString *error) {
    const int result = sqlite3_step(m_stmt);
    const bool done = result == SQLITE_DONE || result == SQLITE_ROW;
    if (!done && error)
        *error = ErrorText(m_sql, m_db);
    sqlite3_reset(m_stmt);
    return done;
}

void SqliteStatement::Reset() {
    sqlite3_reset(m_stmt);
}

std::string_view SqliteStatement::ColumnText(int index) const {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(m_stmt, index))) : std::string_view();
}

qint64 SqliteStatement::LastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

bool SqliteStatement::ColumnIsNull(int index) const {
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

double SqliteStatement::ColumnDouble(int index) const {
    return sqlite3_column_double(m_stmt, index);
}

qint64 SqliteStatement::ColumnInt(int index) const {
    return sqlite3_column_int64(m_stmt, index);
}

int SqliteStatement::ColumnType(int index) const {
    return sqlite3_column_type(m_stmt, index);
}

int SqliteStatement::ColumnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::ColumnName(int index) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}
