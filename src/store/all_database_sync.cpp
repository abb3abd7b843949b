/*
 * Reads and clears each user's synchronised sets, and guards writes with a transaction held on the
 * store. Every set query is built from kSyncSets: whereUser gives the FROM and WHERE text, and
 * userValues gives the values for its placeholders in the same order. Any extra condition and its
 * value are therefore appended after both. WriteLock and the store share m_writeLocked, which lets
 * inTransaction run nested work inside the outer transaction. Each step that starts or ends a
 * transaction first releases the store's cached statements.
 */
#include "all_database.h"
#include "lockwait.h"
#include "statementcache.h"
#include "trace.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kNone = QStringLiteral("none");

// One synchronised set: the user's rows of a table, of one code group where codeGroup is set.
struct SyncSet
{
    const char *table;
    // Null for a set covering the whole table; otherwise the code_grp value its rows must carry,
    // bound as a second parameter.
    const char *codeGroup;
    // dateKey and countKey name the set's two fields in the summary that checkRegi_date returns.
    const char *dateKey;
    const char *countKey;
};

// In the order the summary lists them; anniversary kinds are the code rows of group "100" only.
constexpr SyncSet kSyncSets[] = {
    {"grp_mst", nullptr, "grp_mst", "grp_count"},
    {"cust_mst", nullptr, "cust_mst", "cust_count"},
    {"cust_grp_lst", nullptr, "cust_grp_lst", "cust_lst_count"},
    {"memo_mst", nullptr, "memo_mst", "memo_count"},
    {"code_mst", "100", "code_mst", "code_count"},
};

// These names pick entries by position, so reordering kSyncSets means changing these indices too.
const SyncSet &kGroups = kSyncSets[0];
const SyncSet &kCustomers = kSyncSets[1];
const SyncSet &kMemberships = kSyncSets[2];
const SyncSet &kAnniversaries = kSyncSets[3];
const SyncSet &kKinds = kSyncSets[4];

QString whereUser(const SyncSet &set)
{
    // For kKinds this gives " FROM code_mst WHERE user_id = ? AND code_grp = ?", which userValues
    // fills with {user_id, "100"}; with a null codeGroup only the user placeholder is present.
    return QStringLiteral(" FROM %1 WHERE user_id = ?").arg(QLatin1String(set.table)) +
           (set.codeGroup ? QStringLiteral(" AND code_grp = ?") : QString());
}

QVariantList userValues(const SyncSet &set, const QString &user_id)
{
    return set.codeGroup ? QVariantList{user_id, QLatin1String(set.codeGroup)} : QVariantList{user_id};
}

// The latest registration time read by a lookup, or "none".
QString latestOrNone(bool ran, QSqlQuery &query)
{
    // Checking ran first keeps next() off a query that never executed. MAX over no rows yields one
    // NULL row, so a user with no rows also gets kNone.
    if (!ran || !query.next() || query.value(0).isNull()) {
        return kNone;
    }
    const QString value = query.value(0).toString();
    Trace::line(QStringLiteral("value....") + value);
    return value;
}

} // namespace

QString All_DataBase::checkRegi_date(const QString &, const QString &, const QString &user_id)
{
    QStringList fragments;
    for (const SyncSet &set : kSyncSets) {
        QString latest;
        qint64 count = 0;
        QSqlQuery query;
        // A set whose statement fails is reported as empty.
        if (run(query, QStringLiteral("SELECT MAX(regi_date), COUNT(*)") + whereUser(set), userValues(set, user_id)) &&
            query.next()) {
            latest = query.value(0).toString();
            count = query.value(1).toLongLong();
        }
        // One fragment per set, in kSyncSets order. A user with no groups gives
        // "grp_mst=empty&grp_count=0", since MAX over no rows reads as an empty string.
        fragments << QStringLiteral("%1=%2&%3=%4")
                         .arg(QLatin1String(set.dateKey), latest.isEmpty() ? QStringLiteral("empty") : latest,
                              QLatin1String(set.countKey), QString::number(count));
    }
    // The fragments are joined with '&', so the result reads like one query string of ten fields.
    return fragments.join(QLatin1Char('&'));
}

bool All_DataBase::del_all_grp_mst(const QString &user_id)
{
    return writeRow(QStringLiteral("DELETE") + whereUser(kGroups), userValues(kGroups, user_id)) == 1;
}

bool All_DataBase::del_all_cust_mst(const QString &user_id)
{
    return writeRow(QStringLiteral("DELETE") + whereUser(kCustomers), userValues(kCustomers, user_id)) == 1;
}

bool All_DataBase::del_all_cust_grp_lst(const QString &user_id)
{
    return writeRow(QStringLiteral("DELETE") + whereUser(kMemberships), userValues(kMemberships, user_id)) == 1;
}

bool All_DataBase::del_all_memo_mst(const QString &user_id)
{
    return writeRow(QStringLiteral("DELETE") + whereUser(kAnniversaries), userValues(kAnniversaries, user_id)) == 1;
}

bool All_DataBase::del_all_code_mst(const QString &user_id)
{
    // Only the user's group "100" rows go; rows of other code groups stay.
    return writeRow(QStringLiteral("DELETE") + whereUser(kKinds), userValues(kKinds, user_id)) == 1;
}

