/*
 * Tests the store calls that synchronise one subscriber's groups, customers, group lists,
 * anniversaries and codes. They cover the per-table summary of latest registration time and row
 * count, the per-subscriber wipes and reinserts, rollback inside inTransaction, and the reminder
 * logic that decides which anniversaries fall due and when their reminder is sent. init resets the
 * database, sets the user and login time, and moves the fixed clock to 20 March 2026 09:00;
 * data-driven tests then set the clock themselves. Fixtures go in through TestEnvironment, and
 * results are read back both through All_DataBase and by direct SQL.
 */
#include "all_database.h"
#include "cust_grp.h"
#include "recorders.h"
#include "testenvironment.h"

#include <QtTest>

namespace {

const QString kUser = QStringLiteral("kim");
const QString kOther = QStringLiteral("lee");

// Summary for a subscriber with no rows: each of the five sets reports "empty" as its latest time
// and 0 as its count, joined with & in this fixed order.
const QString kEmptySummary =
    QStringLiteral("grp_mst=empty&grp_count=0&cust_mst=empty&cust_count=0&cust_grp_lst=empty&cust_lst_count=0&"
                   "memo_mst=empty&memo_count=0&code_mst=empty&code_count=0");

// Every row of the five synchronised tables and of the code table, owner first.
const QStringList kAllRowsQueries = {
    QStringLiteral("SELECT user_id, grp_name, grp_desc, regi_date FROM grp_mst ORDER BY rowid"),
    QStringLiteral("SELECT user_id, tel_grp, tel_no, cust_name, regi_date FROM cust_mst ORDER BY rowid"),
    QStringLiteral("SELECT user_id, tel_grp, tel_no, grp_name, regi_date FROM cust_grp_lst ORDER BY rowid"),
    QStringLiteral("SELECT user_id, tel_grp, tel_no, memo_date, code_valu, confirm FROM memo_mst ORDER BY rowid"),
    QStringLiteral("SELECT user_id, code_grp, code_valu, name FROM code_mst ORDER BY rowid"),
};

} // namespace

class TestSyncStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void summary_data();
    void summary();
    void wipesTakeOnlyTheSubscribersSets();
    void latestDateLookups();
    void reinsertedAnniversariesAreUnconfirmed();
    void transactionRollsBackOnFailure();
    void dueAnniversaries_data();
    void dueAnniversaries();
    void dueListShowsOwnKindsOnly();
    void confirmCoversEveryKindOfTheDay();
    void sendMoment_data();
    void sendMoment();
    void kindValues_data();
    void kindValues();
    void reminderTimingIsOneRow();
    void sendingMethodIsNeverInserted();

private:
    // Shorthand for parameterless fixture SQL; parameterised statements call m_env.exec directly.
    bool exec(const QString &sql) { return m_env.exec(sql); }
    // A customer with one anniversary of a kind, all owned by user.
    void addAnniversary(const QString &user, const QString &tel_no, const QString &memo_date, const QString &kind,
                        const QString &kindName, const QString &confirm = QStringLiteral("f"));

    TestEnvironment m_env;
    // Overwritten by init and by the data-driven tests, which set the day whose due list or send
    // moment they check.
    FixedClock m_clock{QDateTime(QDate(2026, 3, 20), QTime(9, 0))};
};

void TestSyncStore::init()
{
    QVERIFY(m_env.resetDatabase());
    User::userid = kUser;
    User::login_time = QStringLiteral("2026-03-20 09:00:00");
    m_clock.moment = QDateTime(QDate(2026, 3, 20), QTime(9, 0));
}

