#include "accountbook.h"
#include "all_database.h"
#include "gatewaydesk.h"
#include "logindownload.h"
#include "newsmodel.h"
#include "recorders.h"
#include "settings.h"
#include "socket_client.h"
#include "socket_client_log.h"
#include "standinservice.h"
#include "testenvironment.h"
#include "user.h"

#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

// The demo account's number; tests split it as tel_grp "011" and tel_no "1234567", and registering
// another member with it is refused.
const QString kDemoPhone = QStringLiteral("0111234567");

// A member as the registration dialog sends one.
struct NewMember
{
    QString name = QStringLiteral("김철수");
    QString id = QStringLiteral("newbie");
    QString passwd = QStringLiteral("secret99");
    QString email = QStringLiteral("kim@example.com");
    // The identifier that the recovery calls match on together with id and name; changing its last
    // digit is enough for getPhoneNum to refuse.
    QString resident = QStringLiteral("9001011234568");
    // Must differ from kDemoPhone, or registration is refused; getPhoneNum returns it split after
    // its first three digits.
    QString phone = QStringLiteral("0162223333");
    QString sex = QStringLiteral("남");
    // getAnswer matches this exact text together with the resident number.
    QString hint = QStringLiteral("첫 학교는?");
    QString answer = QStringLiteral("한빛");
};

// Passes the fields in the order setMember_reg takes them; the tests expect "y" for a stored
// member and "n" for a refused one.
QString registerMember(const NewMember &m)
{
    return Socket_Client_log().setMember_reg(m.name, m.id, m.passwd, m.email, m.resident, m.phone, m.sex, m.hint,
                                             m.answer);
}

} // namespace

// The stand-in service, driven through the client's own wire clients on one port.
class TestStandin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void onePortServesBothServers();
    void registeredMemberSignsIn();
    void registrationRefusesTakenNumber();
    void passwordRecoveryBothWays();
    void personalDataChange();
    void balanceChargeAndNotices();
    void writesComeBackAtNextSignIn();
    void booksAReminderOnce();
    void bookedReminderIsNotDueAgain();
    void keptAcrossRuns();
    void topUpPageAddsToBalance();
    void tooLongReplyIsRefused();
    void silentConnectionIsClosed_data();
    void silentConnectionIsClosed();
    void talkingConnectionStaysOpen();
    void gatewayDesk_data();
    void gatewayDesk();

private:
    // Replaces any running service with a new one, so the ports change at every call and the
    // settings are rewritten to match.
    void startService();
    // Restarts the service with the client's reply time-out set to ms until the guard ends.
    [[nodiscard]] auto withReplyTimeout(int ms);
    // Lies under the test environment's folder; init deletes it, so a service loads what an
    // earlier run in the same test saved and nothing from earlier tests.
    QString dataFile() const { return m_env.path() + QStringLiteral("/standin/book.json"); }
    // Returns a copy taken under the mutex that the service's log callback locks, so reading never
    // overlaps an append.
    QStringList log() const
    {
        QMutexLocker lock(&m_logMutex);
        return m_log;
    }

    TestEnvironment m_env;
    // Reset in cleanup and at the start of every startService, so at most one service listens at a
    // time.
    std::unique_ptr<StandinService> m_service;
    mutable QMutex m_logMutex;
    // Cleared in init, so counts of log lines are per test.
    QStringList m_log;
};

void TestStandin::startService()
{
    // The old instance goes before the new one is built, so the new service loads the data file
    // only after the old one is destroyed.
    m_service.reset();
    StandinService::Options options;
    // Port 0 lets the system choose one free port; servicePorts() reports the port actually bound.
    options.servicePorts = {0};
    options.webPort = 0;
    options.dataFile = dataFile();
    options.log = [this](const QString &line) {
        QMutexLocker lock(&m_logMutex);
        m_log << line;
    };
    m_service = std::make_unique<StandinService>(options);
    // A failing QVERIFY returns from this helper only and marks the test failed; the caller goes
    // on running.
    QVERIFY(m_service->startListening());
    // The same port serves as both account and gateway port, which onePortServesBothServers relies
    // on.
    const quint16 port = m_service->servicePorts().constFirst();
    m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("127.0.0.1"));
    m_env.setSetting(QStringLiteral("account/port"), port);
    m_env.setSetting(QStringLiteral("gateway/host"), QStringLiteral("127.0.0.1"));
    m_env.setSetting(QStringLiteral("gateway/port"), port);
}

