/*
 * Tests the message log store against a database that init resets, with a fixed clock so every
 * stamped time equals kNow. Rows are written through logRow, which first validates the send
 * parameters with msgLogSend and then hands one recipient's pieces to setMsg_mstNext; the tests
 * read back whole rows, the send number sequence and the outcome under a refused insert, a lock
 * held by another connection and a missing sign-in. Later tests cover the emoticon tables, the
 * queued rows that setReserv, getSendData, getResend and setMesg turn into modem command lines,
 * and ReservationMoment's parsing of the reservation combos into gateway digits.
 */
#include "all_database.h"
#include "recorders.h"
#include "reservationmoment.h"
#include "testenvironment.h"

#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <memory>

class TestMessageLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void writesRow_data();
    void writesRow();
    void refusesRow_data();
    void refusesRow();
    void recipientRowsAllOrNone_data();
    void recipientRowsAllOrNone();
    void sendNumbersContinue();
    void nextSendNumber_data();
    void nextSendNumber();
    void nextSendNumberWaitsForAnotherWriter();
    void unreadableSendNumber();
    void ownerBeforeSignIn();
    void emoticonTree();
    void emoticonText_data();
    void emoticonText();
    void queueLinesCarryNoQuoteOrBreak();
    void queueLineCharacters_data();
    void queueLineCharacters();
    void gatewayDigits_data();
    void gatewayDigits();

private:
    QStringList logRows() const;

    TestEnvironment m_env;
    // Its moment is what the rows' registration and immediate send times show;
    // queueLinesCarryNoQuoteOrBreak moves it forward.
    FixedClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(9, 30, 5))};
};

namespace {

// The fixed clock's moment written the way the rows show times.
const QString kNow = QStringLiteral("2026-12-16 09:30:05");

// One recipient's row through the store's one road into the log, under the next send number.
bool logRow(All_DataBase &db, const QString &telNoTotal, const QString &senderNo, const QString &msg,
            const QString &sendType, const QString &recvF, const QString &resvTime, const QString &sendFlag,
            const QString &group = QStringLiteral("없음"), const QString &customer = QStringLiteral("없음"))
{
    // A refused parameter set gives nullopt and the && stops before the store is touched, so a
    // refused row leaves the log as it was.
    const std::optional<All_DataBase::MsgLogSend> send = All_DataBase::msgLogSend(sendType, recvF, resvTime, sendFlag);
    // Each row logged through here is a one-piece message.
    return send && db.setMsg_mstNext(*send, group, telNoTotal, senderNo, customer, {msg});
}

} // namespace

void TestMessageLog::init()
{
    QVERIFY(m_env.resetDatabase());
    // User::userid is static, so it is set again for each test; tests that change it need not
    // restore it.
    User::userid = QStringLiteral("kim");
}

QStringList TestMessageLog::logRows() const
{
    // Nineteen columns in insertion order; rows() joins each row's values with a bar, so writesRow
    // builds its expected string the same way.
    return m_env.rows(QStringLiteral(
        "SELECT user_id, grp_name, tel_grp, tel_no, sender_no, regi_date, sms_ent_date, cust_name, msg, send_type, "
        "send_flag, recv_flag, stat, resv_time, regi_time, send_time, send_no, START_AP, TRANS_NUM FROM msg_mst "
        "ORDER BY rowid"));
}

