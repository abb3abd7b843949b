// The store prepares each statement once per connection and runs it again with
// new values. Reuse must not change what a statement answers: new values replace
// the old ones, a failed run does not spoil the next, reads see what other
// connections wrote, a connection's other readers are not held on an old
// snapshot by a cursor the store left open, and the store closes cleanly. A
// statement that meets another program's lock waits for it the busy time-out once.

#include "all_database.h"
#include "lockholder.h"
#include "recorders.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

class TestStoreStatements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void newValuesReplaceOld();
    void failedRunDoesNotSpoilNext();
    void readsSeeOtherConnections();
    void connectionReadersSeeFreshRows();
    void storeClosesCleanlyAfterReads();
    void anotherProgramsLockIsWaitedForOnce_data();
    void anotherProgramsLockIsWaitedForOnce();

private:
    static QString count(All_DataBase &db, const QString &user_id)
    {
        return db.checkUser(QStringLiteral("011"), QStringLiteral("1234567"), user_id);
    }

    TestEnvironment m_env;
    FixedClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(9, 30, 5))};
};

void TestStoreStatements::init()
{
    QVERIFY(m_env.resetDatabase());
    User::userid = QStringLiteral("kim");
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO user_mst (tel_grp, tel_no, user_id, user_name, mail_id, regi_date) "
                                      "VALUES ('011', '1234567', 'kim', '김', '', '2026-12-16 09:00:00')")));
}

void TestStoreStatements::newValuesReplaceOld()
{
    All_DataBase db;
    QCOMPARE(count(db, QStringLiteral("kim")), QStringLiteral("1"));
    QCOMPARE(count(db, QStringLiteral("lee")), QStringLiteral("0"));
    QCOMPARE(count(db, QStringLiteral("kim")), QStringLiteral("1"));
    QCOMPARE(db.setGrp_mst(QStringLiteral("가족"), QStringLiteral("가족"), QStringLiteral("kim"), QStringLiteral("t1")),
             1);
    QCOMPARE(
        db.setGrp_mst(QStringLiteral("친구"), QStringLiteral("친구들"), QStringLiteral("kim"), QStringLiteral("t2")),
        1);
    QCOMPARE(m_env.rows(QStringLiteral("SELECT grp_name, grp_desc, regi_date FROM grp_mst ORDER BY regi_date")),
             (QStringList{QStringLiteral("가족|가족|t1"), QStringLiteral("친구|친구들|t2")}));
}

void TestStoreStatements::failedRunDoesNotSpoilNext()
{
    All_DataBase db;
    QCOMPARE(db.setGrp_mst(QStringLiteral("가족"), QString(), QStringLiteral("kim"), QStringLiteral("t1")), 1);
    QCOMPARE(db.setGrp_mst(QStringLiteral("가족"), QString(), QStringLiteral("kim"), QStringLiteral("t2")), 0);
    QCOMPARE(db.setGrp_mst(QStringLiteral("회사"), QString(), QStringLiteral("kim"), QStringLiteral("t3")), 1);
    QCOMPARE(m_env.rows(QStringLiteral("SELECT grp_name FROM grp_mst ORDER BY grp_name")),
             (QStringList{QStringLiteral("가족"), QStringLiteral("회사")}));
}

void TestStoreStatements::readsSeeOtherConnections()
{
    All_DataBase db;
    All_DataBase other;
    QCOMPARE(count(db, QStringLiteral("lee")), QStringLiteral("0"));
    other.setMember_reg(QStringLiteral("011"), QStringLiteral("1234567"), QStringLiteral("lee"), QStringLiteral("이"),
                        QString());
    QCOMPARE(count(db, QStringLiteral("lee")), QStringLiteral("1"));
    // A write after another connection's write must not meet an old snapshot.
    QCOMPARE(count(db, QStringLiteral("park")), QStringLiteral("0"));
    other.setMember_reg(QStringLiteral("011"), QStringLiteral("1234567"), QStringLiteral("choi"), QStringLiteral("최"),
                        QString());
    db.setMember_reg(QStringLiteral("011"), QStringLiteral("1234567"), QStringLiteral("park"), QStringLiteral("박"),
                     QString());
    QCOMPARE(count(db, QStringLiteral("park")), QStringLiteral("1"));
    QCOMPARE(count(db, QStringLiteral("choi")), QStringLiteral("1"));
}