void TestStandin::init()
{
    // Without the data file the service starts from its initial book, which holds the demo account
    // with a balance of 10000.
    QFile::remove(dataFile());
    // Clears the client's local tables, which the sign-in download and reminder tests fill and
    // then inspect.
    QVERIFY(m_env.resetDatabase());
    {
        QMutexLocker lock(&m_logMutex);
        m_log.clear();
    }
    startService();
}

void TestStandin::cleanup()
{
    m_service.reset();
}

void TestStandin::onePortServesBothServers()
{
    // The account side answers the version request on the shared port.
    QCOMPARE(Socket_Client_log().setReceive_version(), QStringLiteral("261201"));
    Socket_Client gateway;
    gateway.setIs_Reserve(true);
    gateway.setSender(QStringLiteral("corvella"));
    gateway.setSender_num(kDemoPhone);
    gateway.setMessage({QStringLiteral("안녕하세요")});
    gateway.new_start();
    // A gateway reply of "0" means the message was accepted; for receiver 0179998888 the logged
    // line carries code=17 and rnumb=9998888, as the next checks require.
    QCOMPARE(gateway.setReceiver_Data({QStringLiteral("0179998888")}), QStringLiteral("0"));
    QCOMPARE(Socket_Client_log().getPrice(QStringLiteral("demo")), QStringLiteral("20"));
    // Exactly one gateway line proves the gateway request reached this same service.
    const QStringList lines = log().filter(QStringLiteral("gateway: "));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QStringLiteral("code=17&rnumb=9998888")), qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(QStringLiteral("msg=안녕하세요")), qPrintable(lines[0]));
}