void TestSyncStore::addAnniversary(const QString &user, const QString &tel_no, const QString &memo_date,
                                   const QString &kind, const QString &kindName, const QString &confirm)
{
    // OR IGNORE lets several anniversaries share one customer without breaking its key.
    QVERIFY(m_env.exec(QStringLiteral("INSERT OR IGNORE INTO cust_mst (user_id, tel_grp, tel_no, cust_name) "
                                      "VALUES (?, '011', ?, ?)"),
                       {user, tel_no, QStringLiteral("고객") + tel_no}));
    // The kind goes into code group 100 only if the user lacks it, so later anniversaries of the
    // same kind reuse the first kind row and its name.
    if (m_env
            .rows(QStringLiteral("SELECT 1 FROM code_mst WHERE user_id = ? AND code_grp = '100' AND code_valu = ?"),
                  {user, kind})
            .isEmpty()) {
        QVERIFY(m_env.exec(QStringLiteral("INSERT INTO code_mst VALUES ('100', ?, ?, ?, '2026-01-01 00:00:00')"),
                           {kind, user, kindName}));
    }
    // Each anniversary is stamped 2026-01-01 and defaults to unconfirmed 'f';
    // confirmCoversEveryKindOfTheDay relies on that stamp to see which rows update_Confirm
    // touched.
    QVERIFY(
        m_env.exec(QStringLiteral("INSERT INTO memo_mst VALUES (?, '011', ?, ?, '100', ?, '2026-01-01 00:00:00', ?)"),
                   {user, tel_no, memo_date, kind, confirm}));
}

void TestSyncStore::summary_data()
{
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<QString>("expected");

    QTest::newRow("subscriber new to this installation") << QStringList{} << kEmptySummary;
    // The latest regi_date is the maximum, not the last inserted: B's 2026-11-01 08:15:30 beats
    // A's, and the count is 2.
    QTest::newRow("two groups give the later time and 2")
        << QStringList{"INSERT INTO grp_mst VALUES ('A', 'kim', '', '2026-03-05 10:00:00')",
                       "INSERT INTO grp_mst VALUES ('B', 'kim', '', '2026-11-01 08:15:30')"}
        << QString(kEmptySummary).replace("grp_mst=empty&grp_count=0", "grp_mst=2026-11-01 08:15:30&grp_count=2");
    // cust_mst's latest time is 01-02 although its second insert carries 01-01, which shows the
    // maximum is taken per table.
    QTest::newRow("every set counted by its own table")
        << QStringList{"INSERT INTO cust_mst VALUES ('kim', '011', '1', 'a', NULL, '2026-01-02 00:00:00')",
                       "INSERT INTO cust_mst VALUES ('kim', '011', '2', 'b', NULL, '2026-01-01 00:00:00')",
                       "INSERT INTO cust_grp_lst VALUES ('kim', '011', '1', 'A', 'a', '2026-01-03 00:00:00')",
                       "INSERT INTO memo_mst VALUES ('kim', '011', '1', '1990-01-01', '100', '1', "
                       "'2026-01-04 00:00:00', 'f')",
                       "INSERT INTO code_mst VALUES ('100', '1', 'kim', '생일', '2026-01-05 00:00:00')"}
        << QStringLiteral("grp_mst=empty&grp_count=0&cust_mst=2026-01-02 00:00:00&cust_count=2&"
                          "cust_grp_lst=2026-01-03 00:00:00&cust_lst_count=1&memo_mst=2026-01-04 00:00:00&"
                          "memo_count=1&code_mst=2026-01-05 00:00:00&code_count=1");
    // Only code group 100 counts toward code_mst; rows in groups 300 and 200 leave the summary at
    // empty even with a later time.
    QTest::newRow("reminder timing and installation codes are not kinds")
        << QStringList{"INSERT INTO code_mst VALUES ('300', '1', 'kim', '30930', '2026-12-31 23:59:59')",
                       "INSERT INTO code_mst VALUES ('200', '1', 'kim', 'x', '2026-12-31 23:59:59')"}
        << kEmptySummary;
    QTest::newRow("another subscriber's rows count for nothing")
        << QStringList{"INSERT INTO grp_mst VALUES ('A', 'lee', '', '2026-03-05 10:00:00')",
                       "INSERT INTO cust_mst VALUES ('lee', '011', '1', 'a', NULL, '2026-01-02 00:00:00')",
                       "INSERT INTO cust_grp_lst VALUES ('lee', '011', '1', 'A', 'a', '2026-01-03 00:00:00')",
                       "INSERT INTO memo_mst VALUES ('lee', '011', '1', '1990-01-01', '100', '1', "
                       "'2026-01-04 00:00:00', 'f')",
                       "INSERT INTO code_mst VALUES ('100', '1', 'lee', '생일', '2026-01-05 00:00:00')"}
        << kEmptySummary;
}

