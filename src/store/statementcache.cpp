/*
 * Keeps one prepared QSqlQuery per SQL text and finishes SELECT statements that ran, before the
 * next prepared() call or when the event loop runs.
 */
#include "statementcache.h"

StatementCache::~StatementCache()
{
    release();
}

QSqlQuery *StatementCache::prepared(const QString &sql, QSqlError &error)
{
    release();
    const auto found = m_statements.constFind(sql);
    if (found != m_statements.cend()) {
        return found->get();
    }
    auto statement = std::make_shared<QSqlQuery>(m_db);
    if (!statement->prepare(sql)) {
        error = statement->lastError();
        return nullptr;
    }
    return m_statements.insert(sql, std::move(statement))->get();
}

void StatementCache::ran(QSqlQuery *statement)
{
    if (!statement->isSelect()) {
        return;
    }
    m_open << statement;
    // Only one release is queued at a time; the queued call clears the flag, so a later ran()
    // queues again.
    if (!m_releaseQueued) {
        m_releaseQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_releaseQueued = false;
                release();
            },
            Qt::QueuedConnection);
    }
}

void StatementCache::release()
{
    for (QSqlQuery *statement : std::as_const(m_open)) {
        statement->finish();
    }
    m_open.clear();
}