void TestStandin::registeredMemberSignsIn()
{
    const NewMember m;
    // getId answers "n" for a free id and "y" for one that is taken, as the demo id is.
    QCOMPARE(Socket_Client_log().getId(m.id), QStringLiteral("n"));
    QCOMPARE(Socket_Client_log().getId(QStringLiteral("demo")), QStringLiteral("y"));
    QCOMPARE(registerMember(m), QStringLiteral("y"));
    QCOMPARE(Socket_Client_log().getId(m.id), QStringLiteral("y"));

    // Signs in with a leading space before the id, which the reply shows still succeeds.
    const QStringList reply = Socket_Client_log()
                                  .setReceiver_Data(QLatin1Char(' ') + m.id, m.passwd)
                                  .split(QLatin1Char('&'), Qt::SkipEmptyParts);
    // SkipEmptyParts drops empty fields, leaving nine; field 6 is not checked.
    QCOMPARE(reply.size(), 9);
    // "yes", phone, "-", name, email and a balance of "0" for a member just registered.
    QCOMPARE(reply.mid(0, 6),
             (QStringList{QStringLiteral("yes"), m.phone, QStringLiteral("-"), m.name, m.email, QStringLiteral("0")}));
    QVERIFY(QDateTime::fromString(reply[7], QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    QCOMPARE(reply[8], QStringLiteral("20"));
    // A wrong password and an unknown id both get the same "no".
    QCOMPARE(Socket_Client_log().setReceiver_Data(m.id, QStringLiteral("wrong1")), QStringLiteral("no"));
    QCOMPARE(Socket_Client_log().setReceiver_Data(QStringLiteral("nobody"), m.passwd), QStringLiteral("no"));
}

void TestStandin::registrationRefusesTakenNumber()
{
    NewMember m;
    m.phone = kDemoPhone;
    QCOMPARE(registerMember(m), QStringLiteral("n"));
    // The refused registration left nothing behind: the id is still free.
    QCOMPARE(Socket_Client_log().getId(m.id), QStringLiteral("n"));
}

void TestStandin::passwordRecoveryBothWays()
{
    const NewMember m;
    QCOMPARE(registerMember(m), QStringLiteral("y"));
    QCOMPARE(Socket_Client_log().getPasswdHint(m.id, m.name, m.resident), m.hint);
    // A wrong name gives an empty hint rather than an error.
    QCOMPARE(Socket_Client_log().getPasswdHint(m.id, QStringLiteral("남"), m.resident), QString());
    QCOMPARE(Socket_Client_log().getAnswer(m.resident, m.hint), (std::array<QString, 2>{m.answer, m.passwd}));
    QCOMPARE(Socket_Client_log().getAnswer(m.resident, QStringLiteral("다른 질문")),
             (std::array<QString, 2>{QString(), QString()}));
    // Phone prefix, rest of the number, balance and password; for the new member the balance is
    // "0".
    QCOMPARE(Socket_Client_log().getPhoneNum(m.id, m.name, m.resident),
             (std::array<QString, 4>{m.phone.left(3), m.phone.mid(3), QStringLiteral("0"), m.passwd}));
    QCOMPARE(Socket_Client_log().getPhoneNum(m.id, m.name, QStringLiteral("9001011234560"))[0], QStringLiteral("n"));
    const Account demo = AccountBook::demoAccount();
    // The demo account shows its starting balance of 10000.
    QCOMPARE(Socket_Client_log().getPhoneNum(demo.id, demo.name, demo.resident),
             (std::array<QString, 4>{QStringLiteral("011"), QStringLiteral("1234567"), QStringLiteral("10000"),
                                     demo.passwd}));
}

void TestStandin::personalDataChange()
{
    const NewMember m;
    QCOMPARE(registerMember(m), QStringLiteral("y"));
    QCOMPARE(Socket_Client_log().getName_jumin(m.id), (std::array<QString, 2>{m.name, m.resident}));
    // With name, id and resident number matching, every other field is replaced.
    QCOMPARE(Socket_Client_log().setMember_modify(m.name, m.id, QStringLiteral("newpass1"), QStringLiteral("n@x.kr"),
                                                  m.resident, QStringLiteral("0173334444"), QStringLiteral("여"),
                                                  QStringLiteral("새 질문"), QStringLiteral("새 답")),
             QStringLiteral("y"));
    // The old password no longer signs in.
    QCOMPARE(Socket_Client_log().setReceiver_Data(m.id, m.passwd), QStringLiteral("no"));
    QVERIFY(Socket_Client_log()
                .setReceiver_Data(m.id, QStringLiteral("newpass1"))
                .startsWith(QStringLiteral("yes&0173334444&-&김철수&n@x.kr&")));
    QCOMPARE(Socket_Client_log().getPasswdHint(m.id, m.name, m.resident), QStringLiteral("새 질문"));
    // Data that do not match the member's, or another member's number, change nothing.
    QCOMPARE(Socket_Client_log().setMember_modify(QStringLiteral("남"), m.id, QStringLiteral("other12"), m.email,
                                                  m.resident, m.phone, m.sex, m.hint, m.answer),
             QStringLiteral("n"));
    QCOMPARE(Socket_Client_log().setMember_modify(m.name, m.id, QStringLiteral("other12"), m.email, m.resident,
                                                  kDemoPhone, m.sex, m.hint, m.answer),
             QStringLiteral("n"));
    // An unknown id gives two empty strings.
    QCOMPARE(Socket_Client_log().getName_jumin(QStringLiteral("nobody")), (std::array<QString, 2>{}));
}

void TestStandin::balanceChargeAndNotices()
{
    QCOMPARE(Socket_Client_log().getCharge(QStringLiteral("011"), QStringLiteral("1234567")), QStringLiteral("10000"));
    // Sets the balance rather than adding to it: 10000 becomes 9960.
    Socket_Client_log().setUpdateCharge(QStringLiteral("9960"), QStringLiteral("011"), QStringLiteral("1234567"));
    QCOMPARE(Socket_Client_log().getCharge(QStringLiteral("011"), QStringLiteral("1234567")), QStringLiteral("9960"));
    // A negative value is ignored and the balance stays at 9960.
    Socket_Client_log().setUpdateCharge(QStringLiteral("-5"), QStringLiteral("011"), QStringLiteral("1234567"));
    QCOMPARE(Socket_Client_log().getCharge(QStringLiteral("011"), QStringLiteral("1234567")), QStringLiteral("9960"));
    QVERIFY(Socket_Client_log()
                .setReceiver_Data(QStringLiteral("demo"), QStringLiteral("demo1234"))
                .startsWith(QStringLiteral("yes&0111234567&-&홍길동&demo@example.com&9960&")));
    // The notice reply has exactly two '&'-separated parts.
    QCOMPARE(Socket_Client_log().getNotice().split(QLatin1Char('&')).size(), 2);
    Socket_Client_log exit;
    exit.setExit();
    // failed() stays false when the exit request got its reply.
    QVERIFY(!exit.failed());
}

void TestStandin::writesComeBackAtNextSignIn()
{
    // The write calls here and LoginDownload read the signed-in member from this global.
    User::userid = QStringLiteral("demo");
    const QString t = QStringLiteral("2026-12-16 10:00:00");
    QCOMPARE(Socket_Client_log().setGrp_mst(QStringLiteral("친구"), User::userid, QStringLiteral("친한 친구"), t),
             QStringLiteral("y"));
    QCOMPARE(Socket_Client_log().setGrp_mst(QStringLiteral("가족"), User::userid, QStringLiteral("우리"), t),
             QStringLiteral("y"));
    // A group name the member already has is refused with "n".
    QCOMPARE(Socket_Client_log().setGrp_mst(QStringLiteral("친구"), User::userid, QStringLiteral("다시"), t),
             QStringLiteral("n"));
    Socket_Client_log().setCust_mst(User::userid, QStringLiteral("016"), QStringLiteral("2223333"),
                                    QStringLiteral("이영희"), t);
    Socket_Client_log().setCust_mst2(User::userid, QStringLiteral("017"), QStringLiteral("3334444"),
                                     QStringLiteral("박"), QStringLiteral("p@x.kr"), t);
    // Renames the customer, so the download below shows "박민수" and not "박".
    Socket_Client_log().uptCust_mst2(User::userid, QStringLiteral("017"), QStringLiteral("3334444"),
                                     QStringLiteral("박민수"), QStringLiteral("p@x.kr"), t);
    Socket_Client_log().setCust_grp_lst(User::userid, QStringLiteral("016"), QStringLiteral("2223333"),
                                        QStringLiteral("친구"), QStringLiteral("이영희"), t);
    Socket_Client_log().setCust_grp_lst(User::userid, QStringLiteral("017"), QStringLiteral("3334444"),
                                        QStringLiteral("가족"), QStringLiteral("박민수"), t);
    Socket_Client_log().setMemo_mst(User::userid, QStringLiteral("016"), QStringLiteral("2223333"),
                                    QStringLiteral("1990-05-05"), QStringLiteral("100"), QStringLiteral("5"), t);
    Socket_Client_log().setCode_mst(QStringLiteral("100"), QStringLiteral("5"), User::userid,
                                    QStringLiteral("입사기념일"), t);
    // A deleted group takes its memberships with it; a deleted customer its anniversaries.
    Socket_Client_log().setGrp_mst(QStringLiteral("임시"), User::userid, QStringLiteral("임시"), t);
    Socket_Client_log().setCust_grp_lst(User::userid, QStringLiteral("016"), QStringLiteral("2223333"),
                                        QStringLiteral("임시"), QStringLiteral("이영희"), t);
    // Deleting the group "임시" returns "y" and also drops the membership added just before it, so
    // cust_grp_lst keeps only two rows.
    QCOMPARE(Socket_Client_log().delGrp_mst(QStringLiteral("임시"), User::userid), QStringLiteral("y"));
    Socket_Client_log().setCust_mst(User::userid, QStringLiteral("018"), QStringLiteral("5556666"),
                                    QStringLiteral("최"), t);
    Socket_Client_log().setMemo_mst(User::userid, QStringLiteral("018"), QStringLiteral("5556666"),
                                    QStringLiteral("1991-01-01"), QStringLiteral("100"), QStringLiteral("5"), t);
    // Deleting customer 018 also removes its anniversary, so memo_mst keeps only the 016 row.
    QCOMPARE(Socket_Client_log().del_cust_mst(User::userid, QStringLiteral("018"), QStringLiteral("5556666")),
             QStringLiteral("y"));
    // Another member's rows never reach this one.
    Socket_Client_log().setGrp_mst(QStringLiteral("남의"), QStringLiteral("lee"), QStringLiteral("남"), t);

    // A new installation: everything comes down at sign-in.
    All_DataBase db;
    // A freshly reset local database, so the download has to fetch every table from the service.
    QVERIFY(LoginDownload(db).run(QStringLiteral("011"), QStringLiteral("1234567"), User::userid));
    // Rows come back with '|' between columns; the group of member "lee" is absent.
    QCOMPARE(m_env.rows(QStringLiteral("SELECT grp_name, grp_desc, regi_date FROM grp_mst ORDER BY grp_name")),
             (QStringList{QStringLiteral("가족|우리|") + t, QStringLiteral("친구|친한 친구|") + t}));
    QCOMPARE(m_env.rows(QStringLiteral("SELECT tel_grp, tel_no, cust_name FROM cust_mst ORDER BY tel_no")),
             (QStringList{QStringLiteral("016|2223333|이영희"), QStringLiteral("017|3334444|박민수")}));
    QCOMPARE(m_env.rows(QStringLiteral("SELECT grp_name, tel_no, cust_name FROM cust_grp_lst ORDER BY tel_no")),
             (QStringList{QStringLiteral("친구|2223333|이영희"), QStringLiteral("가족|3334444|박민수")}));
    QCOMPARE(m_env.rows(QStringLiteral("SELECT tel_no, memo_date, code_grp, code_valu FROM memo_mst")),
             QStringList{QStringLiteral("2223333|1990-05-05|100|5")});
    QCOMPARE(m_env.rows(QStringLiteral("SELECT code_valu, name FROM code_mst WHERE code_grp = '100' "
                                       "AND user_id = 'demo'")),
             QStringList{QStringLiteral("5|입사기념일")});

    // The next sign-in finds the local copy current: nothing is downloaded again.
    QCOMPARE(Socket_Client_log().checkRegi_date(
                 db.checkRegi_date(QStringLiteral("011"), QStringLiteral("1234567"), User::userid)),
             QStringLiteral("nnnnn"));
    // checkRegi_date above answers "nnnnn", meaning none of its five tables is newer on the
    // service; this second run therefore downloads nothing, and one g_regi_date line is logged
    // across both runs.
    QVERIFY(LoginDownload(db).run(QStringLiteral("011"), QStringLiteral("1234567"), User::userid));
    QCOMPARE(log().filter(QStringLiteral("account: g_regi_date")).size(), 1);
}

void TestStandin::booksAReminderOnce()
{
    User::userid = QStringLiteral("demo");
    const QString t = QStringLiteral("2026-12-16 10:00:00");
    Socket_Client_log().setMemo_mst(User::userid, QStringLiteral("016"), QStringLiteral("2223333"),
                                    QStringLiteral("1990-05-05"), QStringLiteral("100"), QStringLiteral("5"), t);
    const QString booked = QStringLiteral("2026-12-17 09:00:00");
    // Books the anniversary by its date; the booking time is what the download then reports,
    // followed by the flag "t".
    QCOMPARE(Socket_Client_log().upt_memo_mst(User::userid, QStringLiteral("016"), QStringLiteral("2223333"),
                                              QStringLiteral("1990-05-05"), booked),
             QStringLiteral("y"));
    // No anniversary on that date, so "n" and nothing changes.
    QCOMPARE(Socket_Client_log().upt_memo_mst(User::userid, QStringLiteral("016"), QStringLiteral("2223333"),
                                              QStringLiteral("1990-06-06"), booked),
             QStringLiteral("n"));
    // Booked, with the time the booking sent, as the client's copy holds it.
    QCOMPARE(Socket_Client_log().getMemo_mst_down(QStringLiteral("all")),
             QStringLiteral("demo=016=2223333=1990-05-05=100=5=") + booked + QStringLiteral("=t"));
    // Deleting by group and value removes the only row, so the download comes back empty.
    QCOMPARE(Socket_Client_log().del_Memo_mst(User::userid, QStringLiteral("016"), QStringLiteral("2223333"),
                                              QStringLiteral("100"), QStringLiteral("5")),
             QStringLiteral("y"));
    QCOMPARE(Socket_Client_log().getMemo_mst_down(QStringLiteral("all")), QString());
}

// The demo's road: an anniversary comes down at sign-in, its reminder is booked and
// charged, and at the next sign-in it is not due again, also when another
// installation's change brings the anniversaries down once more.
void TestStandin::bookedReminderIsNotDueAgain()
{
    // Pins the client's clock, so which anniversaries are due does not depend on the day the test
    // runs.
    FixedClock clock(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
    User::userid = QStringLiteral("demo");
    // The price per message; confirming one reminder takes the balance from 10000 to 9980.
    User::user_price = QStringLiteral("20");
    User::login_time = QStringLiteral("2026-03-20 09:55:00");
    const QString earlier = QStringLiteral("2026-03-01 12:00:00");
    QVERIFY(m_env.exec("INSERT INTO user_mst (tel_grp, tel_no, user_id, user_name) "
                       "VALUES ('011', '1234567', 'demo', '홍길동')"));
    QVERIFY(m_env.exec("INSERT INTO code_mst VALUES ('300', '1', 'demo', '30930', '2026-03-01 12:00:00')"));
    Socket_Client_log().setCode_mst(QStringLiteral("100"), QStringLiteral("1"), User::userid, QStringLiteral("생일"),
                                    earlier);
    Socket_Client_log().setCust_mst(User::userid, QStringLiteral("016"), QStringLiteral("2223333"),
                                    QStringLiteral("이영희"), earlier);
    Socket_Client_log().setMemo_mst(User::userid, QStringLiteral("016"), QStringLiteral("2223333"),
                                    QStringLiteral("1990-04-02"), QStringLiteral("100"), QStringLiteral("1"), earlier);
    // Sets the login time, then runs a sign-in download against a fresh All_DataBase handle.
    const auto signIn = [](const QString &loginTime) {
        User::login_time = loginTime;
        All_DataBase db;
        return LoginDownload(db).run(QStringLiteral("011"), QStringLiteral("1234567"), User::userid);
    };
    const auto memoDownloads = [this] { return log().filter(QStringLiteral("account: memo_mst_down")).size(); };
    QVERIFY(signIn(QStringLiteral("2026-03-20 09:55:00")));
    // The first sign-in fetches the anniversaries once.
    QCOMPARE(memoDownloads(), 1);

    {
        All_DataBase db;
        NewsModel reminders(db);
        QCOMPARE(reminders.rowCount(), 1);
        QVERIFY(reminders.setData(reminders.index(0, 0), Qt::Checked, Qt::CheckStateRole));
        // Confirming the checked row books it, sends one gateway message and charges the price.
        QCOMPARE(reminders.confirm_Resv().result, NewsModel::Result::Confirmed);
    }
    QCOMPARE(log().filter(QStringLiteral("gateway: ")).size(), 1);
    QCOMPARE(Socket_Client_log().getCharge(QStringLiteral("011"), QStringLiteral("1234567")), QStringLiteral("9980"));

    QVERIFY(signIn(QStringLiteral("2026-03-21 08:00:00")));
    // The second sign-in finds memo_mst current and fetches nothing, and the booked reminder is
    // not due again.
    QCOMPARE(memoDownloads(), 1);
    QCOMPARE(All_DataBase().select_MemoResv(), QStringList());

    // Another installation adds an anniversary: the table comes down again, the booked
    // one stays booked and only the new one is due.
    Socket_Client_log().setMemo_mst(User::userid, QStringLiteral("016"), QStringLiteral("2223333"),
                                    QStringLiteral("1990-04-10"), QStringLiteral("100"), QStringLiteral("1"),
                                    QStringLiteral("2026-03-21 09:00:00"));
    // The anniversary just added carries a later time than the local copy, so this sign-in
    // downloads memo_mst again.
    QVERIFY(signIn(QStringLiteral("2026-03-22 08:00:00")));
    QCOMPARE(memoDownloads(), 2);
    // Only the new anniversary is due, as date, code name, customer name and full phone joined by
    // commas.
    QCOMPARE(All_DataBase().select_MemoResv(), QStringList{QStringLiteral("1990-04-10,생일,이영희,0162223333")});
    // No further gateway message was sent.
    QCOMPARE(log().filter(QStringLiteral("gateway: ")).size(), 1);
}

void TestStandin::keptAcrossRuns()
{
    const NewMember m;
    QCOMPARE(registerMember(m), QStringLiteral("y"));
    // Sets the demo balance to 777, so the restarted service shows whether it kept the value.
    Socket_Client_log().setUpdateCharge(QStringLiteral("777"), QStringLiteral("011"), QStringLiteral("1234567"));
    Socket_Client_log().setGrp_mst(QStringLiteral("친구"), m.id, QStringLiteral("d"),
                                   QStringLiteral("2026-12-16 10:00:00"));
    // The restarted service loads the data file that the first one wrote.
    startService();
    QVERIFY(Socket_Client_log().setReceiver_Data(m.id, m.passwd).startsWith(QStringLiteral("yes&")));
    QCOMPARE(Socket_Client_log().getCharge(QStringLiteral("011"), QStringLiteral("1234567")), QStringLiteral("777"));
    User::userid = m.id;
    // Group, member id, description and time, joined by '='.
    QCOMPARE(Socket_Client_log().getGrp_mst_down(QStringLiteral("all")),
             QStringLiteral("친구=newbie=d=2026-12-16 10:00:00"));
}

void TestStandin::topUpPageAddsToBalance()
{
    // Port 0 was asked for, so a non-zero port shows the page server is listening.
    QVERIFY(m_service->webPort() != 0);
    QNetworkAccessManager web;
    QUrl page(QStringLiteral("http://127.0.0.1:%1/corvella_teledit/cashframe.asp").arg(m_service->webPort()));
    page.setQuery(QStringLiteral("userid=demo"));
    // Waits up to ten seconds for the reply, then reads status and body; deleteLater defers
    // deletion, so the reply is still readable here.
    const auto fetch = [](QNetworkReply *reply) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished()) {
            finished.wait(10000);
        }
        reply->deleteLater();
        return std::pair{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                         QString::fromUtf8(reply->readAll())};
    };
    const auto [status, body] = fetch(web.get(QNetworkRequest(page)));
    QCOMPARE(status, 200);
    QVERIFY2(body.contains(QStringLiteral("<b id=\"balance\">10000</b>")), qPrintable(body));

    QNetworkRequest post(page);
    post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // The form adds the amount: 10000 plus 5000 shows 15000.
    const auto [afterStatus, after] = fetch(web.post(post, QByteArrayLiteral("userid=demo&amount=5000")));
    QCOMPARE(afterStatus, 200); // the redirect back to the page was followed
    QVERIFY2(after.contains(QStringLiteral("<b id=\"balance\">15000</b>")), qPrintable(after));
    QCOMPARE(Socket_Client_log().getCharge(QStringLiteral("011"), QStringLiteral("1234567")), QStringLiteral("15000"));

    // A negative amount gets 400 and leaves the balance as it was.
    const auto [badStatus, bad] = fetch(web.post(post, QByteArrayLiteral("userid=demo&amount=-100")));
    QCOMPARE(badStatus, 400);
    QCOMPARE(Socket_Client_log().getCharge(QStringLiteral("011"), QStringLiteral("1234567")), QStringLiteral("15000"));
    // The percent-encoded id "<b>" belongs to no member: 404, and the body does not echo the
    // markup.
    page.setQuery(QStringLiteral("userid=%3Cb%3E"));
    const auto [unknownStatus, unknown] = fetch(web.get(QNetworkRequest(page)));
    QCOMPARE(unknownStatus, 404);
    QVERIFY(!unknown.contains(QStringLiteral("<b>")));
}

void TestStandin::tooLongReplyIsRefused()
{
    // The service is stopped before the book is written to the same file, then started again to
    // load it.
    m_service.reset();
    {
        AccountBook book(dataFile());
        // 1500 customers make the reply to a customer download too long for one frame.
        for (int i = 0; i < 1500; ++i) {
            book.addRow(AccountBook::Customers,
                        {QStringLiteral("demo"), QStringLiteral("011"), QString::number(2000000 + i),
                         QStringLiteral("김영희"), QStringLiteral("2026-12-16 10:00:00")});
        }
        QVERIFY(book.save());
    }
    startService();
    User::userid = QStringLiteral("demo");
    Socket_Client_log client;
    // The client gets an empty string and reports failure, and the service logs the refusal once.
    QCOMPARE(client.getCust_mst_down(QStringLiteral("all")), QString());
    QVERIFY(client.failed());
    QCOMPARE(log().filter(QStringLiteral("does not fit in one frame")).size(), 1);
}

auto TestStandin::withReplyTimeout(int ms)
{
    // Keeps the current value so that the guard can put it back.
    const int saved = Settings::replyTimeoutMs();
    m_env.setSetting(QStringLiteral("net/reply_timeout_ms"), ms);
    // Restarts so that the new service reads the changed time-out.
    startService();
    // The guard restores only the setting; the service keeps the short time-out until init starts
    // a new one.
    return qScopeGuard([this, saved] { m_env.setSetting(QStringLiteral("net/reply_timeout_ms"), saved); });
}

void TestStandin::silentConnectionIsClosed_data()
{
    QTest::addColumn<bool>("web");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("nothing sent") << false << QByteArray();
    // The explicit length 11 keeps the leading NUL byte: two header bytes and "cmd=getId", less
    // than a whole request.
    QTest::newRow("half an account request") << false << QByteArray("\x00\x30" "cmd=getId", 11);
    // No line ending, so the line is never complete.
    QTest::newRow("gateway line without its end") << false << QByteArray("cmd=SMS_SINGLE&code=11");
    QTest::newRow("nothing sent to the top-up page") << true << QByteArray();
    // Headers without the blank line that ends them.
    QTest::newRow("top-up request without its end")
        << true << QByteArray("GET /corvella_teledit/cashframe.asp HTTP/1.1\r\n");
}

void TestStandin::silentConnectionIsClosed()
{
    QFETCH(bool, web);
    QFETCH(QByteArray, sent);
    // The guard lives to the end of the test row.
    const auto restore = withReplyTimeout(300);

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, web ? m_service->webPort() : m_service->servicePorts().constFirst());
    QVERIFY(socket.waitForConnected(10000));
    if (!sent.isEmpty()) {
        socket.write(sent);
        QVERIFY(socket.waitForBytesWritten(10000));
    }
    // The service closes the connection after 300 ms of silence, and logs it once.
    QVERIFY(socket.waitForDisconnected(10000));
    QCOMPARE(log().filter(QStringLiteral("sent nothing for 300 ms")).size(), 1);
}

