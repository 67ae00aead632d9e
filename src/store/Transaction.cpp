#include "store/Transaction.h"

#include <QSqlError>

Transaction::~Transaction() {
    if (m_open)
        m_db.rollback();
}

bool Transaction::Begin(QString *error) {
    m_open = m_db.transaction();
    if (!m_open)
        *error = QStringLiteral("无法开始数据库事务：%1").arg(m_db.lastError().text());
    return m_open;
}

bool Transaction::Commit(QString *error) {
    if (m_db.commit()) {
        m_open = false;
        return true;
    }
    *error = QStringLiteral("无法保存%1：%2").arg(m_what, m_db.lastError().text());
    return false;
}