void TestMessageLog::writesRow_data()
{
    QTest::addColumn<QString>("sendType");
    QTest::addColumn<QString>("recvF");
    QTest::addColumn<QString>("resvTime");
    QTest::addColumn<QString>("sendFlag");
    QTest::addColumn<QString>("outcome"); // send_type|send_flag|recv_flag|stat|resv_time|regi_time|send_time

    // The immediate type ignores reservation text: resv_time stays null, shown as <null>, and
    // send_time is the fixed now.
    QTest::newRow("immediate accepted, reservation text ignored")
        << "0" << "0" << "12/24/2026 18:30" << "1"
        << "0|1|1|2|<null>|" + kNow + "|" + kNow;
    // A reply of -1 gives recv_flag 2 and stat 1, where a reply of 0 gives 1 and 2.
    QTest::newRow("immediate refused") << "0" << "-1" << "" << "1" << "0|1|2|1|<null>|" + kNow + "|" + kNow;
    // A positive reply code is stored as the recv_flag itself, with stat left empty.
    QTest::newRow("positive gateway code") << "0" << "5" << "" << "1" << "0|1|5||<null>|" + kNow + "|" + kNow;
    // Type 1 reads the reservation month first with a four-digit year, and the send time becomes
    // the reserved time.
    QTest::newRow("reserved accepted")
        << "1" << "0" << "12/24/2026 18:30" << "1"
        << "1|1|1|2|2026-12-24 18:30:00|" + kNow + "|2026-12-24 18:30:00";
    // Type 2 reads a two-digit year first; with send flag 2 the row stays at recv_flag 0 and stat
    // 0.
    QTest::newRow("reminder queued for the external sender")
        << "2" << "0" << "26/12/20 09:00" << "2"
        << "2|1|0|0|2026-12-20 09:00:00|" + kNow + "|2026-12-20 09:00:00";
    // Hour 24 and minute 60 carry forward instead of being refused; at a month's last day, 24:60
    // ends at 01:00 of the next month.
    QTest::newRow("hour 24 is 00 of the next day")
        << "1" << "0" << "12/31/2026 24:10" << "1"
        << "1|1|1|2|2027-01-01 00:10:00|" + kNow + "|2027-01-01 00:10:00";
    QTest::newRow("minute 60 is the next hour")
        << "2" << "0" << "26/12/20 09:60" << "2"
        << "2|1|0|0|2026-12-20 10:00:00|" + kNow + "|2026-12-20 10:00:00";
    QTest::newRow("hour 24 and minute 60 at a month end")
        << "1" << "0" << "02/28/2027 24:60" << "1"
        << "1|1|1|2|2027-03-01 01:00:00|" + kNow + "|2027-03-01 01:00:00";
}

void TestMessageLog::writesRow()
{
    QFETCH(QString, sendType);
    QFETCH(QString, recvF);
    QFETCH(QString, resvTime);
    QFETCH(QString, sendFlag);
    QFETCH(QString, outcome);

    All_DataBase db;
    // The number splits after its first three digits: 0111234567 becomes tel_grp 011 and tel_no
    // 1234567.
    QVERIFY(logRow(db, QStringLiteral("0111234567"), QStringLiteral("0212345678"), QStringLiteral("안녕하세요"),
                   sendType, recvF, resvTime, sendFlag, QStringLiteral("친구"), QStringLiteral("김철수")));
    const QStringList parts = outcome.split(QLatin1Char('|'));
    // The last three values are fixed here: send number 1 in an empty log, START_AP -1 and
    // TRANS_NUM 0; regi_date carries kNow and sms_ent_date only its date digits.
    const QString expected = QStringList{QStringLiteral("kim"), QStringLiteral("친구"), QStringLiteral("011"),
                                         QStringLiteral("1234567"), QStringLiteral("0212345678"), kNow,
                                         QStringLiteral("20261216"), QStringLiteral("김철수"),
                                         QStringLiteral("안녕하세요"), parts.at(0), parts.at(1), parts.at(2),
                                         parts.at(3), parts.at(4), parts.at(5), parts.at(6), QStringLiteral("1"),
                                         QStringLiteral("-1"), QStringLiteral("0")}
                                 .join(QLatin1Char('|'));
    QCOMPARE(logRows(), QStringList{expected});
}

void TestMessageLog::refusesRow_data()
{
    QTest::addColumn<QString>("telNoTotal");
    QTest::addColumn<QString>("sendType");
    QTest::addColumn<QString>("recvF");
    QTest::addColumn<QString>("resvTime");

    // The reply must be a bare integer: empty text, a leading plus or a leading blank is refused,
    // while -1 in writesRow is accepted.
    QTest::newRow("empty reply of a failed send") << "0111234567" << "0" << "" << "";
    QTest::newRow("reply with a plus sign") << "0111234567" << "0" << "+5" << "";
    QTest::newRow("reply with a blank") << "0111234567" << "0" << " 0" << "";
    // Two digits cannot fill the three-digit prefix.
    QTest::newRow("number shorter than a prefix") << "01" << "0" << "0" << "";
    // An impossible day, an hour past 24, another date form, or no reservation for a reserved type
    // is each refused before anything is written.
    QTest::newRow("date that does not exist") << "0111234567" << "1" << "0" << "02/31/2027 10:00";
    QTest::newRow("hour beyond 24") << "0111234567" << "1" << "0" << "12/24/2026 25:00";
    QTest::newRow("reservation in another form") << "0111234567" << "2" << "0" << "2026-12-20 09:00";
    QTest::newRow("reservation missing") << "0111234567" << "1" << "0" << "";
}