void TestSyncStore::summary()
{
    QFETCH(QStringList, fixture);
    QFETCH(QString, expected);
    for (const QString &sql : std::as_const(fixture)) {
        QVERIFY(exec(sql));
    }
    All_DataBase db;
    // The first two arguments hold a phone number that has no rows; only the user id selects what
    // is summarised.
    QCOMPARE(db.checkRegi_date(QStringLiteral("011"), QStringLiteral("1234567"), kUser), expected);
}

void TestSyncStore::wipesTakeOnlyTheSubscribersSets()
{
    // Both subscribers get identical rows in every table, including a reminder-timing row in group
    // 300.
    for (const QString &user : {kUser, kOther}) {
        QVERIFY(m_env.exec("INSERT INTO grp_mst VALUES ('A', ?, 'd', '2026-01-01 00:00:00')", {user}));
        QVERIFY(m_env.exec("INSERT INTO cust_mst VALUES (?, '011', '1', 'a', NULL, '2026-01-01 00:00:00')", {user}));
        QVERIFY(m_env.exec("INSERT INTO cust_grp_lst VALUES (?, '011', '1', 'A', 'a', '2026-01-01 00:00:00')", {user}));
        QVERIFY(m_env.exec("INSERT INTO memo_mst VALUES (?, '011', '1', '1990-01-01', '100', '1', "
                           "'2026-01-01 00:00:00', 'f')",
                           {user}));
        QVERIFY(m_env.exec("INSERT INTO code_mst VALUES ('100', '1', ?, '생일', '2026-01-01 00:00:00')", {user}));
        QVERIFY(m_env.exec("INSERT INTO code_mst VALUES ('300', '1', ?, '30930', '2026-01-01 00:00:00')", {user}));
    }
    QStringList expected;
    for (const QString &query : kAllRowsQueries) {
        for (const QString &row : m_env.rows(query)) {
            // Expected survivors: every row not owned by kim, plus kim's group-300 reminder
            // timing, which the code wipe must keep.
            if (!row.startsWith(kUser + QLatin1Char('|')) || row.startsWith(QStringLiteral("kim|300|"))) {
                expected << row;
            }
        }
    }

    All_DataBase db;
    QVERIFY(db.del_all_grp_mst(kUser));
    QVERIFY(db.del_all_cust_mst(kUser));
    QVERIFY(db.del_all_cust_grp_lst(kUser));
    QVERIFY(db.del_all_memo_mst(kUser));
    QVERIFY(db.del_all_code_mst(kUser));

    QStringList remaining;
    for (const QString &query : kAllRowsQueries) {
        remaining << m_env.rows(query);
    }
    QCOMPARE(remaining, expected);
    // A group-200 row with an empty owner is not inserted by this test, so it was already present
    // after the reset; the wipes must leave it.
    QVERIFY(remaining.contains(QStringLiteral("|200|1|인터넷으로 전송")));
    // After the wipes the summary is empty again, so kim's surviving group-300 row does not count.
    QCOMPARE(db.checkRegi_date(QString(), QString(), kUser), kEmptySummary);
}