QString All_DataBase::getMemo_mst_d(const QString &, const QString &, const QString &user_id)
{
    QSqlQuery query;
    const bool ran = run(query, QStringLiteral("SELECT MAX(regi_date)") + whereUser(kAnniversaries),
                         userValues(kAnniversaries, user_id));
    return latestOrNone(ran, query);
}

QString All_DataBase::getCode_mst_d(const QString &, const QString &, const QString &user_id)
{
    QSqlQuery query;
    const bool ran =
        run(query, QStringLiteral("SELECT MAX(regi_date)") + whereUser(kKinds), userValues(kKinds, user_id));
    return latestOrNone(ran, query);
}

std::optional<QSet<QStringList>> All_DataBase::getMemo_booked(const QString &user_id)
{
    QSqlQuery query;
    // The confirm value is appended after userValues, so it binds to the last placeholder, after
    // user_id and any code group.
    if (!run(query,
             QStringLiteral("SELECT tel_grp, tel_no, memo_date, code_grp, code_valu") + whereUser(kAnniversaries) +
                 QStringLiteral(" AND confirm = ?"),
             userValues(kAnniversaries, user_id) << QStringLiteral("t"))) {
        // nullopt tells a failed read apart from a user with no confirmed rows, which gives an
        // empty set.
        return std::nullopt;
    }
    QSet<QStringList> booked;
    while (query.next()) {
        // Each row becomes a five-part key, and identical rows collapse into one entry.
        booked.insert({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                       query.value(3).toString(), query.value(4).toString()});
    }
    return booked;
}

std::optional<QHash<QStringList, QString>> All_DataBase::getCust_mails(const QString &user_id)
{
    QSqlQuery query;
    if (!run(query,
             QStringLiteral("SELECT tel_grp, tel_no, mail_id") + whereUser(kCustomers) +
                 QStringLiteral(" AND mail_id IS NOT NULL"),
             userValues(kCustomers, user_id))) {
        return std::nullopt;
    }
    QHash<QStringList, QString> mails;
    while (query.next()) {
        // Keyed by tel_grp and tel_no; when two rows share that pair, QHash::insert keeps the
        // later row's mail_id.
        mails.insert({query.value(0).toString(), query.value(1).toString()}, query.value(2).toString());
    }
    return mails;
}

All_DataBase::WriteLock::WriteLock(All_DataBase &store) : m_store(store)
{
    // A second lock on the same store is refused: m_held stays false, so commit answers false and
    // the destructor does nothing.
    if (m_store.m_writeLocked) {
        Trace::error(QStringLiteral("트랜잭션 안에서 다시 시작할 수 없습니다"));
        return;
    }
    // No cursor of an earlier read may hold the connection's snapshot into the transaction.
    m_store.m_statements->release();
    QSqlQuery query;
    // The write lock is taken before anything is read, so another program writing the
    // same file is waited for here instead of failing the first write on a snapshot it
    // has made stale. The driver's own transactions begin deferred, hence the statements.
    if (!m_store.run(query, QStringLiteral("BEGIN IMMEDIATE"))) {
        m_inUse = LockWait::isLock(m_store.m_lastErrorCode);
        Trace::error(QStringLiteral("트랜잭션을 시작할 수 없습니다: ") + query.lastError().text());
        return;
    }
    // Both flags are set only after BEGIN succeeds; commit and rollBack clear them together.
    m_held = true;
    m_store.m_writeLocked = true;
}

All_DataBase::WriteLock::~WriteLock()
{
    // A lock dropped without a successful commit rolls the work back. After commit or rollBack,
    // m_held is false, so nothing runs twice.
    if (m_held) {
        rollBack();
    }
}

bool All_DataBase::WriteLock::commit()
{
    if (!m_held) {
        return false;
    }
    // Cached statements are released before COMMIT as they are before BEGIN, so no read left open
    // by the work spans the commit.
    m_store.m_statements->release();
    QSqlQuery query;
    if (!m_store.run(query, QStringLiteral("COMMIT"))) {
        // A failed COMMIT is followed by a rollback, which also clears both flags.
        rollBack();
        return false;
    }
    m_held = false;
    m_store.m_writeLocked = false;
    return true;
}

void All_DataBase::WriteLock::rollBack()
{
    m_store.m_statements->release();
    // Callers ask why the work failed, not how the rollback went.
    const QString failure = m_store.m_lastErrorCode;
    QSqlQuery query;
    if (!m_store.run(query, QStringLiteral("ROLLBACK"))) {
        Trace::error(QStringLiteral("트랜잭션을 되돌릴 수 없습니다: ") + query.lastError().text());
    }
    m_store.m_lastErrorCode = failure;
    // The flags are cleared even when ROLLBACK fails, so a later WriteLock on this store is not
    // refused.
    m_held = false;
    m_store.m_writeLocked = false;
}

bool All_DataBase::inTransaction(const std::function<bool()> &work)
{
    // Inside an outer transaction the work runs directly, and its outcome is left to the outer
    // commit or rollback.
    if (m_writeLocked) {
        return work();
    }
    WriteLock lock(*this);
    // Short-circuits: work runs only once the lock is held, and commit runs only when work
    // succeeds. Otherwise the lock's destructor rolls back.
    return lock.held() && work() && lock.commit();
}