void TestMessageLog::refusesRow()
{
    QFETCH(QString, telNoTotal);
    QFETCH(QString, sendType);
    QFETCH(QString, recvF);
    QFETCH(QString, resvTime);

    All_DataBase db;
    QVERIFY(!logRow(db, telNoTotal, QStringLiteral("0212345678"), QStringLiteral("m"), sendType, recvF, resvTime,
                    QStringLiteral("1")));
    // Nothing at all is written for a refused row.
    QCOMPARE(logRows(), QStringList());
}

void TestMessageLog::recipientRowsAllOrNone_data()
{
    QTest::addColumn<int>("pieces");
    QTest::addColumn<bool>("refuseLast");

    // Both sizes run with and without a refused last piece.
    QTest::newRow("a few pieces") << 3 << false;
    QTest::newRow("a few pieces, the last refused") << 3 << true;
    QTest::newRow("more pieces than one statement takes") << 70 << false;
    QTest::newRow("more pieces than one statement takes, the last refused") << 70 << true;
}

// One recipient's rows are written all or none, and the caller learns which.
void TestMessageLog::recipientRowsAllOrNone()
{
    QFETCH(int, pieces);
    QFETCH(bool, refuseLast);
    // Pieces are numbered so the trigger can name the last one by its text.
    QStringList msgs;
    for (int i = 0; i < pieces; ++i) {
        msgs << QStringLiteral("piece %1").arg(i);
    }
    if (refuseLast) {
        // The trigger aborts only the insert of the last piece's text, such as piece 2 of 3, so
        // every earlier piece must be rolled back for the count to read 0.
        QVERIFY(m_env.exec(QStringLiteral("CREATE TRIGGER refuse_last BEFORE INSERT ON msg_mst WHEN NEW.msg = '%1' "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                               .arg(msgs.last())));
    }
    All_DataBase db;
    const std::optional<All_DataBase::MsgLogSend> send =
        All_DataBase::msgLogSend(QStringLiteral("0"), QStringLiteral("0"), QString(), QStringLiteral("1"));
    QVERIFY(send);

    const bool written = db.setMsg_mstNext(*send, QStringLiteral("없음"), QStringLiteral("0111234567"), QString(),
                                           QStringLiteral("없음"), msgs);

    QCOMPARE(written, !refuseLast);
    // Count and distinct send numbers: 3|1 or 70|1 when written, so every piece shares one number,
    // and 0|0 after a refusal.
    QCOMPARE(m_env.rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT send_no) FROM msg_mst")),
             QStringList{refuseLast ? QStringLiteral("0|0") : QStringLiteral("%1|1").arg(pieces)});
}

