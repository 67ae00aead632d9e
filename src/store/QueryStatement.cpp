/*
 * Adapts a QSqlQuery to the store's statement interface. The query runs lazily: step, execute or a
 * question about its columns starts it through run, and m_running keeps it from being executed
 * again until reset. Parameters are therefore bound before any of these calls, and values are read
 * only after step has returned true.
 */
#include "store/QueryStatement.h"

#include "store/SqlHelpers.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

QueryStatement::QueryStatement(const QSqlDatabase &db) : m_query(db) {
    m_query.setForwardOnly(true);
}

bool QueryStatement::prepare(const QString &sql, QString *error) {
    m_sql = sql;
    if (m_query.prepare(sql))
        return true;
    if (error)
        *error = SqlErrorText(sql, m_query.lastError());
    return false;
}

void QueryStatement::bindText(int index, std::string_view utf8) {
    // The store counts parameters from 1 and Qt from 0, so index 1 becomes position 0 here and in
    // the other binds.
    m_query.bindValue(index - 1, QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

void QueryStatement::bindDouble(int index, double value) {
    m_query.bindValue(index - 1, value);
}

void QueryStatement::bindInt(int index, qint64 value) {
    m_query.bindValue(index - 1, value);
}

void QueryStatement::bindNull(int index) {
    m_query.bindValue(index - 1, QVariant());
}

bool QueryStatement::run(QString *error) const {
    // Executing again would put the query back before its first row, so every step would return
    // the same one.
    if (m_running)
        return true;
    if (!m_query.exec()) {
        if (error)
            *error = SqlErrorText(m_sql, m_query.lastError());
        return false;
    }
    m_running = true;
    return true;
}

bool QueryStatement::step(QString *error) {
    m_texts.clear();
    if (!run(error))
        return false;
    if (m_query.next())
        return true;
    // next() returns false at the end of the rows as well as on an error. At a normal end `*error`
    // is left unchanged, which is how a caller tells the two apart.
    if (m_query.lastError().isValid() && error)
        *error = SqlErrorText(m_sql, m_query.lastError());
    return false;
}

bool QueryStatement::execute(QString *error) {
    const bool done = run(error);
    // Qt tells the ID only while the query is active.
    if (done)
        m_lastInsertId = m_query.lastInsertId().toLongLong();
    reset();
    return done;
}

void QueryStatement::reset() {
    m_query.finish();
    m_running = false;
    m_texts.clear();
}

qint64 QueryStatement::lastInsertId() const {
    return m_lastInsertId;
}

int QueryStatement::columnCount() const {
    // A failed run shows only as 0 columns here; m_running stays false, so the next step executes
    // again and reports the error.
    return run(nullptr) ? m_query.record().count() : 0;
}

// Qt's SQLite driver drops the quote characters of a result's names: the store reads a table's names from
// SqlConnection::columnNames instead.
QString QueryStatement::columnName(int index) const {
    return run(nullptr) ? m_query.record().fieldName(index) : QString();
}

SqlValueType QueryStatement::columnType(int index) const {
    const QVariant value = m_query.value(index);
    // Tested first, because a null variant can still carry its column's type.
    if (value.isNull())
        return SqlValueType::Null;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return SqlValueType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return SqlValueType::Float;
    case QMetaType::QByteArray:
        return SqlValueType::Blob;
    default:
        return SqlValueType::Text;
    }
}

std::string_view QueryStatement::columnText(int index) const {
    // Growing the vector moves the byte arrays but not their heap data, so views already returned
    // for other columns of this row stay valid.
    if (m_texts.size() <= size_t(index))
        m_texts.resize(size_t(index) + 1);
    QByteArray &text = m_texts[size_t(index)];
    const QVariant value = m_query.value(index);
    // Blob bytes are taken as they are; going through a QString could alter those that are not
    // valid UTF-8.
    text = value.metaType().id() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
    return std::string_view(text.constData(), size_t(text.size()));
}

double QueryStatement::columnDouble(int index) const {
    return m_query.value(index).toDouble();
}

qint64 QueryStatement::columnInt(int index) const {
    return m_query.value(index).toLongLong();
}