// The time-out counts from the last bytes received, not from the connection's start.
void TestStandin::talkingConnectionStaysOpen()
{
    // Four lines half a second apart last longer than the 1500 ms time-out altogether, but no gap
    // between them comes close to it.
    const auto restore = withReplyTimeout(1500);

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_service->servicePorts().constFirst());
    QVERIFY(socket.waitForConnected(10000));
    const QByteArray line("cmd=SMS_SINGLE&code=11&rnumb=1234567&cbnumb=&sender=corvella&msg=hi&sndtype=D&issoon=A\r\n");
    for (int i = 0; i < 4; ++i) {
        socket.write(line);
        // Each accepted gateway line is answered with four zero bytes.
        while (socket.bytesAvailable() < 4) {
            QVERIFY2(socket.waitForReadyRead(10000), qPrintable(QStringLiteral("no reply to line %1").arg(i)));
        }
        QCOMPARE(socket.read(4), QByteArray(4, '\0'));
        QThread::msleep(500);
    }
    // Still connected and nothing logged, so the time-out counts from the last bytes received.
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    QVERIFY(log().filter(QStringLiteral("sent nothing")).isEmpty());
    // Once the client falls silent, the time-out closes the connection.
    QVERIFY(socket.waitForDisconnected(10000));
}

void TestStandin::gatewayDesk_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("reply");
    QTest::newRow("immediate 011") << QByteArray("cmd=SMS_SINGLE&code=11&rnumb=1234567&cbnumb=0111234567&"
                                                 "sender=corvella&msg=hi&sndtype=D&issoon=A")
                                   << 0;
    QTest::newRow("reserved 019") << QByteArray("cmd=SMS_SINGLE&code=19&rnumb=1234567&cbnumb=&sender=corvella&"
                                                "msg=&sndtype=R&rdate=202612241830")
                                  << 0;
    // A carrier code of "null" is refused with -1.
    QTest::newRow("010 has no carrier code") << QByteArray("cmd=SMS_SINGLE&code=null&rnumb=12345678&cbnumb=&"
                                                           "sender=corvella&msg=hi&sndtype=D&issoon=A")
                                             << -1;
    QTest::newRow("not a message line") << QByteArray("cmd=hello") << -1;
}

void TestStandin::gatewayDesk()
{
    QFETCH(QByteArray, line);
    QFETCH(int, reply);
    QStringList lines;
    GatewayDesk desk([&lines](const QString &text) { lines << text; });
    QCOMPARE(desk.accept(line), reply);
    // Every line, accepted or refused, produces exactly one log line.
    QCOMPARE(lines.size(), 1);
}

// A core application without widgets is enough, and its event loop carries the network replies and
// the service.
QTEST_GUILESS_MAIN(TestStandin)
#include "tst_standin.moc"