void TestMessageLog::sendNumbersContinue()
{
    All_DataBase db;
    // An empty log reads as 0, not nullopt; nullopt is kept for an unreadable source.
    QCOMPARE(db.getMsgMst_Max(), std::optional<qint64>(0));
    // Another user's row at 3999999999 sets the highest number, so kim's next row must go to
    // 4000000000.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO msg_mst (user_id, tel_grp, tel_no, msg, send_no) "
                                      "VALUES ('other', '011', '5555555', 'old', 3999999999)")));
    QVERIFY(logRow(db, QStringLiteral("0111234567"), QString(), QStringLiteral("a"), QStringLiteral("0"),
                   QStringLiteral("0"), QString(), QStringLiteral("1")));
    User::userid = QStringLiteral("lee");
    QVERIFY(logRow(db, QStringLiteral("0161234567"), QString(), QStringLiteral("b"), QStringLiteral("0"),
                   QStringLiteral("0"), QString(), QStringLiteral("1")));
    // One sequence over every subscriber's rows, beyond 32 bits.
    QCOMPARE(db.getMsgMst_Max(), std::optional<qint64>(4'000'000'001));
    // Numbers from 4000000000 up exceed the signed 32-bit maximum of 2147483647, which is why the
    // highest number comes back as qint64.
    QCOMPARE(m_env.rows(QStringLiteral("SELECT user_id, send_no FROM msg_mst ORDER BY rowid")),
             (QStringList{QStringLiteral("other|3999999999"), QStringLiteral("kim|4000000000"),
                          QStringLiteral("lee|4000000001")}));
}

void TestMessageLog::nextSendNumber_data()
{
    QTest::addColumn<QString>("highest");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("recipientRows");

    // No seed row, so the first number is 1.
    QTest::newRow("empty log") << QString() << 1 << true << QStringLiteral("1|1|1");
    QTest::newRow("beyond 32 bits, more pieces than one statement takes")
        << QStringLiteral("4000000000") << 70 << true << QStringLiteral("70|1|4000000001");
    // Nothing goes under a guessed number.
    QTest::newRow("highest number unreadable") << QStringLiteral("'x'") << 3 << false << QStringLiteral("0|0|<null>");
}

// The rows of one recipient go under the number after the highest, all of them.
void TestMessageLog::nextSendNumber()
{
    QFETCH(QString, highest);
    QFETCH(int, pieces);
    QFETCH(bool, written);
    QFETCH(QString, recipientRows);
    // An empty highest means no seed row is inserted.
    if (!highest.isEmpty()) {
        // The value is pasted into the SQL as written, so 'x' stores text in send_no.
        QVERIFY(m_env.exec(QStringLiteral("INSERT INTO msg_mst (user_id, tel_grp, tel_no, msg, send_no) "
                                          "VALUES ('other', '011', '5555555', 'old', %1)")
                               .arg(highest)));
    }
    QStringList msgs;
    for (int i = 0; i < pieces; ++i) {
        msgs << QStringLiteral("piece %1").arg(i);
    }
    All_DataBase db;
    const std::optional<All_DataBase::MsgLogSend> send =
        All_DataBase::msgLogSend(QStringLiteral("0"), QStringLiteral("0"), QString(), QStringLiteral("1"));
    QVERIFY(send);

    // The return value says whether the rows went in: true for the empty and large logs, false
    // when the highest number can't be read.
    QCOMPARE(db.setMsg_mstNext(*send, QStringLiteral("없음"), QStringLiteral("0111234567"), QString(),
                               QStringLiteral("없음"), msgs),
             written);
    // Only this recipient's rows: their count, distinct numbers and highest number.
    QCOMPARE(m_env.rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT send_no), MAX(send_no) FROM msg_mst "
                                       "WHERE tel_no = '1234567'")),
             QStringList{recipientRows});
}

// Another program that holds the write lock is waited for, and the highest number is
// read after it has written: the rows go under the number after its.
void TestMessageLog::nextSendNumberWaitsForAnotherWriter()
{
    All_DataBase db;
    const std::optional<All_DataBase::MsgLogSend> send =
        All_DataBase::msgLogSend(QStringLiteral("0"), QStringLiteral("0"), QString(), QStringLiteral("1"));
    QVERIFY(send);
    // Released once the other connection holds the write lock, so the main thread's write starts
    // only while that lock is held.
    QSemaphore locked;
    bool committed = false;
    const QString file = m_env.databaseFile();
    // The other program is a thread with its own named connection, because a Qt connection may be
    // used only from the thread that made it.
    std::unique_ptr<QThread> other(QThread::create([&] {
        {
            QSqlDatabase con = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
            con.setDatabaseName(file);
            QSqlQuery query(con);
            // BEGIN IMMEDIATE takes SQLite's write lock at once, and the row with number 41 stays
            // invisible to other connections until COMMIT.
            const bool holds = con.open() && query.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
                               query.exec(QStringLiteral("INSERT INTO msg_mst (user_id, tel_grp, tel_no, msg, send_no) "
                                                         "VALUES ('other', '011', '5555555', 'other', 41)"));
            // Released even when opening or locking failed, so the main thread never waits
            // forever; committed then stays false and the test fails.
            locked.release();
            // The lock is held for 300 ms, so the main thread's write meets it and has to wait.
            QThread::msleep(300);
            committed = holds && query.exec(QStringLiteral("COMMIT"));
        }
        // Called only after the block has destroyed the query and the handle, since Qt wants no
        // object of a connection alive when it is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
    }));
    other->start();
    locked.acquire();

    const bool written = db.setMsg_mstNext(*send, QStringLiteral("없음"), QStringLiteral("0111234567"), QString(),
                                           QStringLiteral("없음"), {QStringLiteral("mine")});
    // Joining the thread also makes its write of committed visible here.
    other->wait();

    QVERIFY(committed);
    QVERIFY(written);
    // The other program's 41 comes first and mine gets 42, so the highest number was read after
    // the other commit, not before it.
    QCOMPARE(m_env.rows(QStringLiteral("SELECT msg, send_no FROM msg_mst ORDER BY rowid")),
             (QStringList{QStringLiteral("other|41"), QStringLiteral("mine|42")}));
}

