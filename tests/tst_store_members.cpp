/*
 * Tests the member and version queries of All_DataBase against a freshly reset database, with the
 * clock fixed so stored registration times can be predicted. init resets the data and sets
 * User::userid to kim, and then each test builds its own All_DataBase. Some tests read tables
 * directly through TestEnvironment to check what the store wrote. Results come back as text, so
 * several checks tell an empty string from a null one. The last test breaks the data source first
 * and checks the fallback answer of each call.
 */
#include "all_database.h"
#include "recorders.h"
#include "testenvironment.h"

#include <QSqlQuery>
#include <QtTest>

class TestStoreMembers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void checkUserCountsOwnRow();
    void checkPhoneNumFindsAnyMember();
    void memberModifyMayChangeId();
    void phoneNumWithoutRowIsEmpty();
    void versionDateTakesHighestSeqNo();
    void versionDateForms_data();
    void versionDateForms();
    void createConnectionSwitchesCurrent();
    void missingDataSourceAnswersFallbacks();

private:
    TestEnvironment m_env;
    // Fixed moment that setMember_reg stamps into regi_date, which is why the registration row
    // ends in 2026-12-16 09:30:05.
    FixedClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(9, 30, 5))};
};

void TestStoreMembers::init()
{
    QVERIFY(m_env.resetDatabase());
    User::userid = QStringLiteral("kim");
}

void TestStoreMembers::checkUserCountsOwnRow()
{
    All_DataBase db;
    QVERIFY(db.isConnected());
    // checkUser answers the matching row count as text, so an unregistered member gives "0" rather
    // than an empty or null string.
    QCOMPARE(db.checkUser(QStringLiteral("011"), QStringLiteral("1234567"), QStringLiteral("kim")), QStringLiteral("0"));
    db.setMember_reg(QStringLiteral("011"), QStringLiteral("1234567"), QStringLiteral("kim"), QStringLiteral("김철수"),
                     QStringLiteral("kim@example.com"));
    QCOMPARE(db.checkUser(QStringLiteral("011"), QStringLiteral("1234567"), QStringLiteral("kim")), QStringLiteral("1"));
    QCOMPARE(m_env.rows(QStringLiteral("SELECT tel_grp, tel_no, user_id, user_name, mail_id, regi_date FROM user_mst")),
             QStringList{QStringLiteral("011|1234567|kim|김철수|kim@example.com|2026-12-16 09:30:05")});
}

void TestStoreMembers::checkPhoneNumFindsAnyMember()
{
    All_DataBase db;
    // With no member on the number, the answer must be an empty string that is not null; the next
    // two checks tell those cases apart.
    const QString nobody = db.checkPhoneNum(QStringLiteral("016"), QStringLiteral("7654321"));
    QCOMPARE(nobody, QLatin1String(""));
    QVERIFY(!nobody.isNull());
    db.setMember_reg(QStringLiteral("016"), QStringLiteral("7654321"), QStringLiteral("lee"), QStringLiteral("이"),
                     QString());
    QCOMPARE(db.checkPhoneNum(QStringLiteral("016"), QStringLiteral("7654321")), QStringLiteral("lee"));
}

void TestStoreMembers::memberModifyMayChangeId()
{
    All_DataBase db;
    db.setMember_reg(QStringLiteral("011"), QStringLiteral("1234567"), QStringLiteral("kim"), QStringLiteral("김"),
                     QString());
    // setMember_modify may change user_id along with the other fields, so afterwards the table
    // holds a single row under kim2 and none under kim.
    db.setMember_modify(QStringLiteral("017"), QStringLiteral("2223333"), QStringLiteral("kim2"), QStringLiteral("김민"),
                        QStringLiteral("m@example.com"));
    QCOMPARE(m_env.rows(QStringLiteral("SELECT tel_grp, tel_no, user_id, user_name, mail_id FROM user_mst")),
             QStringList{QStringLiteral("017|2223333|kim2|김민|m@example.com")});
    // get_PhoneNum looks up the row of the current User::userid, so the user must be switched to
    // kim2 before reading back the modified row.
    User::userid = QStringLiteral("kim2");
    const std::array<QString, 3> expected{QStringLiteral("017"), QStringLiteral("2223333"), QStringLiteral("김민")};
    QCOMPARE(db.get_PhoneNum(), expected);
}