void TestStoreStatements::connectionReadersSeeFreshRows()
{
    // The history lists read on the store's current connection with statements of
    // their own, between the store's operations.
    All_DataBase db;
    const QSqlDatabase con = db.CreateConnection();
    // Reads one row of several, so the statement's cursor stays open.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO ver_mst (update_date, seq_no) VALUES ('2026-01-01 00:00:00', 90)")));
    QCOMPARE(db.getVersion_date(), QStringLiteral("260101"));
    QCoreApplication::processEvents();
    All_DataBase other;
    other.setMember_reg(QStringLiteral("011"), QStringLiteral("1234567"), QStringLiteral("lee"), QStringLiteral("이"),
                        QString());
    QSqlQuery query(con);
    QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM user_mst")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 2);
}

void TestStoreStatements::storeClosesCleanlyAfterReads()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use")));
    All_DataBase db;
    db.CreateConnection();
    QCOMPARE(count(db, QStringLiteral("kim")), QStringLiteral("1"));
    QCOMPARE(db.get_PhoneNum()[0], QStringLiteral("011"));
}

void TestStoreStatements::anotherProgramsLockIsWaitedForOnce_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("holdMs"); // -1: past the busy time-out

    for (const char *road : {"a write of its own", "a transaction", "a list's own connection"}) {
        QTest::addRow("%s, let go within the time-out", road) << QString::fromLatin1(road) << 700;
        QTest::addRow("%s, kept past the time-out", road) << QString::fromLatin1(road) << -1;
    }
}

// The driver, left to itself, runs a statement that failed on a lock once more and
// so waits twice the busy time-out; the store waits it once in all, and a lock let
// go meanwhile costs no failure.
void TestStoreStatements::anotherProgramsLockIsWaitedForOnce()
{
    QFETCH(QString, road);
    QFETCH(int, holdMs);
    // The trace says once that a statement waits; the driver's warning of every round
    // would fill standard error.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("database (table )?is locked")));
    constexpr int kBusyTimeoutMs = 2000;
    m_env.setBusyTimeout(kBusyTimeoutMs);
    All_DataBase db;
    const QSqlDatabase listConnection = db.CreateConnection();
    const std::function<bool()> write = [&]() -> bool {
        if (road == QLatin1String("a write of its own")) {
            return db.setGrp_mst(QStringLiteral("친구"), QString(), QStringLiteral("kim"), QString()) == 1;
        }
        if (road == QLatin1String("a transaction")) {
            return db.inTransaction([&db] {
                return db.setGrp_mst(QStringLiteral("친구"), QString(), QStringLiteral("kim"), QString()) == 1;
            });
        }
        return All_DataBase::delMemberList(listConnection, QStringLiteral("친구"), QStringLiteral("011"),
                                           QStringLiteral("1234567"), QStringLiteral("kim"));
    };
    LockHolder other(m_env.databaseFile(), QStringLiteral("BEGIN IMMEDIATE;"),
                     holdMs < 0 ? QString() : QStringLiteral(".system sleep %1\nROLLBACK;").arg(holdMs / 1000.0));
    QVERIFY(other.waitUntilHeld());
    QElapsedTimer waited;
    waited.start();

    const bool written = write();

    const qint64 waitedMs = waited.elapsed();
    QCOMPARE(written, holdMs >= 0);
    // Far from twice the time-out, which is what the driver alone would wait.
    QVERIFY2(waitedMs < kBusyTimeoutMs * 3 / 2, qPrintable(QString::number(waitedMs)));
    if (holdMs < 0) {
        QVERIFY2(waitedMs >= kBusyTimeoutMs * 3 / 4, qPrintable(QString::number(waitedMs)));
    }
}

QTEST_GUILESS_MAIN(TestStoreStatements)
#include "tst_store_statements.moc"