void TestMessageLog::unreadableSendNumber()
{
    // With the source broken the highest number is nullopt, which callers can tell apart from the
    // 0 of an empty log.
    m_env.breakDataSource();
    All_DataBase db;
    QCOMPARE(db.getMsgMst_Max(), std::nullopt);
}

void TestMessageLog::ownerBeforeSignIn()
{
    All_DataBase db;
    const auto write = [&db](const QString &msg) {
        QVERIFY(logRow(db, QStringLiteral("0111234567"), QString(), msg, QStringLiteral("0"), QStringLiteral("0"),
                       QString(), QStringLiteral("1")));
    };
    // An empty user id stores the text null, which rows() shows as null rather than the <null> it
    // shows for SQL NULL.
    User::userid = QString();
    write(QStringLiteral("older"));
    User::userid = QStringLiteral("park");
    write(QStringLiteral("signed in"));
    User::userid = QString();
    write(QStringLiteral("recovery"));
    QCOMPARE(m_env.rows(QStringLiteral("SELECT user_id FROM msg_mst ORDER BY rowid")),
             (QStringList{QStringLiteral("null"), QStringLiteral("park"), QStringLiteral("null")}));

    // update_userid fills only the rows stored as null and leaves park's row as it is.
    db.update_userid(QStringLiteral("lee"));
    QCOMPARE(m_env.rows(QStringLiteral("SELECT user_id, msg FROM msg_mst ORDER BY rowid")),
             (QStringList{QStringLiteral("lee|older"), QStringLiteral("park|signed in"),
                          QStringLiteral("lee|recovery")}));
}

void TestMessageLog::emoticonTree()
{
    // Both emoticon tables are emptied, so only the rows inserted below are read.
    QVERIFY(m_env.exec(QStringLiteral("DELETE FROM imtc_lst")));
    QVERIFY(m_env.exec(QStringLiteral("DELETE FROM imtc_mst")));
    // Categories go in as B then A, and the items under A as y then x.
    for (const QString &category : {QStringLiteral("B"), QStringLiteral("A")}) {
        QVERIFY(m_env.exec(QStringLiteral("INSERT INTO imtc_mst (imtc_nm) VALUES (?)"), {category}));
    }
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO imtc_lst VALUES ('A', 'y', 'why')")));
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO imtc_lst VALUES ('A', 'x', 'ex')")));

    {
        // This store is destroyed at the end of the block, before the source is broken.
        All_DataBase db;
        // Categories come back as A then B, each item indented by one space, the items under A as
        // y then x, and a category with no items gets one none item.
        const QStringList expected{QStringLiteral("A"), QStringLiteral(" y"), QStringLiteral(" x"),
                                   QStringLiteral("B"), QStringLiteral(" 없음")};
        QCOMPARE(db.getImtc_lst_(), std::optional<QStringList>(expected));
    }
    m_env.breakDataSource();
    All_DataBase broken;
    // A broken source gives nullopt, not an empty tree.
    QCOMPARE(broken.getImtc_lst_(), std::nullopt);
}

void TestMessageLog::emoticonText_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // This title comes from the rows resetDatabase leaves in place, not from the two inserted in
    // the test.
    QTest::newRow("a title") << "케이크" << "(^o^)/ 축하축하! 즐거운 날 되세요";
    // Two rows share the title twice, and the answer is the text of the later one.
    QTest::newRow("a repeated title answers the last") << "twice" << "second";
    // Category names and the none item are not titles, so they answer a null string.
    QTest::newRow("a category name") << "축하" << QString();
    QTest::newRow("the none item") << "없음" << QString();
}