void TestSyncStore::latestDateLookups()
{
    QVERIFY(
        exec("INSERT INTO memo_mst VALUES ('kim', '011', '1', '1990-01-01', '100', '1', '2026-02-01 00:00:00', 'f')"));
    QVERIFY(
        exec("INSERT INTO memo_mst VALUES ('kim', '011', '2', '1990-01-01', '100', '1', '2026-05-01 00:00:00', 'f')"));
    QVERIFY(
        exec("INSERT INTO memo_mst VALUES ('lee', '011', '2', '1990-01-01', '100', '1', '2026-09-01 00:00:00', 'f')"));
    QVERIFY(exec("INSERT INTO code_mst VALUES ('100', '1', 'kim', '생일', '2026-04-01 00:00:00')"));
    QVERIFY(exec("INSERT INTO code_mst VALUES ('300', '1', 'kim', '30930', '2026-08-01 00:00:00')"));

    All_DataBase db;
    // lee's later row is ignored, so the answer is kim's latest, 2026-05-01.
    QCOMPARE(db.getMemo_mst_d(QString(), QString(), kUser), QStringLiteral("2026-05-01 00:00:00"));
    // The group-300 row dated 08-01 is ignored; only kind rows give 04-01.
    QCOMPARE(db.getCode_mst_d(QString(), QString(), kUser), QStringLiteral("2026-04-01 00:00:00"));
    db.del_all_memo_mst(kUser);
    db.del_all_code_mst(kUser);
    // With no rows these lookups answer "none", unlike the summary, which says "empty".
    QCOMPARE(db.getMemo_mst_d(QString(), QString(), kUser), QStringLiteral("none"));
    QCOMPARE(db.getCode_mst_d(QString(), QString(), kUser), QStringLiteral("none"));
}

void TestSyncStore::reinsertedAnniversariesAreUnconfirmed()
{
    QVERIFY(
        exec("INSERT INTO memo_mst VALUES ('kim', '011', '1', '1990-04-20', '100', '1', '2026-02-01 00:00:00', 't')"));
    All_DataBase db;
    db.del_all_memo_mst(kUser);
    // A reinsert after a wipe returns 1 for the one row written and stores it as unconfirmed 'f',
    // whatever the wiped row held.
    QCOMPARE(db.setMemo_insert(QStringLiteral("011"), QStringLiteral("1"), QStringLiteral("1990-04-20"),
                               QStringLiteral("100"), QStringLiteral("1"), kUser,
                               QStringLiteral("2026-02-01 00:00:00")),
             1);
    QCOMPARE(m_env.rows(QStringLiteral("SELECT memo_date, confirm FROM memo_mst")),
             QStringList{QStringLiteral("1990-04-20|f")});
}

