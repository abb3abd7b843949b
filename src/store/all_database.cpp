/*
 * Wraps one ODBC connection per instance to the local store, along with the member, phone and
 * version queries run on it. Each instance opens a connection under a fresh name and keeps a
 * statement cache for it. run prepares through the cache, binds values by position, executes, and
 * retries lock errors through LockWait. runOn does the same on a caller's connection without the
 * cache. The member readers fall back to an empty text when a query fails, and the destructor
 * drops the cache and the handle before removing every connection name this instance created.
 */
#include "all_database.h"

#include "lockwait.h"
#include "seams.h"
#include "statementcache.h"
#include "trace.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The fallback of the member readers: an empty text, not none.
QString emptyText()
{
    // Non-null, unlike QString(): isEmpty is true but isNull is false.
    return QStringLiteral("");
}

QString nextConnectionName()
{
    // An atomic counter gives each connection a distinct name (corvdb-0, corvdb-1, ...) even
    // across threads, since addDatabase with a name already in use would replace that connection.
    static QAtomicInt counter;
    return QStringLiteral("corvdb-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

All_DataBase::All_DataBase()
{
    m_db = open();
    // The cache is built even when the open failed; run checks isOpen before asking it for
    // anything.
    m_statements = std::make_unique<StatementCache>(m_db);
    if (m_db.isOpen()) {
        Trace::line(QStringLiteral("DB 연결 성공: ") + m_db.connectionName());
    } else {
        Trace::line(QStringLiteral("DB 연결 실패: ") + m_db.lastError().text());
    }
}

All_DataBase::~All_DataBase()
{
    // A connection cannot be closed while a statement that ran a SELECT is alive.
    m_statements.reset();
    // The member handle is released too, or removeDatabase would find the connection still in use.
    m_db = QSqlDatabase();
    // Every name this instance created, including those from CreateConnection, is closed and
    // removed.
    for (const QString &name : std::as_const(m_connectionNames)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase All_DataBase::open()
{
    const QString name = nextConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    m_connectionNames << name;
    // The ODBC driver reads "name;key=value" as the data source with those attributes.
    const QString attributes = LockWait::connectionAttributes();
    // Example: with attributes "A=1" the name becomes "corvdb;A=1"; with none it is just the data
    // source.
    db.setDatabaseName(attributes.isEmpty() ? dataSource() : dataSource() + QLatin1Char(';') + attributes);
    db.setUserName(QString());
    db.setPassword(QString());
    // The result of open is not checked here; callers test isOpen on the returned handle.
    db.open();
    return db;
}

QSqlDatabase All_DataBase::CreateConnection()
{
    QSqlDatabase db = open();
    // A failed reopen leaves the current connection and cache in place and returns the old handle;
    // the failed name stays listed until destruction.
    if (db.isOpen()) {
        m_db = db;
        m_statements = std::make_unique<StatementCache>(m_db);
    }
    return m_db;
}

QString All_DataBase::dataSource()
{
    return QStringLiteral("corvdb");
}

bool All_DataBase::isConnected() const
{
    return m_db.isOpen();
}

bool All_DataBase::readsColumns(const QString &table, const QStringList &columns)
{
    // Names from the program's own schema, never from input.
    const QString names = columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", "));
    QSqlQuery query;
    return run(query, QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(names, table));
}

std::optional<int> All_DataBase::tableCount()
{
    QSqlQuery query;
    // sqlite_master is SQLite's schema table; the result is nullopt when the query fails or
    // returns no row.
    if (!run(query, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'")) || !query.next()) {
        return std::nullopt;
    }
    return query.value(0).toInt();
}

bool All_DataBase::takesWrites()
{
    bool written = false;
    // The insert's success is the answer; the callback returns false whatever happened, and that
    // is what inTransaction receives.
    inTransaction([this, &written] {
        QSqlQuery query;
        written = run(query, QStringLiteral("INSERT INTO ver_mst DEFAULT VALUES"));
        return false;
    });
    return written;
}

QString All_DataBase::lastErrorCode() const
{
    return m_lastErrorCode;
}

QString All_DataBase::now()
{
    return Clock::instance().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool All_DataBase::run(QSqlQuery &query, const QString &sql, const QVariantList &values) const
{
    // Cleared at the start so a later read never sees a code left by an earlier statement.
    m_lastErrorCode.clear();
    if (!m_db.isOpen()) {
        Trace::error(QStringLiteral("SQL 에러: 연결 없음: ") + sql);
        return false;
    }
    // Within a transaction the lock is held already; only its commit may still have to
    // wait for another program's readers, and only the commit may be run again.
    const bool mayWait = !m_writeLocked || sql == QLatin1String("COMMIT");
    Trace::line(sql);
    LockWait wait;
    // Each pass asks the cache for the prepared statement again. A failed prepare or exec whose
    // native code LockWait accepts is retried; anything else is traced and returns false.
    for (;;) {
        QSqlError error;
        QSqlQuery *statement = m_statements->prepared(sql, error);
        if (!statement) {
            m_lastErrorCode = error.nativeErrorCode();
            if (mayWait && wait.again(m_lastErrorCode)) {
                continue;
            }
            Trace::error(QStringLiteral("SQL 에러: ") + error.text());
            return false;
        }
        // Values bind by position, in the order of the ? marks.
        for (qsizetype i = 0; i < values.size(); ++i) {
            statement->bindValue(int(i), values.at(i));
        }
        const bool ran = statement->exec();
        // The caller reads the result through a second handle on it, while the
        // prepared statement stays in the cache for the next run.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        query = *statement;
        QT_WARNING_POP
        if (ran) {
            m_lastErrorCode.clear();
            // Only a successful run is reported to the cache.
            m_statements->ran(statement);
            return true;
        }
        // A failed exec leaves its native error code in m_lastErrorCode for lastErrorCode to read.
        m_lastErrorCode = statement->lastError().nativeErrorCode();
        if (mayWait && wait.again(m_lastErrorCode)) {
            continue;
        }
        Trace::error(QStringLiteral("SQL 에러: ") + statement->lastError().text());
        return false;
    }
}

bool All_DataBase::runOn(const QSqlDatabase &con, QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!con.isOpen()) {
        Trace::error(QStringLiteral("SQL 에러: 연결 없음: ") + sql);
        return false;
    }
    Trace::line(sql);
    LockWait wait;
    for (;;) {
        // A fresh query on the given connection is made for each attempt, with no cache. Every
        // statement may wait, as m_writeLocked is not consulted, and m_lastErrorCode is not
        // touched.
        query = QSqlQuery(con);
        if (!query.prepare(sql)) {
            if (wait.again(query.lastError().nativeErrorCode())) {
                continue;
            }
            Trace::error(QStringLiteral("SQL 에러: ") + query.lastError().text());
            return false;
        }
        for (const QVariant &value : values) {
            query.addBindValue(value);
        }
        if (query.exec()) {
            return true;
        }
        if (!wait.again(query.lastError().nativeErrorCode())) {
            Trace::error(QStringLiteral("SQL 에러: ") + query.lastError().text());
            return false;
        }
    }
}

int All_DataBase::writeRow(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query;
    // 1 means the statement ran, not how many rows it changed; 0 means it failed.
    return run(query, sql, values) ? 1 : 0;
}

int All_DataBase::insertNew(const QString &insert, const QVariantList &values) const
{
    QSqlQuery query;
    // A row whose key already exists is skipped rather than failing; it affects 0 rows, so the
    // result is 0 with a trace line, the same as a failed run.
    if (!run(query, insert + QStringLiteral(" ON CONFLICT DO NOTHING"), values)) {
        return 0;
    }
    if (query.numRowsAffected() != 1) {
        Trace::line(QStringLiteral("SQL: 이미 있는 행이므로 넣지 않았습니다"));
        return 0;
    }
    return 1;
}

QString All_DataBase::checkUser(const QString &tel_grp, const QString &tel_no, const QString &user_id)
{
    QSqlQuery query;
    if (!run(query, QStringLiteral("SELECT COUNT(*) FROM user_mst WHERE tel_grp = ? AND tel_no = ? AND user_id = ?"),
             {tel_grp, tel_no, user_id}) ||
        !query.next()) {
        return emptyText();
    }
    // The count comes back as decimal text, e.g. "1" for one matching row, and as the empty text
    // on failure.
    return QString::number(query.value(0).toLongLong());
}

QString All_DataBase::checkPhoneNum(const QString &tel_grp, const QString &tel_no)
{
    QSqlQuery query;
    if (!run(query, QStringLiteral("SELECT user_id FROM user_mst WHERE tel_grp = ? AND tel_no = ?"), {tel_grp, tel_no})) {
        Trace::line(QStringLiteral("전화번호 체크 시 에러..."));
        return emptyText();
    }
    QString last = emptyText();
    // With several matches the last row read wins; with none the empty text comes back, which
    // Member_Reg reads as the number being free.
    while (query.next()) {
        last = query.value(0).toString();
    }
    return last;
}

void All_DataBase::setMember_reg(const QString &tel_grp, const QString &tel_no, const QString &user_id,
                                 const QString &name, const QString &e_mail)
{
    QSqlQuery query;
    run(query,
        QStringLiteral("INSERT INTO user_mst (tel_grp, tel_no, user_id, user_name, mail_id, regi_date) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {tel_grp, tel_no, user_id, name, e_mail, now()});
}

void All_DataBase::setMember_modify(const QString &tel_grp, const QString &tel_no, const QString &user_id,
                                    const QString &name, const QString &e_mail)
{
    QSqlQuery query;
    // The row is found by the signed-in User::userid while user_id itself may take a new value, so
    // the WHERE uses the old ID.
    run(query,
        QStringLiteral("UPDATE user_mst SET tel_grp = ?, tel_no = ?, user_id = ?, user_name = ?, mail_id = ?, "
                       "regi_date = ? WHERE user_id = ?"),
        {tel_grp, tel_no, user_id, name, e_mail, now(), User::userid});
}

std::array<QString, 3> All_DataBase::get_PhoneNum()
{
    // Three empty texts come back when the query fails or finds nothing; with several rows the
    // last one read is returned.
    std::array<QString, 3> phone{QLatin1String(""), QLatin1String(""), QLatin1String("")};
    QSqlQuery query;
    if (!run(query, QStringLiteral("SELECT tel_grp, tel_no, user_name FROM user_mst WHERE user_id = ?"),
             {User::userid})) {
        return phone;
    }
    while (query.next()) {
        phone = {query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
    }
    return phone;
}

QString All_DataBase::getVersion_date()
{
    QSqlQuery query;
    // Only the row with the highest seq_no is read.
    if (!run(query, QStringLiteral("SELECT update_date FROM ver_mst ORDER BY seq_no DESC LIMIT 1")) || !query.next()) {
        return QString();
    }
    // The release date may be stored with or without a time of day; only the date counts.
    const QString stored = query.value(0).toString();
    const QDate date = QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd"));
    // The first ten characters must parse as yyyy-MM-dd, and anything after them must start with a
    // space; otherwise, as with a 'T' separator, the result is empty. A valid date comes back as
    // six digits in yyMMdd order.
    if (!date.isValid() || (stored.size() > 10 && stored.at(10) != QLatin1Char(' '))) {
        return QString();
    }
    return date.toString(QStringLiteral("yyMMdd"));
}