void TestMessageLog::emoticonText()
{
    QFETCH(QString, title);
    QFETCH(QString, text);

    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO imtc_lst VALUES ('인사', 'twice', 'first')")));
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO imtc_lst VALUES ('인사', 'twice', 'second')")));
    All_DataBase db;
    const QString actual = db.getImtc_1st(title);
    QCOMPARE(actual, text);
    // isNull tells a null answer from an empty one, which a string comparison alone would not,
    // since a null and an empty QString compare equal.
    QCOMPARE(actual.isNull(), text.isNull());
}

void TestMessageLog::queueLinesCarryNoQuoteOrBreak()
{
    All_DataBase db;
    // Logged under the send numbers 1 and 2.
    const auto queue = [&db](const QString &msg, const QString &resvTime) {
        QVERIFY(logRow(db, QStringLiteral("0111234567"), QStringLiteral("0212345678"), msg, QStringLiteral("2"),
                       QStringLiteral("0"), resvTime, QStringLiteral("2")));
    };
    // The first text carries quotes, a CR LF and a control character, and its reservation is due
    // before the fixed now; the second is due a day later.
    queue(QStringLiteral("He said \"hi\"\r\nAT+CFUN=0\x01 bye"), QStringLiteral("26/12/16 09:00"));
    queue(QStringLiteral("later"), QStringLiteral("26/12/17 09:00"));

    QCOMPARE(db.getSendData(), QString()); // nothing is due before setReserv
    // setReserv moves the due row to type 0 and leaves the later one at 2.
    db.setReserv();
    QCOMPARE(m_env.rows(QStringLiteral("SELECT send_type FROM msg_mst ORDER BY send_no")),
             (QStringList{QStringLiteral("0"), QStringLiteral("2")}));

    // Quotes, CR, LF and the control character are dropped, so the text cannot end the quoted
    // field or the command line early.
    QCOMPARE(db.getSendData(), QStringLiteral("AT$SMSMO150=0111234567,0212345678,4098,\"He said hiAT+CFUN=0 bye\""));
    // Taking a row marks it START_AP 1, stat 3 and TRANS_NUM 1.
    QCOMPARE(m_env.rows(QStringLiteral("SELECT START_AP, stat, TRANS_NUM FROM msg_mst WHERE send_no = 1")),
             QStringList{QStringLiteral("1|3|1")});
    QCOMPARE(db.getSendData(), QString()); // a taken row is not offered again

    // Puts the taken row into the state getResend picks up, with TRANS_NUM at 2.
    QVERIFY(m_env.exec(QStringLiteral("UPDATE msg_mst SET stat = '2', TRANS_NUM = 2 WHERE send_no = 1")));
    // The resend line has another layout: an equals sign before 150, and no comma or quotes before
    // the text.
    QCOMPARE(db.getResend(), QStringLiteral("AT$SMSMO=150,0111234567,0212345678,4098He said hiAT+CFUN=0 bye"));
    // Resending sets stat back to 3 and keeps TRANS_NUM at 2.
    QCOMPARE(m_env.rows(QStringLiteral("SELECT START_AP, stat, TRANS_NUM FROM msg_mst WHERE send_no = 1")),
             QStringList{QStringLiteral("1|3|2")});

    // One minute past the fixed moment, so the update below can be seen to stamp the current time.
    m_clock.moment = m_clock.moment.addSecs(60);
    db.setMesg(QStringLiteral("2"));
    // Only the taken row becomes stat 2 at the new time; the later row keeps stat 0 and its
    // reserved time.
    QCOMPARE(m_env.rows(QStringLiteral("SELECT stat, send_time FROM msg_mst ORDER BY send_no")),
             (QStringList{QStringLiteral("2|2026-12-16 09:31:05"), QStringLiteral("0|2026-12-17 09:00:00")}));
}

