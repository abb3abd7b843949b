#pragma once

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <memory>

// The prepared statements of one connection, by SQL text, so that each statement
// is prepared once and only bound and run again. A statement that ran a SELECT
// keeps its cursor, and with it a read snapshot, until it is finished: that
// happens before any statement of the cache runs again and when control returns
// to the event loop, so neither the store nor anyone else on the connection reads
// old data. The cache must go before its connection is closed.
class StatementCache : public QObject
{
public:
    explicit StatementCache(const QSqlDatabase &db) : m_db(db) {}
    ~StatementCache() override;

    // The statement for sql, ready to bind; null when it cannot be prepared
    // (error then holds why).
    QSqlQuery *prepared(const QString &sql, QSqlError &error);
    // Called after a statement ran, so its cursor is let go when the store is done.
    void ran(QSqlQuery *statement);
    // Finishes every statement whose cursor is still open.
    void release();

private:
    QSqlDatabase m_db;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_statements;
    QList<QSqlQuery *> m_open;
    bool m_releaseQueued = false;
};
