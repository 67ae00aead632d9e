/*
 * Runs one SQL statement directly on a SQLite handle. After prepare succeeds, values are bound;
 * then step and the column getters read the rows, or execute runs the statement once and resets it
 * for the next values. The object owns the prepared statement but only borrows the connection,
 * which must outlive it.
 */
#include "store/sqlite/SqliteStatement.h"

#include "store/SqlHelpers.h"

#include <sqlite3.h>

namespace {

QString ErrorText(const QString &sql, sqlite3 *db) {
    return SqlErrorText(sql, QString::fromUtf8(db ? sqlite3_errmsg(db) : "database not open"));
}

} // namespace

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_stmt);
}

bool SqliteStatement::prepare(sqlite3 *db, const QString &sql, QString *error) {
    m_sql = sql;
    m_db = db;
    const QByteArray text = sql.toUtf8();
    if (m_db && sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) == SQLITE_OK)
        return true;
    if (error)
        *error = ErrorText(sql, m_db);
    return false;
}

void SqliteStatement::bindText(int index, std::string_view utf8) {
    // SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so the bytes must stay alive
    // and unchanged until the parameter is bound again or the statement is done with. A view with
    // a null data pointer binds NULL, not an empty text.
    sqlite3_bind_text(m_stmt, index, utf8.data(), int(utf8.size()), SQLITE_STATIC);
}

void SqliteStatement::bindDouble(int index, double value) {
    sqlite3_bind_double(m_stmt, index, value);
}

void SqliteStatement::bindInt(int index, qint64 value) {
    sqlite3_bind_int64(m_stmt, index, value);
}

void SqliteStatement::bindNull(int index) {
    sqlite3_bind_null(m_stmt, index);
}

bool SqliteStatement::step(QString *error) {
    const int result = sqlite3_step(m_stmt);
    if (result == SQLITE_ROW)
        return true;
    // False means the end of the rows or a failure; `*error` is written only on failure, so a
    // caller that clears it first can tell them apart.
    if (result != SQLITE_DONE && error)
        *error = ErrorText(m_sql, m_db);
    return false;
}

bool SqliteStatement::execute(QString *error) {
    const int result = sqlite3_step(m_stmt);
    const bool done = result == SQLITE_DONE || result == SQLITE_ROW;
    if (!done && error)
        *error = ErrorText(m_sql, m_db);
    sqlite3_reset(m_stmt);
    return done;
}

void SqliteStatement::reset() {
    sqlite3_reset(m_stmt);
}

std::string_view SqliteStatement::columnText(int index) const {
    // The text is fetched before its length because fetching may convert the value and change its
    // byte count. The view points into SQLite's memory and ends with the next step or reset.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(m_stmt, index))) : std::string_view();
}

qint64 SqliteStatement::lastInsertId() const {
    // SQLite keeps this per connection, not per statement, so it must be read before another
    // insert on the same connection.
    return sqlite3_last_insert_rowid(m_db);
}

double SqliteStatement::columnDouble(int index) const {
    return sqlite3_column_double(m_stmt, index);
}

qint64 SqliteStatement::columnInt(int index) const {
    return sqlite3_column_int64(m_stmt, index);
}

SqlValueType SqliteStatement::columnType(int index) const {
    // The type is only meaningful before a getter such as columnText has converted the value.
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_NULL:
        return SqlValueType::Null;
    case SQLITE_INTEGER:
        return SqlValueType::Integer;
    case SQLITE_FLOAT:
        return SqlValueType::Float;
    case SQLITE_BLOB:
        return SqlValueType::Blob;
    default:
        return SqlValueType::Text;
    }
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::columnName(int index) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}