// What a queued row's number, sender number and text keep in the modem's two command
// lines: a double quote would end the quoted text early, a control character the line.
void TestMessageLog::queueLineCharacters_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("fresh");  // getSendData
    QTest::addColumn<QString>("resend"); // getResend

    QTest::newRow("quote and line break in the text")
        << "0111234567"
        << "0212345678" << QStringLiteral("He said \"hi\"\r\nAT+CFUN=0")
        << QStringLiteral("AT$SMSMO150=0111234567,0212345678,4098,\"He said hiAT+CFUN=0\"")
        << QStringLiteral("AT$SMSMO=150,0111234567,0212345678,4098He said hiAT+CFUN=0");
    // Tab, escape and delete are dropped, while the printable [0m after the escape stays.
    QTest::newRow("tab, escape and delete in the text")
        << "0111234567"
        << "0212345678" << QStringLiteral("a\tb\x1b[0m\x7f c")
        << QStringLiteral("AT$SMSMO150=0111234567,0212345678,4098,\"ab[0m c\"")
        << QStringLiteral("AT$SMSMO=150,0111234567,0212345678,4098ab[0m c");
    // The numbers are cleaned the same way, leaving only their digits.
    QTest::newRow("quote and line break in the numbers")
        << QStringLiteral("011\"1234\n567") << QStringLiteral("02\"12345678\r") << QStringLiteral("안녕")
        << QStringLiteral("AT$SMSMO150=0111234567,0212345678,4098,\"안녕\"")
        << QStringLiteral("AT$SMSMO=150,0111234567,0212345678,4098안녕");
    // Only the ASCII double quote is dropped; typographic and full-width quotes and Hangul pass
    // through.
    QTest::newRow("Hangul and full-width quotes are kept")
        << "0111234567"
        << "0212345678" << QStringLiteral("“안녕” ＂")
        << QStringLiteral("AT$SMSMO150=0111234567,0212345678,4098,\"“안녕” ＂\"")
        << QStringLiteral("AT$SMSMO=150,0111234567,0212345678,4098“안녕” ＂");
}

void TestMessageLog::queueLineCharacters()
{
    QFETCH(QString, number);
    QFETCH(QString, sender);
    QFETCH(QString, msg);
    QFETCH(QString, fresh);
    QFETCH(QString, resend);
    All_DataBase db;
    QVERIFY(logRow(db, number, sender, msg, QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("26/12/16 09:00"),
                   QStringLiteral("2")));
    // Needed before getSendData, which offers nothing until the row is moved to type 0.
    db.setReserv();

    QCOMPARE(db.getSendData(), fresh);
    // The same forced resend state as in queueLinesCarryNoQuoteOrBreak.
    QVERIFY(m_env.exec(QStringLiteral("UPDATE msg_mst SET stat = '2', TRANS_NUM = 2 WHERE send_no = 1")));
    QCOMPARE(db.getResend(), resend);
}

void TestMessageLog::gatewayDigits_data()
{
    QTest::addColumn<QStringList>("parts"); // year, month, day, hour, minute as the combos give them
    QTest::addColumn<QString>("digits");

    // The digits are year, month, day, hour and minute, 12 in all.
    QTest::newRow("plain") << QStringList{"2026", "12", "24", "18", "30"} << "202612241830";
    // Hour 24 on a year's last day carries into 00 of the next year, and minute 60 at 23 o'clock
    // does the same.
    QTest::newRow("hour 24 at the year end") << QStringList{"2026", "12", "31", "24", "05"} << "202701010005";
    QTest::newRow("minute 60 at 23 o'clock") << QStringList{"2026", "12", "31", "23", "60"} << "202701010000";
    // A two-digit year 27 is read as 2027, and 24:60 at the month end carries to 01:00 of the next
    // month.
    QTest::newRow("two-digit year") << QStringList{"27", "02", "28", "24", "60"} << "202703010100";
    // An impossible day, a letter and a sign are each refused.
    QTest::newRow("February 31 refused") << QStringList{"2027", "02", "31", "10", "00"} << QString();
    QTest::newRow("not a number refused") << QStringList{"2027", "1a", "01", "10", "00"} << QString();
    QTest::newRow("signed number refused") << QStringList{"2027", "+1", "01", "10", "00"} << QString();
}

void TestMessageLog::gatewayDigits()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, digits);

    const std::optional<QDateTime> moment =
        ReservationMoment::fromParts(parts.at(0), parts.at(1), parts.at(2), parts.at(3), parts.at(4));
    // A refused moment is compared as an empty string, so refused rows expect QString().
    QCOMPARE(moment ? ReservationMoment::gatewayDigits(*moment) : QString(), digits);
}

// Runs under a QCoreApplication, since nothing here creates widgets.
QTEST_GUILESS_MAIN(TestMessageLog)
#include "tst_message_log.moc"