void TestStoreMembers::phoneNumWithoutRowIsEmpty()
{
    All_DataBase db;
    // With no row for the current user, all three slots come back as empty strings, not null ones.
    const std::array<QString, 3> empty{QLatin1String(""), QLatin1String(""), QLatin1String("")};
    QCOMPARE(db.get_PhoneNum(), empty);
}

void TestStoreMembers::versionDateTakesHighestSeqNo()
{
    QVERIFY(m_env.exec(QStringLiteral("DELETE FROM ver_mst")));
    All_DataBase db;
    // An empty ver_mst gives a null string, not "000000" or an empty date.
    QCOMPARE(db.getVersion_date(), QString());
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO ver_mst VALUES ('2026-11-30 00:00:00', 1)")));
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO ver_mst VALUES ('2025-03-07 00:00:00', 2)")));
    // The row with the highest seq_no wins even though its date is earlier: seq 2 holds
    // 2025-03-07, which reads as yyMMdd "250307".
    QCOMPARE(db.getVersion_date(), QStringLiteral("250307"));
}

void TestStoreMembers::versionDateForms_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");

    // A stored value with or without a time part reads as the same six digits; anything that is
    // not a whole valid date reads as a null string.
    QTest::newRow("date and time") << "2026-12-01 13:45:00"
                                   << "261201";
    QTest::newRow("date without time") << "2026-12-01"
                                       << "261201";
    QTest::newRow("not a date") << "내일" << QString();
    QTest::newRow("date that does not exist") << "2026-02-30" << QString();
    QTest::newRow("date run into other text") << "2026-12-01x" << QString();
}

void TestStoreMembers::versionDateForms()
{
    QFETCH(QString, stored);
    QFETCH(QString, read);
    QVERIFY(m_env.exec(QStringLiteral("DELETE FROM ver_mst")));
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO ver_mst VALUES (?, 1)"), {stored}));
    All_DataBase db;
    QCOMPARE(db.getVersion_date(), read);
}

void TestStoreMembers::createConnectionSwitchesCurrent()
{
    All_DataBase db;
    // Each call opens a new named connection and makes it the store's current one; the fourth call
    // must not hand back the third's name.
    QSqlDatabase first = db.CreateConnection();
    QSqlDatabase second = db.CreateConnection();
    QSqlDatabase third = db.CreateConnection();
    QVERIFY(first.isOpen() && second.isOpen() && third.isOpen());
    QCOMPARE(db.CreateConnection().connectionName() == third.connectionName(), false);
    QSqlQuery viaFirst(first);
    // Written through the first, no longer current, connection; getVersion_date must still see the
    // row with seq_no 9 and read 2030-01-02 as "300102".
    QVERIFY(viaFirst.exec(QStringLiteral("INSERT INTO ver_mst VALUES ('2030-01-02 00:00:00', 9)")));
    QCOMPARE(db.getVersion_date(), QStringLiteral("300102"));
}

void TestStoreMembers::missingDataSourceAnswersFallbacks()
{
    // From here no connection can open, so every call below must answer its fallback rather than
    // fail or crash.
    m_env.breakDataSource();
    All_DataBase db;
    QVERIFY(!db.isConnected());
    // An empty text, not none.
    const QString count = db.checkUser(QStringLiteral("011"), QStringLiteral("1"), QStringLiteral("kim"));
    QVERIFY(count.isEmpty() && !count.isNull());
    const QString owner = db.checkPhoneNum(QStringLiteral("011"), QStringLiteral("1"));
    QVERIFY(owner.isEmpty() && !owner.isNull());
    // Both writes are only called here, to show that they return without a connection.
    db.setMember_reg(QStringLiteral("011"), QStringLiteral("1"), QStringLiteral("kim"), QString(), QString());
    db.setMember_modify(QStringLiteral("011"), QStringLiteral("1"), QStringLiteral("kim"), QString(), QString());
    const std::array<QString, 3> empty{QLatin1String(""), QLatin1String(""), QLatin1String("")};
    QCOMPARE(db.get_PhoneNum(), empty);
    QCOMPARE(db.getVersion_date(), QString());
    // The fallback for CreateConnection is a handle that is not open.
    QVERIFY(!db.CreateConnection().isOpen());
}

QTEST_GUILESS_MAIN(TestStoreMembers)
#include "tst_store_members.moc"