void TestSyncStore::transactionRollsBackOnFailure()
{
    QVERIFY(exec("INSERT INTO grp_mst VALUES ('옛모임', 'kim', '', '2026-01-01 00:00:00')"));
    const QStringList before = m_env.rows(kAllRowsQueries.at(0));
    All_DataBase db;
    // inTransaction passes on the lambda's result; a false result rolls back everything run inside
    // it, wipe included.
    const auto replaceWith = [&db](const QStringList &groups) {
        return db.inTransaction([&] {
            if (!db.del_all_grp_mst(kUser)) {
                return false;
            }
            for (const QString &group : groups) {
                if (db.setGrp_mst(group, QString(), kUser, QStringLiteral("2026-02-01 00:00:00")) != 1) {
                    return false;
                }
            }
            return true;
        });
    };
    // The second insert breaks the unique key after the wipe and the first insert have run.
    QVERIFY(!replaceWith({QStringLiteral("A"), QStringLiteral("A")}));
    // The failed replace left the old group 옛모임 in place, unchanged.
    QCOMPARE(m_env.rows(kAllRowsQueries.at(0)), before);
    QVERIFY(replaceWith({QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(m_env.rows(QStringLiteral("SELECT grp_name FROM grp_mst")),
             (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// The register keeps what was typed; only month and day count, and a day past the
// month's end carries into the next month, for the due list and the send moment alike.
// Where a row names a send moment, the subscriber's reminder timing is three days
// before at 09:30.
void TestSyncStore::dueAnniversaries_data()
{
    // moment is null when the row does not check the send moment, and then no reminder-timing row
    // is added.
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("memoDate");
    QTest::addColumn<bool>("due");
    QTest::addColumn<QString>("moment");

    QTest::newRow("20 Mar: 20 Apr is due") << QDate(2026, 3, 20) << "1990-04-20" << true << QString();
    QTest::newRow("20 Mar: 21 Apr is not") << QDate(2026, 3, 20) << "1990-04-21" << false << QString();
    QTest::newRow("20 Mar: 19 Mar has passed") << QDate(2026, 3, 20) << "2001-03-19" << false << QString();
    QTest::newRow("20 Mar: today is due") << QDate(2026, 3, 20) << "2001-03-20" << true << QString();
    // A one-month window from 31 January is clamped to the month's last day, so 28 Feb is the last
    // due day in 2027.
    QTest::newRow("31 Jan: window ends on 28 Feb") << QDate(2027, 1, 31) << "1990-02-28" << true << QString();
    QTest::newRow("31 Jan: 1 Mar lies beyond") << QDate(2027, 1, 31) << "1990-03-01" << false << QString();
    QTest::newRow("31 Jan of a leap year: 29 Feb is due") << QDate(2028, 1, 31) << "2000-02-29" << true << QString();
    // 2000-02-29 in 2027 counts as 1 March, which lies inside the window from 1 Feb; the next row
    // shows it has passed by 2 Mar.
    QTest::newRow("29 Feb falls on 1 Mar in a common year") << QDate(2027, 2, 1) << "2000-02-29" << true << QString();
    QTest::newRow("29 Feb as 1 Mar is gone on 2 Mar") << QDate(2027, 3, 2) << "2000-02-29" << false << QString();
    // Traced: 1990-02-29 is taken as 2026-03-01, and three days before at 09:30 gives
    // 2026-02-26-09-30.
    QTest::newRow("29 February of a common year is 1 March")
        << QDate(2026, 2, 20) << "1990-02-29" << true << "2026-02-26-09-30";
    // Anniversaries in January are looked for in the next year when today is in December: from 15
    // Dec, 10 Jan 2027 falls inside the window.
    QTest::newRow("15 Dec: 10 Jan is due next year") << QDate(2026, 12, 15) << "1980-01-10" << true << QString();
    QTest::newRow("1 Dec: 1 Jan is due") << QDate(2026, 12, 1) << "1980-01-01" << true << QString();
    QTest::newRow("1 Dec: 2 Jan is not") << QDate(2026, 12, 1) << "1980-01-02" << false << QString();
    QTest::newRow("15 Nov: 10 Jan is not") << QDate(2026, 11, 15) << "1980-01-10" << false << QString();
    // 31 April carries into 1 May, so three days before gives 28 April at 09:30.
    QTest::newRow("31 Apr falls on 1 May: due from 25 Apr")
        << QDate(2026, 4, 25) << "1990-04-31" << true << "2026-04-28-09-30";
    QTest::newRow("31 Apr falls on 1 May: not yet on 20 Mar")
        << QDate(2026, 3, 20) << "1990-04-31" << false << QString();
    // Only month and day are read, so a five-digit year still works: 20 May minus three days is
    // 2026-05-17 at 09:30.
    QTest::newRow("five-digit year") << QDate(2026, 5, 1) << "02000-05-20" << true << "2026-05-17-09-30";
    QTest::newRow("text that is no date") << QDate(2026, 3, 20) << "생일" << false << QString();
    QTest::newRow("month that does not exist") << QDate(2026, 3, 20) << "1990-13-01" << false << QString();
}

void TestSyncStore::dueAnniversaries()
{
    QFETCH(QDate, today);
    QFETCH(QString, memoDate);
    QFETCH(bool, due);
    QFETCH(QString, moment);
    // 23:59 puts the clock at the end of today, and a row dated today must still be due then.
    m_clock.moment = QDateTime(today, QTime(23, 59));
    addAnniversary(kUser, QStringLiteral("1234567"), memoDate, QStringLiteral("1"), QStringLiteral("생일"));
    if (!moment.isNull()) {
        // Kim's timing 30930 is three days before at 09:30; regi_date is left empty.
        QVERIFY(exec("INSERT INTO code_mst VALUES ('300', '1', 'kim', '30930', '')"));
    }
    All_DataBase db;
    QCOMPARE(db.select_MemoResv(),
             due ? QStringList{memoDate + QStringLiteral(",생일,고객1234567,0111234567")} : QStringList{});
    if (!moment.isNull()) {
        QCOMPARE(db.get_sendDate(memoDate), moment);
    }
}

void TestSyncStore::dueListShowsOwnKindsOnly()
{
    addAnniversary(kUser, QStringLiteral("1111111"), QStringLiteral("1990-04-01"), QStringLiteral("1"),
                   QStringLiteral("생일"));
    // Same phone, same date and same kind value, but owned by lee and named 개업일; kim's list must
    // show only 생일.
    addAnniversary(kOther, QStringLiteral("1111111"), QStringLiteral("1990-04-01"), QStringLiteral("1"),
                   QStringLiteral("개업일"));
    // Already confirmed ('t'), so it is left out of the due list.
    addAnniversary(kUser, QStringLiteral("2222222"), QStringLiteral("1990-04-02"), QStringLiteral("1"),
                   QStringLiteral("생일"), QStringLiteral("t"));
    // An anniversary whose customer row is missing is never due.
    QVERIFY(exec("INSERT INTO memo_mst VALUES ('kim', '011', '3333333', '1990-04-03', '100', '1', '', 'f')"));
    // Nor one whose kind was deleted.
    QVERIFY(exec("INSERT INTO memo_mst VALUES ('kim', '011', '1111111', '1990-04-04', '100', '9', '', 'f')"));

    All_DataBase db;
    // Only the first anniversary remains: lee's, the confirmed one, the one without a customer row
    // and the one of the deleted kind 9 are all excluded.
    QCOMPARE(db.select_MemoResv(), QStringList{QStringLiteral("1990-04-01,생일,고객1111111,0111111111")});
    // The 1990-04-04 row of the deleted kind 9 is missing here too, so this lookup also needs the
    // kind to exist.
    QCOMPARE(db.getMemo_mst_name(QStringLiteral("011"), QStringLiteral("1111111")),
             QList<Memorial>{Memorial(QStringLiteral("생일"), QStringLiteral("1990-04-01"))});
}

void TestSyncStore::confirmCoversEveryKindOfTheDay()
{
    addAnniversary(kUser, QStringLiteral("1111111"), QStringLiteral("1990-04-01"), QStringLiteral("1"),
                   QStringLiteral("생일"));
    addAnniversary(kUser, QStringLiteral("1111111"), QStringLiteral("1990-04-01"), QStringLiteral("2"),
                   QStringLiteral("결혼기념일"));
    addAnniversary(kUser, QStringLiteral("2222222"), QStringLiteral("1990-04-01"), QStringLiteral("1"),
                   QStringLiteral("생일"));
    All_DataBase db;
    // "01" is not a full tel_grp plus tel_no, so it must confirm nothing.
    db.update_Confirm(QStringLiteral("1990-04-01"), QStringLiteral("01"), QStringLiteral("2026-03-20 09:00:00"));
    // The phone is passed as tel_grp joined to tel_no; both kinds of that phone on that day become
    // 't' and take the given time as regi_date, while the other phone keeps 'f' and the 2026-01-01
    // stamp.
    db.update_Confirm(QStringLiteral("1990-04-01"), QStringLiteral("0111111111"),
                      QStringLiteral("2026-03-20 09:00:00"));
    QCOMPARE(m_env.rows(QStringLiteral("SELECT tel_no, code_valu, confirm, regi_date FROM memo_mst ORDER BY rowid")),
             (QStringList{QStringLiteral("1111111|1|t|2026-03-20 09:00:00"),
                          QStringLiteral("1111111|2|t|2026-03-20 09:00:00"),
                          QStringLiteral("2222222|1|f|2026-01-01 00:00:00")}));
    // Only the unconfirmed anniversary of 2222222 stays due.
    QCOMPARE(db.select_MemoResv(), QStringList{QStringLiteral("1990-04-01,생일,고객2222222,0112222222")});
}

void TestSyncStore::sendMoment_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("timing");
    QTest::addColumn<QString>("expected");

    QTest::newRow("3 days before at 09:30") << QDate(2026, 3, 20) << "1990-04-20"
                                            << "30930"
                                            << "2026-04-17-09-30";
    // Traced: 50800 is five days before at 08:00; from 10 Dec, 2 Jan lies in 2027, and five days
    // back crosses into 2026-12-28.
    QTest::newRow("January in December reaches back over the new year") << QDate(2026, 12, 10) << "1990-01-02"
                                                                        << "50800"
                                                                        << "2026-12-28-08-00";
    QTest::newRow("January in December") << QDate(2026, 12, 10) << "1990-01-20"
                                         << "31845"
                                         << "2027-01-17-18-45";
    // From November a January anniversary is not moved to next year, so the moment 2026-01-17
    // 18:45 already lies in the past.
    QTest::newRow("January seen in November stays this year") << QDate(2026, 11, 10) << "1990-01-20"
                                                              << "31845"
                                                              << "2026-01-17-18-45";
    // 10700 is one day before at 07:00; 29 Feb in 2027 counts as 1 March, so the moment is
    // 2027-02-28 07:00.
    QTest::newRow("29 Feb in a common year counts from 1 Mar") << QDate(2027, 2, 1) << "2000-02-29"
                                                               << "10700"
                                                               << "2027-02-28-07-00";
    // Without a timing row for kim, and in the two rows below, the answer is an empty string.
    QTest::newRow("no reminder timing") << QDate(2026, 3, 20) << "1990-04-20" << QString() << "";
    QTest::newRow("no such anniversary") << QDate(2026, 3, 20) << "1990-04-21"
                                         << "30930"
                                         << "";
    QTest::newRow("timing that is not digits") << QDate(2026, 3, 20) << "1990-04-20"
                                               << "3 930"
                                               << "";
}

void TestSyncStore::sendMoment()
{
    QFETCH(QDate, today);
    QFETCH(QString, memo);
    QFETCH(QString, timing);
    QFETCH(QString, expected);
    m_clock.moment = QDateTime(today, QTime(12, 0));
    // Four anniversaries of one customer, so get_sendDate must pick the row matching the memo text
    // it is given.
    addAnniversary(kUser, QStringLiteral("1234567"), QStringLiteral("1990-04-20"), QStringLiteral("1"),
                   QStringLiteral("생일"));
    addAnniversary(kUser, QStringLiteral("1234567"), QStringLiteral("1990-01-02"), QStringLiteral("1"),
                   QStringLiteral("생일"));
    addAnniversary(kUser, QStringLiteral("1234567"), QStringLiteral("1990-01-20"), QStringLiteral("1"),
                   QStringLiteral("생일"));
    addAnniversary(kUser, QStringLiteral("1234567"), QStringLiteral("2000-02-29"), QStringLiteral("1"),
                   QStringLiteral("생일"));
    // Another subscriber's timing never counts.
    QVERIFY(exec("INSERT INTO code_mst VALUES ('300', '1', 'lee', '91200', '')"));
    if (!timing.isNull()) {
        // A null timing means kim gets no group-300 row, which leaves only lee's row present.
        QVERIFY(m_env.exec(QStringLiteral("INSERT INTO code_mst VALUES ('300', '1', 'kim', ?, '')"), {timing}));
    }
    All_DataBase db;
    QCOMPARE(db.get_sendDate(memo), expected);
}

void TestSyncStore::kindValues_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QStringList>("usedByAnniversaries");
    QTest::addColumn<QString>("highest");
    QTest::addColumn<QString>("next");

    QTest::newRow("no kinds") << QStringList{} << QStringList{} << QString() << "1";
    // The maximum is numeric: "10" beats "2" (as text "2" would win), so the highest is 10 and the
    // next value is 11.
    QTest::newRow("numeric, not text, maximum") << QStringList{"1", "2", "10"} << QStringList{"2"} << "10"
                                                << "11";
    // Next goes past values still used by anniversaries: kinds reach 2 but an anniversary uses 5,
    // so next is 6 while the highest kind stays 2.
    QTest::newRow("a deleted kind's anniversaries keep their value")
        << QStringList{"1", "2"} << QStringList{"1", "5"} << "2"
        << "6";
    // With no kinds the highest is a null string, yet the anniversary value 3 still makes next 4.
    QTest::newRow("only anniversaries of a deleted kind") << QStringList{} << QStringList{"3"} << QString() << "4";
}

void TestSyncStore::kindValues()
{
    QFETCH(QStringList, kinds);
    QFETCH(QStringList, usedByAnniversaries);
    QFETCH(QString, highest);
    QFETCH(QString, next);
    All_DataBase db;
    for (const QString &kind : std::as_const(kinds)) {
        QCOMPARE(
            db.setCodeMst_Insert(QStringLiteral("100"), kind, kUser, QStringLiteral("종류") + kind, User::login_time),
            1);
    }
    for (const QString &kind : std::as_const(usedByAnniversaries)) {
        QCOMPARE(db.setMemo_insert(QStringLiteral("011"), QStringLiteral("1"), QStringLiteral("1990-01-01"),
                                   QStringLiteral("100"), kind, kUser, User::login_time),
                 1);
    }
    // Other subscribers' values and other groups do not matter.
    QCOMPARE(db.setCodeMst_Insert(QStringLiteral("100"), QStringLiteral("50"), kOther, QStringLiteral("x"), QString()),
             1);
    QCOMPARE(
        db.setCodeMst_Insert(QStringLiteral("300"), QStringLiteral("70"), kUser, QStringLiteral("30930"), QString()),
        1);

    QCOMPARE(db.getCodeMst_Max(QStringLiteral("100")), highest);
    QCOMPARE(db.getCodeMst_Next(), next);
}

void TestSyncStore::reminderTimingIsOneRow()
{
    All_DataBase db;
    Cust_Grp settings(db);
    // The first call inserts kim's group-300 row under code_valu 1.
    settings.set_reserv_date(kUser, QStringLiteral("30930"));
    QCOMPARE(db.get_Code_Count(QStringLiteral("300"), kUser), QStringLiteral("1"));
    User::login_time = QStringLiteral("2026-03-21 10:00:00");
    // A second call updates the same row in place, with the new timing as name and the current
    // login time as regi_date, instead of adding a second row.
    settings.set_reserv_date(kUser, QStringLiteral("11200"));
    QCOMPARE(m_env.rows(QStringLiteral("SELECT code_grp, code_valu, user_id, name, regi_date FROM code_mst "
                                       "WHERE code_grp = '300'")),
             QStringList{QStringLiteral("300|1|kim|11200|2026-03-21 10:00:00")});
}

void TestSyncStore::sendingMethodIsNeverInserted()
{
    All_DataBase db;
    Cust_Grp settings(db);
    // Updates the group-200 row already present after the reset: code_valu becomes 2 and the owner
    // becomes the current user.
    settings.set_smsType(QStringLiteral("2"), QStringLiteral("Kestro주니어로 전송"));
    QCOMPARE(db.getCodeGrp_etc(QStringLiteral("200")), QStringLiteral("2"));
    QCOMPARE(m_env.rows(QStringLiteral("SELECT code_valu, user_id, name FROM code_mst WHERE code_grp = '200'")),
             QStringList{QStringLiteral("2|kim|Kestro주니어로 전송")});

    QVERIFY(exec("DELETE FROM code_mst WHERE code_grp = '200'"));
    // With no group-200 row left, set_smsType adds none, and getCodeGrp_etc answers a null string.
    settings.set_smsType(QStringLiteral("1"), QStringLiteral("인터넷으로 전송"));
    QCOMPARE(db.get_Code_Count(QStringLiteral("200")), QStringLiteral("0"));
    QVERIFY(db.getCodeGrp_etc(QStringLiteral("200")).isNull());
}

// No application object is created for this test.
QTEST_APPLESS_MAIN(TestSyncStore)
#include "tst_sync_store.moc"
