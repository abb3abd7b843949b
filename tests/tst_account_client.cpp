/*
 * Tests Socket_Client_log, the account server client, against a FakeAccountServer on the loopback
 * address, with its settings taken from a TestEnvironment's ini file. catalogue_data lists every
 * command with its call, the exact request text, the result for the reply "a,b,c,d" and the value
 * it gives on failure, and five tests reuse those rows: a normal answer, no listener, a second
 * call on the same client, a close without reply and a time-out. The other tests cover framing and
 * encoding, reply splitting, refused characters, what the trace may show, name lookups against the
 * connect time-out, and trace output from a child process. init waits for the server to go idle
 * and resets it before each test. Settings persist in the ini file, so tests that change the host
 * or connect time-out put them back with scope guards.
 */
#include "closedport.h"
#include "codec.h"
#include "fakeaccountserver.h"
#include "fakeresolver.h"
#include "hostconnect.h"
#include "recorders.h"
#include "socket_client_log.h"
#include "testenvironment.h"
#include "user.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace {

using Call = std::function<QString(Socket_Client_log &)>;
using Action = FakeAccountServer::Action;

// Stands for the result of a command that returns nothing, so rows for void commands can still
// compare a string.
const QString kNoResult = QStringLiteral("<no result>");
// What shown() turns a null QString into, so that QCOMPARE tells a null result from an empty one.
const QString kNone = QStringLiteral("<none>");
const QString kEmpty = QStringLiteral("");

QString shown(const QString &text)
{
    return text.isNull() ? kNone : text;
}

template <std::size_t N> QString shown(const std::array<QString, N> &entries)
{
    QStringList texts;
    for (const QString &entry : entries) {
        texts << shown(entry);
    }
    return texts.join(QLatin1Char('|'));
}

// Reads the pipe until what was read ends with the text, its writer has closed it,
// or the time is up.
QByteArray readPipe(int fd, const QByteArray &until, int timeoutMs)
{
    // Stops when the text ends with the marker, when poll reports nothing before the deadline, or
    // when read returns 0 at end of file or fails; the text so far is returned either way.
    QByteArray text;
    QDeadlineTimer deadline(timeoutMs);
    char chunk[65536];
    while (!text.endsWith(until) && !deadline.hasExpired()) {
        pollfd in = {fd, POLLIN, 0};
        // A poll that returns 0 means the deadline ran out, so the loop ends without a further
        // read.
        if (poll(&in, 1, int(deadline.remainingTime())) != 1) {
            break;
        }
        const ssize_t size = ::read(fd, chunk, sizeof chunk);
        if (size <= 0) {
            break;
        }
        text.append(chunk, size);
    }
    return text;
}

// Reads the child's current read channel until what was read holds the text, or five
// seconds have passed; elapsedMs: how long that took.
QByteArray readChild(QProcess &child, const QByteArray &until, qint64 &elapsedMs)
{
    // Unlike readPipe this checks contains(), so the marker may be followed by more text;
    // waitForReadyRead(10) keeps each turn short so the elapsed time is measured closely.
    QElapsedTimer reading;
    reading.start();
    QByteArray text;
    while (!text.contains(until) && reading.elapsed() < 5000) {
        child.waitForReadyRead(10);
        text += child.readAll();
    }
    elapsedMs = reading.elapsed();
    return text;
}

} // namespace

// QTest data columns need metatypes, and std::function and Action have none of their own.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(FakeAccountServer::Action)

class TestAccountClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once; a port of 0 would mean the fake server is not listening.
    void initTestCase();
    // Runs before each test function and each data row.
    void init();

    void catalogue_data();
    void catalogue();
    void catalogueWithoutListener_data() { catalogue_data(); }
    void catalogueWithoutListener();
    void catalogueSecondCall_data() { catalogue_data(); }
    void catalogueSecondCall();
    void catalogueCloseWithoutReply_data() { catalogue_data(); }
    void catalogueCloseWithoutReply();
    void catalogueTimeOut_data() { catalogue_data(); }
    void catalogueTimeOut();

    void exitIsTenBytesAndDoesNotWait();
    void hangulSyllableIsThreeBytes();
    void emojiTravelsAsTwoSurrogates();
    void noneGoesAsNull();
    void frameLimit_data();
    void frameLimit();
    void fitsSendsNothing_data();
    void fitsSendsNothing();
    void replyInSeveralSegments();
    void emptyReplyFrame();
    void badReplyFrame_data();
    void badReplyFrame();

    void phoneSplit_data();
    void phoneSplit();
    void pairSplit_data();
    void pairSplit();

    void sendable_data();
    void sendable();
    void structureCharactersAreRefused_data();
    void structureCharactersAreRefused();
    void summaryIsExempt();

    void loginTraceHidesPassword_data();
    void loginTraceHidesPassword();
    void secretRepliesStayOutOfTrace_data();
    void secretRepliesStayOutOfTrace();
    void failedConnectionTraces();
    void eraseAfterRequestDoesNothing();
    void lookupCountsAgainstConnectTimeOut_data();
    void lookupCountsAgainstConnectTimeOut();
    void hangingLookupIsShared();
    void hangingRequestShowsInTrace();
    void stalledOutputHoldsNothingUp();

private:
    // Points the client at the given port through the settings file it reads.
    void listenOn(quint16 port) { m_env.setSetting(QStringLiteral("account/port"), port); }

    // Built before m_server, as the member order shows, so the private folders and settings are in
    // place before the server starts.
    TestEnvironment m_env;
    FakeAccountServer m_server;
};

void TestAccountClient::initTestCase()
{
    QVERIFY(m_server.port() != 0);
    // Later tests may switch the host to a name and restore this literal address afterwards.
    m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("127.0.0.1"));
}

void TestAccountClient::init()
{
    // Waits until the previous test's connections have ended, so that reset() clears no request
    // that is still arriving.
    QVERIFY(m_server.waitUntilIdle());
    m_server.reset();
    listenOn(m_server.port());
    // Three seconds is enough for the local server, and a test that hangs fails within that time.
    m_env.setSetting(QStringLiteral("net/reply_timeout_ms"), 3000);
    // The signed-in ID that synchronisation requests append as user_id.
    User::userid = QStringLiteral("kim");
}

// Every command with its exact request text, its result when the server answers
// "a,b,c,d", and its failure value.
void TestAccountClient::catalogue_data()
{
    // Each row gives the command, its exact request text, what it returns for the reply "a,b,c,d",
    // and what it returns when the request fails.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("wire");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("failure");

    // Holds three commas, so each splitting command shows how it cuts: member_name keeps the first
    // two pieces, member_answer cuts at the first comma only, member_phone takes all four.
    const QString reply = QStringLiteral("a,b,c,d");
    const QString when = QStringLiteral("2026-12-16 09:30:05");
    // Wraps a method without arguments into a Call that passes its result through shown().
    const auto text = [](QString (Socket_Client_log::*method)()) {
        return Call([method](Socket_Client_log &c) { return shown((c.*method)()); });
    };

    // Membership, balance, notices and exit.
    QTest::newRow("version_check") << text(&Socket_Client_log::setReceive_version)
                                   << QStringLiteral("cmd=version_check") << reply << kEmpty;
    // Login sends the password in clear inside the frame; loginTraceHidesPassword checks only that
    // the trace masks it.
    QTest::newRow("member_login") << Call([](Socket_Client_log &c) { return shown(c.setReceiver_Data("kim", "pw1")); })
                                  << QStringLiteral("cmd=member_login&id=kim&passwd=pw1") << reply << kEmpty;
    QTest::newRow("member_id") << Call([](Socket_Client_log &c) { return shown(c.getId("kim")); })
                               << QStringLiteral("cmd=member_id&id=kim") << reply << kEmpty;
    const QString memberKeys = QStringLiteral("&phone=0111234567&id=kim&name=김철수&passwd=pw1&e_mail=kim@example.com"
                                              "&resident_num=8001011234567&sex=남&passwd_hint=q1&answer=a1");
    QTest::newRow("member_reg") << Call([](Socket_Client_log &c) {
        return shown(c.setMember_reg("김철수", "kim", "pw1", "kim@example.com", "8001011234567", "0111234567", "남",
                                     "q1", "a1"));
    }) << QStringLiteral("cmd=member_reg") + memberKeys
                                << reply << kEmpty;
    QTest::newRow("member_modify") << Call([](Socket_Client_log &c) {
        return shown(c.setMember_modify("김철수", "kim", "pw1", "kim@example.com", "8001011234567", "0111234567", "남",
                                        "q1", "a1"));
    }) << QStringLiteral("cmd=member_modify") + memberKeys
                                   << reply << kEmpty;
    QTest::newRow("member_name") << Call([](Socket_Client_log &c) { return shown(c.getName_jumin("kim")); })
                                 << QStringLiteral("cmd=member_name&id=kim") << QStringLiteral("a|b")
                                 << QStringLiteral("<none>|<none>");
    QTest::newRow("member_hint") << Call([](Socket_Client_log &c) {
        return shown(c.getPasswdHint("kim", "김철수", "8001011234567"));
    }) << QStringLiteral("cmd=member_hint&id=kim&name=김철수&jumin=8001011234567")
                                 << reply << kEmpty;
    QTest::newRow("member_answer") << Call([](Socket_Client_log &c) {
        return shown(c.getAnswer("8001011234567", "q1"));
    }) << QStringLiteral("cmd=member_answer&jumin=8001011234567&hint=q1")
                                   << QStringLiteral("a|b,c,d") << QStringLiteral("<none>|<none>");
    QTest::newRow("member_phone") << Call([](Socket_Client_log &c) {
        return shown(c.getPhoneNum("kim", "김철수", "8001011234567"));
    }) << QStringLiteral("cmd=member_phone&id=kim&name=김철수&jumin=8001011234567")
                                  << QStringLiteral("a|b|c|d") << QStringLiteral("<none>|<none>|<none>|<none>");
    // price and charge return a null QString on failure, hence kNone instead of kEmpty.
    QTest::newRow("price") << Call([](Socket_Client_log &c) { return shown(c.getPrice("kim")); })
                           << QStringLiteral("cmd=price&user_id=kim") << reply << kNone;
    QTest::newRow("charge") << Call([](Socket_Client_log &c) { return shown(c.getCharge("011", "1234567")); })
                            << QStringLiteral("cmd=charge&tel_grp=011&tel_no=1234567") << reply << kNone;
    // A void command: the reply is not read, so result and failure are both kNoResult.
    QTest::newRow("update_charge") << Call([](Socket_Client_log &c) {
        c.setUpdateCharge("4970", "011", "1234567");
        return kNoResult;
    }) << QStringLiteral("cmd=update_charge&charge=4970&tel_grp=011&tel_no=1234567")
                                   << kNoResult << kNoResult;
    QTest::newRow("notice") << text(&Socket_Client_log::getNotice) << QStringLiteral("cmd=notice&nnn=eee") << reply
                            << kEmpty;
    QTest::newRow("exit") << Call([](Socket_Client_log &c) {
        c.setExit();
        return kNoResult;
    }) << QStringLiteral("cmd=exit")
                          << kNoResult << kNoResult;

    // Synchronisation: user_id is the signed-in ID.
    const QString summary = QStringLiteral("grp_mst=2026-01-02 03:04:05&grp_count=2&cust_mst=empty&cust_count=0");
    // The summary is sent as it is, with its own & and =; summaryIsExempt checks that this is not
    // refused.
    QTest::newRow("check_regi_date") << Call([summary](Socket_Client_log &c) {
        return shown(c.checkRegi_date(summary));
    }) << QStringLiteral("cmd=check_regi_date&") + summary + QStringLiteral("&user_id=kim")
                                     << reply << kEmpty;
    // All five downloads take a date and the signed-in ID, and differ only in the cmd key.
    const QList<std::pair<const char *, QString (Socket_Client_log::*)(const QString &)>> downloads = {
        {"g_regi_date", &Socket_Client_log::getGrp_mst_down},
        {"cu_regi_date", &Socket_Client_log::getCust_mst_down},
        {"cust_mst_lst_date", &Socket_Client_log::getCust_mst_lst_down},
        {"memo_mst_down", &Socket_Client_log::getMemo_mst_down},
        {"code_mst_down", &Socket_Client_log::getCode_mst_down},
    };
    // No structured binding here: clang cannot capture one in a lambda.
    for (const auto &download : downloads) {
        // Copied out so the lambda captures a plain member pointer.
        const auto method = download.second;
        // These results go through without shown().
        QTest::newRow(download.first)
            << Call([method](Socket_Client_log &c) { return (c.*method)("all"); })
            << QStringLiteral("cmd=%1&regi_date=all&user_id=kim").arg(QLatin1String(download.first)) << reply
            << kEmpty;
    }

    // Write-through: keys are the arguments in order.
    QTest::newRow("in_grp_mst") << Call([when](Socket_Client_log &c) {
        return shown(c.setGrp_mst("친구", "kim", "d", when));
    }) << QStringLiteral("cmd=in_grp_mst&grp_name=친구&user_id=kim&grp_desc=d&regi_date=") + when
                                << reply << kEmpty;
    QTest::newRow("del_grp_mst") << Call([](Socket_Client_log &c) { return shown(c.delGrp_mst("친구", "kim")); })
                                 << QStringLiteral("cmd=del_grp_mst&grp_name=친구&user_id=kim") << reply << kEmpty;
    QTest::newRow("in_cust_mst") << Call([when](Socket_Client_log &c) {
        return shown(c.setCust_mst("kim", "011", "1234567", "이영희", when));
    }) << QStringLiteral("cmd=in_cust_mst&user_id=kim&tel_grp=011&tel_no=1234567&cust_name=이영희&regi_date=") + when
                                 << reply << kEmpty;
    QTest::newRow("in_cust_mst2") << Call([when](Socket_Client_log &c) {
        return shown(c.setCust_mst2("kim", "011", "1234567", "이영희", "lee@example.com", when));
    })
                                  << QStringLiteral(
                                         "cmd=in_cust_mst2&user_id=kim&tel_grp=011&tel_no=1234567&cust_name=이영희"
                                         "&mail_id=lee@example.com&regi_date=") +
                                         when
                                  << reply << kEmpty;
    QTest::newRow("upt_cust_mst2") << Call([when](Socket_Client_log &c) {
        return shown(c.uptCust_mst2("kim", "011", "1234567", "이영희", "lee@example.com", when));
    })
                                   << QStringLiteral(
                                          "cmd=upt_cust_mst2&user_id=kim&tel_grp=011&tel_no=1234567&cust_name=이영희"
                                          "&mail_id=lee@example.com&regi_date=") +
                                          when
                                   << reply << kEmpty;
    QTest::newRow("del_cust_mst") << Call([](Socket_Client_log &c) {
        return shown(c.del_cust_mst("kim", "011", "1234567"));
    }) << QStringLiteral("cmd=del_cust_mst&user_id=kim&tel_grp=011&tel_no=1234567")
                                  << reply << kEmpty;
    QTest::newRow("in_cust_grp_lst") << Call([when](Socket_Client_log &c) {
        return shown(c.setCust_grp_lst("kim", "011", "1234567", "친구", "이영희", when));
    })
                                     << QStringLiteral(
                                            "cmd=in_cust_grp_lst&user_id=kim&tel_grp=011&tel_no=1234567&grp_name=친구"
                                            "&cust_name=이영희&regi_date=") +
                                            when
                                     << reply << kEmpty;
    QTest::newRow("upt_cust_grp_lst") << Call([when](Socket_Client_log &c) {
        return shown(c.uptCust_grp_lst("kim", "011", "1234567", "친구", "이영희", when));
    })
                                      << QStringLiteral(
                                             "cmd=upt_cust_grp_lst&user_id=kim&tel_grp=011&tel_no=1234567&grp_name=친구"
                                             "&cust_name=이영희&regi_date=") +
                                             when
                                      << reply << kEmpty;
    QTest::newRow("del_cust_grp_lst") << Call([](Socket_Client_log &c) {
        return shown(c.del_cust_grp_lst("kim", "친구", "이영희"));
    }) << QStringLiteral("cmd=del_cust_grp_lst&user_id=kim&grp_name=친구&cust_name=이영희")
                                      << reply << kEmpty;
    QTest::newRow("in_memo_mst") << Call([when](Socket_Client_log &c) {
        return shown(c.setMemo_mst("kim", "011", "1234567", "2027-03-01", "100", "1", when));
    })
                                 << QStringLiteral(
                                        "cmd=in_memo_mst&user_id=kim&tel_grp=011&tel_no=1234567&memo_date=2027-03-01"
                                        "&code_grp=100&code_valu=1&regi_date=") +
                                        when
                                 << reply << kEmpty;
    QTest::newRow("upt_memo_mst")
        << Call([when](Socket_Client_log &c) {
               return shown(c.upt_memo_mst("kim", "011", "1234567", "2027-03-01", when));
           })
        << QStringLiteral("cmd=upt_memo_mst&user_id=kim&tel_grp=011&tel_no=1234567&memo_date=2027-03-01&regi_date=") +
               when
        << reply << kEmpty;
    QTest::newRow("del_memo_mst") << Call([](Socket_Client_log &c) {
        return shown(c.del_Memo_mst("kim", "011", "1234567", "100", "1"));
    }) << QStringLiteral("cmd=del_memo_mst&user_id=kim&tel_grp=011&tel_no=1234567&code_grp=100&code_valu=1")
                                  << reply << kEmpty;
    QTest::newRow("in_code_mst") << Call([when](Socket_Client_log &c) {
        return shown(c.setCode_mst("100", "7", "kim", "결혼기념일", when));
    }) << QStringLiteral("cmd=in_code_mst&code=100&code_valu=7&user_id=kim&name=결혼기념일&regi_date=") + when
                                 << reply << kEmpty;
    QTest::newRow("del_code_mst") << Call([](Socket_Client_log &c) {
        return shown(c.del_code_mst("kim", "결혼기념일"));
    }) << QStringLiteral("cmd=del_code_mst&user_id=kim&name=결혼기념일")
                                  << reply << kEmpty;
}

// The request must reach the server exactly once, with the text and the frame built from it by
// FakeAccountServer::frame.
void TestAccountClient::catalogue()
{
    QFETCH(Call, call);
    QFETCH(QString, wire);
    QFETCH(QString, result);

    m_server.setDefaultAction(Action::reply(QStringLiteral("a,b,c,d")));
    Socket_Client_log client;
    QCOMPARE(call(client), result);
    QVERIFY(!client.failed());
    QVERIFY(m_server.waitForRequests(1));
    QCOMPARE(m_server.requestTexts(), QStringList{wire});
    // The text comparison alone would not catch a wrong length prefix or encoding.
    QCOMPARE(m_server.requests().constFirst().frame, FakeAccountServer::frame(wire.toUtf8()));
}

// Nothing listens on closedPort(), so the connect fails at once.
void TestAccountClient::catalogueWithoutListener()
{
    QFETCH(Call, call);
    QFETCH(QString, failure);

    listenOn(closedPort());
    QElapsedTimer clock;
    clock.start();
    Socket_Client_log client;
    // The client connects in its constructor, so it has failed before any call.
    QVERIFY(client.failed());
    QCOMPARE(call(client), failure);
    QVERIFY(client.failed());
    // A refused connection must not wait out the ten-second connect time-out.
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(m_server.connectionCount(), 0);
}

// A client carries one request: the second call fails at once, sends no further request and opens
// no second connection.
void TestAccountClient::catalogueSecondCall()
{
    QFETCH(Call, call);
    QFETCH(QString, result);
    QFETCH(QString, failure);

    m_server.setDefaultAction(Action::reply(QStringLiteral("a,b,c,d")));
    Socket_Client_log client;
    QCOMPARE(call(client), result);
    QVERIFY(!client.failed());
    QCOMPARE(call(client), failure);
    QVERIFY(client.failed());
    // The client, not the server, ends the connection after the single reply.
    QVERIFY(m_server.waitForClosed(1));
    QCOMPARE(m_server.connectionCount(), 1);
    QCOMPARE(m_server.requests().size(), 1);
}

// The server reads the request and closes, so every row is sent and none is answered.
void TestAccountClient::catalogueCloseWithoutReply()
{
    QFETCH(Call, call);
    QFETCH(QString, wire);
    QFETCH(QString, failure);

    m_server.setDefaultAction(Action::closeWithoutReply());
    Socket_Client_log client;
    QCOMPARE(call(client), failure);
    // A command that reads no reply has done its work once the frame is out.
    QCOMPARE(client.failed(), failure != kNoResult);
    QVERIFY(m_server.waitForRequests(1));
    QCOMPARE(m_server.requestTexts(), QStringList{wire});
}

// The client must give up after the reply time-out, well inside two seconds.
void TestAccountClient::catalogueTimeOut()
{
    QFETCH(Call, call);
    QFETCH(QString, failure);

    // The least time-out the settings take: the server stays silent however long
    // the client waits, and every catalogue row waits once.
    m_env.setSetting(QStringLiteral("net/reply_timeout_ms"), 100);
    m_server.setDefaultAction(Action::silent());
    QElapsedTimer clock;
    clock.start();
    Socket_Client_log client;
    QCOMPARE(call(client), failure);
    QCOMPARE(client.failed(), failure != kNoResult);
    QVERIFY(clock.elapsed() < 2000);
    // The client closes the connection after giving up, because the silent server never will.
    QVERIFY(m_server.waitForClosed(1));
}

// With a ten-second reply time-out, finishing under two seconds proves that setExit reads no reply
// at all.
void TestAccountClient::exitIsTenBytesAndDoesNotWait()
{
    m_env.setSetting(QStringLiteral("net/reply_timeout_ms"), 10000);
    m_server.setDefaultAction(Action::silent());
    QElapsedTimer clock;
    clock.start();
    Socket_Client_log client;
    client.setExit();
    QVERIFY(clock.elapsed() < 2000);
    QVERIFY(!client.failed());
    QVERIFY(m_server.waitForRequests(1));
    // The whole frame in bytes, two-byte length included.
    QCOMPARE(m_server.requests().constFirst().frame, QByteArray::fromHex("0008636d643d65786974"));
    // The server never answers, so only the client can have ended the connection.
    QVERIFY(m_server.waitForClosed(1));
}

void TestAccountClient::hangulSyllableIsThreeBytes()
{
    Socket_Client_log client;
    client.setGrp_mst(QStringLiteral("가나"), QStringLiteral("kim"), QStringLiteral("d"),
                      QStringLiteral("2026-12-16 09:30:05"));
    QVERIFY(m_server.waitForRequests(1));
    // The two syllables take three bytes each in the frame, six in all.
    const QByteArray payload = QByteArray("cmd=in_grp_mst&grp_name=") + "\xEA\xB0\x80\xEB\x82\x98" +
                               "&user_id=kim&grp_desc=d&regi_date=2026-12-16 09:30:05";
    // 24 bytes of cmd and key, 6 for the name, 12, 11, 11 for the next keys and 19 for the value:
    // 83.
    QCOMPARE(payload.size(), 83);
    QCOMPARE(m_server.requests().constFirst().frame, FakeAccountServer::frame(payload));
}

void TestAccountClient::emojiTravelsAsTwoSurrogates()
{
    // One character outside the Basic Multilingual Plane, held in QString as two UTF-16
    // surrogates.
    const QString name = QStringLiteral("a😀");
    Socket_Client_log client;
    client.setCust_mst(QStringLiteral("kim"), QStringLiteral("011"), QStringLiteral("1234567"), name,
                       QStringLiteral("2026-12-16 09:30:05"));
    QVERIFY(m_server.waitForRequests(1));
    // Each surrogate is encoded as its own three-byte sequence, six bytes in all, and not as one
    // four-byte form; badReplyFrame refuses that form in replies.
    const QByteArray payload = QByteArray("cmd=in_cust_mst&user_id=kim&tel_grp=011&tel_no=1234567&cust_name=a") +
                               "\xED\xA0\xBD\xED\xB8\x80" + "&regi_date=2026-12-16 09:30:05";
    QCOMPARE(m_server.requests().constFirst().frame, FakeAccountServer::frame(payload));
    // The fake server decodes the two surrogates back into the same character.
    QVERIFY(m_server.requests().constFirst().text.contains(name));
}

void TestAccountClient::noneGoesAsNull()
{
    // No one signed in: the user_id of a download is also null.
    User::userid = QString();
    {
        Socket_Client_log client;
        // A null argument gives an empty answer, not a failure, because the server still replies.
        QCOMPARE(client.getId(QString()), kEmpty);
    }
    {
        Socket_Client_log client;
        client.getGrp_mst_down(QStringLiteral("all"));
    }
    QVERIFY(m_server.waitForRequests(2));
    // Null values go out as the literal text "null", both as an argument and as the signed-in ID.
    QCOMPARE(m_server.requestTexts(), (QStringList{QStringLiteral("cmd=member_id&id=null"),
                                                   QStringLiteral("cmd=g_regi_date&regi_date=all&user_id=null")}));
}

// "cmd=member_id&id=" is 17 bytes; the rest of the frame is the ID.
void TestAccountClient::frameLimit_data()
{
    // The prefix is 17 bytes, so an ID of 65518 bytes makes 65535, the most a two-byte length can
    // state.
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("sent");
    QTest::newRow("65535 bytes") << QString(65535 - 17, QLatin1Char('a')) << true;
    // One byte more makes 65536, which the length prefix cannot state, so nothing is sent.
    QTest::newRow("65536 bytes") << QString(65536 - 17, QLatin1Char('a')) << false;
    // 21840 syllables at three bytes each are 65520 bytes, with the prefix 65537; the count of
    // characters alone would fit.
    QTest::newRow("counted in bytes, not characters") << QString(21840, QChar(0xAC00)) << false;
}

void TestAccountClient::frameLimit()
{
    QFETCH(QString, id);
    QFETCH(bool, sent);

    // Each client sends at most one request, so the reply "n" answers only rows that are sent.
    m_server.setDefaultAction(Action::reply(QStringLiteral("n")));
    Socket_Client_log client;
    QCOMPARE(client.getId(id), sent ? QStringLiteral("n") : kEmpty);
    QCOMPARE(client.failed(), !sent);
    // fits() must agree with what an actual call did for the same ID.
    QCOMPARE(Socket_Client_log::fits([&](Socket_Client_log &c) { c.getId(id); }), sent);
    // Also when nothing was sent: the client connected and then closed.
    QVERIFY(m_server.waitForClosed(1));
    if (sent) {
        QCOMPARE(m_server.requests().size(), 1);
        const QByteArray frame = m_server.requests().constFirst().frame;
        // The largest length, 65535, is both bytes 0xFF.
        QCOMPARE(frame.left(2), QByteArray("\xFF\xFF"));
        QCOMPARE(frame.size(), 2 + 65535);
        QCOMPARE(m_server.requests().constFirst().text, QStringLiteral("cmd=member_id&id=") + id);
    } else {
        QVERIFY(m_server.requests().isEmpty());
    }
}

// Measuring connects nowhere and traces nothing; it only learns whether every
// request could go out.
void TestAccountClient::fitsSendsNothing_data()
{
    // A list of IDs to query inside one fits() run.
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("fits");
    // With no request at all, fits() answers true.
    QTest::newRow("nothing asked") << QStringList{} << true;
    QTest::newRow("each fits") << QStringList{QStringLiteral("kim"), QString(65535 - 17, QLatin1Char('a'))} << true;
    QTest::newRow("one too long") << QStringList{QString(65536 - 17, QLatin1Char('a')), QStringLiteral("kim")} << false;
    // Refused characters count as not fitting, just as too many bytes do.
    QTest::newRow("one with &") << QStringList{QStringLiteral("kim"), QStringLiteral("k&m")} << false;
}

void TestAccountClient::fitsSendsNothing()
{
    QFETCH(QStringList, ids);
    QFETCH(bool, fits);

    // Both streams are captured, because the check below covers everything the call prints.
    CapturedOutput out(STDOUT_FILENO);
    CapturedOutput err(STDERR_FILENO);
    QStringList answers;
    QCOMPARE(Socket_Client_log::fits([&](Socket_Client_log &c) {
                 for (const QString &id : ids) {
                     answers << c.getId(id);
                 }
             }),
             fits);
    // Calls made while measuring return empty, whether they fit or not.
    QCOMPARE(answers, QStringList(ids.size(), kEmpty));
    const QByteArray traced = out.text() + err.text();
    // Every client trace line checked in this test starts with "scl"; none may appear while
    // measuring.
    QVERIFY2(!traced.contains("scl"), traced.constData());
    // No connection is made at all, not even one that is closed without a request.
    QCOMPARE(m_server.connectionCount(), 0);
}

void TestAccountClient::replyInSeveralSegments()
{
    // Six pieces with a syllable in the middle, encoded as modified UTF-8 by the Codec, as the
    // server would send it.
    const QString reply = QStringLiteral("yes&0111234567&x&김철수&kim@example.com&5000");
    const QByteArray frame = FakeAccountServer::frame(Codec::toModifiedUtf8(reply));
    // The three-byte sequence of the syllable after the phone number; the test fails before the
    // cuts if it is not found.
    const qsizetype hangul = frame.indexOf("\xEA\xB9\x80"); // 김
    QVERIFY(hangul > 0);
    // Cut inside the length and inside a syllable's three bytes.
    m_server.enqueue(
        Action::raw({frame.left(1), frame.mid(1, hangul), frame.mid(hangul + 1, 3), frame.mid(hangul + 4)}, 60));
    // getNotice hands back the reply whole, so it shows whether the pieces were joined in order.
    Socket_Client_log client;
    QCOMPARE(client.getNotice(), reply);
    QVERIFY(!client.failed());
}

void TestAccountClient::emptyReplyFrame()
{
    {
        // Presumably answered with an empty frame, since the server was just reset and given no
        // action.
        Socket_Client_log client;
        const QString answer = client.getId(QStringLiteral("kim"));
        // An empty reply is a success with an empty answer, unlike the null one on failure.
        QVERIFY(!answer.isNull());
        QCOMPARE(answer, kEmpty);
        QVERIFY(!client.failed());
    }
    {
        Socket_Client_log client;
        // getCharge's empty answer differs from its failure, kNone.
        QCOMPARE(shown(client.getCharge(QStringLiteral("011"), QStringLiteral("1234567"))), kEmpty);
        QVERIFY(!client.failed());
    }
}

void TestAccountClient::badReplyFrame_data()
{
    QTest::addColumn<QList<QByteArray>>("segments");
    // A two-byte length, then two bytes that no modified UTF-8 reading accepts.
    QTest::newRow("not modified UTF-8") << QList<QByteArray>{QByteArray("\x00\x02\xFF\xFE", 4)};
    // Modified UTF-8 never contains a raw zero byte, so one in a reply counts as malformed.
    QTest::newRow("raw NUL byte") << QList<QByteArray>{QByteArray("\x00\x03"
                                                                  "a\x00"
                                                                  "b",
                                                                  5)};
    // A four-byte UTF-8 sequence is refused; modified UTF-8 uses two surrogate triples instead.
    QTest::newRow("four-byte form") << QList<QByteArray>{QByteArray("\x00\x04\xF0\x9F\x98\x80", 6)};
    // The length promises ten bytes, only three come, then the server closes.
    QTest::newRow("cut short, then closed") << QList<QByteArray>{QByteArray("\x00\x0A"
                                                                            "abc",
                                                                            5)};
    // One byte of the two-byte length, then the connection ends.
    QTest::newRow("half a length, then closed") << QList<QByteArray>{QByteArray("\x00", 1)};
    // No bytes at all before the close.
    QTest::newRow("closed at once") << QList<QByteArray>{};
}

void TestAccountClient::badReplyFrame()
{
    QFETCH(QList<QByteArray>, segments);

    m_server.enqueue(Action::raw(segments));
    Socket_Client_log client;
    // All of these end in getCharge's null failure value and a failed client.
    QCOMPARE(shown(client.getCharge(QStringLiteral("011"), QStringLiteral("1234567"))), kNone);
    QVERIFY(client.failed());
}

void TestAccountClient::phoneSplit_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("entries");
    // A lone "n" fills only the first entry.
    QTest::newRow("n") << QStringLiteral("n") << QStringLiteral("n|<none>|<none>|<none>");
    QTest::newRow("four pieces") << QStringLiteral("011,1234567,5000,pw1") << QStringLiteral("011|1234567|5000|pw1");
    QTest::newRow("two pieces") << QStringLiteral("011,1234567") << QStringLiteral("011|1234567|<none>|<none>");
    QTest::newRow("three pieces") << QStringLiteral("011,1234567,5000") << QStringLiteral("011|1234567|5000|<none>");
    const QString refused = QStringLiteral("<none>|<none>|<none>|<none>");
    // A null reply fills nothing.
    QTest::newRow("empty") << QString() << refused;
    // Any empty piece refuses the whole reply, even with four pieces.
    QTest::newRow("an empty piece") << QStringLiteral("011,,5000,pw1") << refused;
    // The leading and trailing commas make empty pieces, so the four values between them are
    // refused too.
    QTest::newRow("empty pieces around four") << QStringLiteral(",011,1234567,5000,pw1,") << refused;
    // More than four pieces is refused as well.
    QTest::newRow("five pieces") << QStringLiteral("011,1234567,5000,pw,1") << refused;
}

void TestAccountClient::phoneSplit()
{
    QFETCH(QString, reply);
    QFETCH(QString, entries);

    m_server.enqueue(Action::reply(reply));
    Socket_Client_log client;
    QCOMPARE(
        shown(client.getPhoneNum(QStringLiteral("kim"), QStringLiteral("김철수"), QStringLiteral("8001011234567"))),
        entries);
    // A refused split is not a failure of the request: the reply arrived.
    QVERIFY(!client.failed());
}

void TestAccountClient::pairSplit_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("entries");
    // Keeps the first two pieces and drops the rest.
    const Call name([](Socket_Client_log &c) { return shown(c.getName_jumin(QStringLiteral("kim"))); });
    // Cuts at the first comma only, so the second entry keeps any commas after it.
    const Call answer([](Socket_Client_log &c) { return shown(c.getAnswer(QStringLiteral("8001011234567"), "q1")); });
    QTest::newRow("name: two pieces") << name << QStringLiteral("김철수,8001011234567")
                                      << QStringLiteral("김철수|8001011234567");
    QTest::newRow("name: further pieces ignored") << name << QStringLiteral("a,b,c") << QStringLiteral("a|b");
    QTest::newRow("name: empty") << name << QString() << QStringLiteral("<none>|<none>");
    // Without a comma the second entry stays null.
    QTest::newRow("answer: no comma") << answer << QStringLiteral("a1") << QStringLiteral("a1|<none>");
    QTest::newRow("answer: leading comma") << answer << QStringLiteral(",a1,pw1") << QStringLiteral("|a1,pw1");
    // Everything after the first comma, empty pieces included, goes to the second entry.
    QTest::newRow("answer: password with commas") << answer << QStringLiteral("a1,,pw,1") << QStringLiteral("a1|,pw,1");
    QTest::newRow("answer: empty") << answer << QString() << QStringLiteral("<none>|<none>");
}

void TestAccountClient::pairSplit()
{
    QFETCH(Call, call);
    QFETCH(QString, reply);
    QFETCH(QString, entries);

    m_server.enqueue(Action::reply(reply));
    Socket_Client_log client;
    QCOMPARE(call(client), entries);
    QVERIFY(!client.failed());
}

void TestAccountClient::sendable_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("sendable");
    // Spaces, commas, hyphens and @ do not disturb the key=value&key=value request, so they may
    // go.
    QTest::newRow("plain") << QStringLiteral("김철수 kim@example.com, 1-2") << true;
    // A null value is sendable; it goes out as "null".
    QTest::newRow("none") << QString() << true;
    QTest::newRow("ampersand") << QStringLiteral("a&b") << false;
    QTest::newRow("equals") << QStringLiteral("a=b") << false;
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << false;
    QTest::newRow("line feed") << QStringLiteral("a\nb") << false;
    // A QString of one NUL character, which is not the same as a null QString.
    QTest::newRow("NUL") << QString(QChar(0)) << false;
}

void TestAccountClient::sendable()
{
    QFETCH(QString, value);
    QFETCH(bool, sendable);
    QCOMPARE(Socket_Client_log::isSendable(value), sendable);
}

void TestAccountClient::structureCharactersAreRefused_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("userid");
    const QString kim = QStringLiteral("kim");
    // The refusal values match the catalogue's failure values for the same commands.
    QTest::newRow("& in a customer name") << Call([](Socket_Client_log &c) {
        return shown(c.setCust_mst("kim", "011", "1234567", "A&B", "2026-12-16 09:30:05"));
    }) << kEmpty << kim;
    QTest::newRow("= in an ID") << Call([](Socket_Client_log &c) { return shown(c.getId("a=b")); }) << kEmpty << kim;
    QTest::newRow("& in a password") << Call([](Socket_Client_log &c) {
        return shown(c.setReceiver_Data("kim", "p&w"));
    }) << kEmpty << kim;
    QTest::newRow("CR in a group description")
        << Call([](Socket_Client_log &c) { return shown(c.setGrp_mst("g", "kim", "a\rb", "2026-12-16 09:30:05")); })
        << kEmpty << kim;
    QTest::newRow("LF in a kind name") << Call([](Socket_Client_log &c) {
        return shown(c.setCode_mst("100", "7", "kim", "a\nb", "2026-12-16 09:30:05"));
    }) << kEmpty << kim;
    // A NUL at the end of the number is still refused.
    QTest::newRow("NUL in a number") << Call([](Socket_Client_log &c) {
        return shown(c.getCharge("011", QStringLiteral("123") + QChar(0)));
    }) << kNone << kim;
    // The new balance would otherwise add a second charge key to the request.
    QTest::newRow("& in the new balance") << Call([](Socket_Client_log &c) {
        c.setUpdateCharge("1&charge=9999", "011", "1234567");
        return kNoResult;
    }) << kNoResult << kim;
    // The value added from User::userid is checked as well, not only the arguments.
    QTest::newRow("& in the signed-in ID of the summary")
        << Call([](Socket_Client_log &c) { return shown(c.checkRegi_date("grp_mst=empty&grp_count=0")); }) << kEmpty
        << QStringLiteral("k&m");
    QTest::newRow("& in the signed-in ID of a download")
        << Call([](Socket_Client_log &c) { return shown(c.getCode_mst_down("all")); }) << kEmpty
        << QStringLiteral("k=m");
}

void TestAccountClient::structureCharactersAreRefused()
{
    QFETCH(Call, call);
    QFETCH(QString, failure);
    QFETCH(QString, userid);

    // The userid column replaces the "kim" that init set.
    User::userid = userid;
    Socket_Client_log client;
    // Captured after the client is built, so only what the refused call prints is checked.
    CapturedOutput out(STDOUT_FILENO);
    const QString result = call(client);
    const QByteArray traced = out.text();
    QCOMPARE(result, failure);
    QVERIFY(client.failed());
    // The refusal is traced on standard output.
    QVERIFY2(traced.contains("not sent"), traced.constData());
    QVERIFY(m_server.waitForClosed(1));
    // The connection is still made in the constructor, but no request travels on it.
    QCOMPARE(m_server.connectionCount(), 1);
    QVERIFY(m_server.requests().isEmpty());
}

void TestAccountClient::summaryIsExempt()
{
    // Holds & and = between its own keys, which every other argument would be refused for.
    const QString summary = QStringLiteral("grp_mst=empty&grp_count=0&cust_mst=2026-01-02 03:04:05&cust_count=1");
    Socket_Client_log client;
    client.checkRegi_date(summary);
    QVERIFY(!client.failed());
    // Sent word for word, with the signed-in ID after it.
    QCOMPARE(m_server.requestTexts(), QStringList{QStringLiteral("cmd=check_regi_date&") + summary + "&user_id=kim"});
}

void TestAccountClient::loginTraceHidesPassword_data()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("answered") << Action::reply(QStringLiteral("yes&0111234567&Pw9secret&김철수&kim@example.com&5000&x"
                                                              "&2026-12-16 09:30:05&30"));
    QTest::newRow("closed without reply") << Action::closeWithoutReply();
    QTest::newRow("silent") << Action::silent();
    QTest::newRow("malformed") << Action::raw({QByteArray("\x00\x02\xFF\xFE", 4)});
}

void TestAccountClient::loginTraceHidesPassword()
{
    QFETCH(Action, action);

    // Short, so that the silent row finishes quickly.
    m_env.setSetting(QStringLiteral("net/reply_timeout_ms"), 250);
    m_server.enqueue(action);
    Socket_Client_log client;
    CapturedOutput out(STDOUT_FILENO);
    CapturedOutput err(STDERR_FILENO);
    client.setReceiver_Data(QStringLiteral("kim"), QStringLiteral("Pw9secret"));
    const QByteArray errors = err.text();
    const QByteArray traced = out.text();
    // The masked request is still traced, whatever the server does next.
    QVERIFY2(traced.contains("cmd=member_login&id=kim&passwd=****"), traced.constData());
    QVERIFY2(!traced.contains("Pw9secret"), traced.constData());
    // Error output gets neither the password nor the request text.
    QVERIFY2(!errors.contains("Pw9secret"), errors.constData());
    QVERIFY2(!errors.contains("cmd="), errors.constData());
}

void TestAccountClient::secretRepliesStayOutOfTrace_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<bool>("traced");
    QTest::addColumn<bool>("answered");
    QTest::newRow("member_name") << Call([](Socket_Client_log &c) { return shown(c.getName_jumin("kim")); }) << false
                                 << true;
    QTest::newRow("member_answer") << Call([](Socket_Client_log &c) {
        return shown(c.getAnswer("8001011234567", "q"));
    }) << false << true;
    QTest::newRow("member_phone") << Call([](Socket_Client_log &c) {
        return shown(c.getPhoneNum("kim", "김철수", "8001011234567"));
    }) << false << true;
    QTest::newRow("member_login") << Call([](Socket_Client_log &c) { return shown(c.setReceiver_Data("kim", "p")); })
                                  << false << true;
    QTest::newRow("member_hint") << Call([](Socket_Client_log &c) {
        return shown(c.getPasswdHint("kim", "김철수", "8001011234567"));
    }) << false << true;
    QTest::newRow("notice is traced") << Call([](Socket_Client_log &c) { return shown(c.getNotice()); }) << true
                                      << true;
}

void TestAccountClient::secretRepliesStayOutOfTrace()
{
    QFETCH(Call, call);
    QFETCH(bool, traced);
    QFETCH(bool, answered);

    // Too few pieces for the arrays, so the error path runs as well.
    m_server.enqueue(Action::reply(QStringLiteral("Secret1Reply")));
    // The reply has no comma, so the array results are refused after reading it.
    Socket_Client_log client;
    CapturedOutput out(STDOUT_FILENO);
    CapturedOutput err(STDERR_FILENO);
    const QString result = call(client);
    const QByteArray errors = err.text();
    const QByteArray output = out.text();
    // Each array result starts with the reply as its first entry, since it has no comma to split
    // at, so every row counts as answered.
    QCOMPARE(result.startsWith(QStringLiteral("Secret1Reply")), answered);
    QCOMPARE(output.contains("Secret1Reply"), traced);
    QVERIFY2(!errors.contains("Secret1Reply"), errors.constData());
    // Not even its length: with the other fields known it would give the password's.
    QCOMPARE(output.contains("scl reply: (not traced)\n"), !traced);
    // "Secret1Reply" has 12 characters, so a traced length would show up as "12".
    QVERIFY2(!output.contains("12"), output.constData());
}

void TestAccountClient::failedConnectionTraces()
{
    listenOn(closedPort());
    CapturedOutput out(STDOUT_FILENO);
    CapturedOutput err(STDERR_FILENO);
    {
        Socket_Client_log client;
        client.getNotice();
        client.setErase();
    }
    const QByteArray errors = err.text();
    const QByteArray output = out.text();
    // Exactly these two lines, one from the failed request and one from setErase on the failed
    // client.
    QCOMPARE(output, QByteArray("scl exception\nerase exce\n"));
    // Why it failed goes to standard error.
    QVERIFY2(errors.contains("no connection"), errors.constData());
}

void TestAccountClient::eraseAfterRequestDoesNothing()
{
    Socket_Client_log client;
    client.getNotice();
    CapturedOutput out(STDOUT_FILENO);
    client.setErase();
    client.setErase();
    // After a request that went through, setErase prints nothing, even when called twice.
    QCOMPARE(out.text(), QByteArray());
    QVERIFY(!client.failed());
}

void TestAccountClient::lookupCountsAgainstConnectTimeOut_data()
{
    // Fills the resolver, host and connects columns used below for this host name.
    addLookupRows(QStringLiteral("account.corvella.test"));
}

// The whole connect, name lookup included, ends within net/connect_timeout_ms.
void TestAccountClient::lookupCountsAgainstConnectTimeOut()
{
    QFETCH(HostLookup::Resolver, resolver);
    QFETCH(QString, host);
    QFETCH(bool, connects);

    // The resolver replaces the system name lookup for this test; the guard below removes it
    // again, also when a check fails.
    HostLookup::setResolver(resolver);
    const auto restore = qScopeGuard([] { HostLookup::setResolver(nullptr); });
    // The settings file outlives this test, so the host and connect time-out are put back on every
    // way out.
    const auto restoreSettings = qScopeGuard([this] {
        m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("127.0.0.1"));
        m_env.setSetting(QStringLiteral("net/connect_timeout_ms"), 10000);
    });
    m_env.setSetting(QStringLiteral("account/host"), host);
    m_env.setSetting(QStringLiteral("net/connect_timeout_ms"), 500);
    m_server.enqueue(Action::reply(QStringLiteral("notice")));

    QElapsedTimer clock;
    clock.start();
    Socket_Client_log client;
    // The constructor makes the connection, lookup included, so it is timed on its own.
    const qint64 connectMs = clock.elapsed();
    QCOMPARE(client.getNotice(), connects ? QStringLiteral("notice") : kEmpty);
    QCOMPARE(client.failed(), !connects);
    // 500 ms of connect time-out with room for a loaded machine: no lookup may push it past 1.5 s.
    QVERIFY2(connectMs < 1500, qPrintable(QString::number(connectMs)));
}

// However many requests give up on a name lookup that hangs, the lookup runs once;
// the name is looked up again only once that lookup has ended.
void TestAccountClient::hangingLookupIsShared()
{
    // Written by the lookup thread and read here, so they are atomic.
    std::atomic<int> lookups = 0;
    std::atomic<bool> released = false;
    // Each lookup's thread holds a copy of the resolver, and so of this, until it has ended.
    auto held = std::make_shared<int>();
    // Counts the copies of the resolver still alive, through the copies of held they hold.
    const std::weak_ptr<int> resolverCopies = held;
    // Counts each lookup, then hangs until released, and answers the loopback address.
    HostLookup::setResolver([&, held](const QString &) {
        ++lookups;
        while (!released) {
            QThread::msleep(5);
        }
        return QList<QHostAddress>{QHostAddress::LocalHost};
    });
    // From here held lives only in copies of the resolver.
    held.reset();
    // Releases the hanging lookup on any way out, a failed check included; the guard is destroyed
    // before the two atomics it refers to.
    const auto restore = qScopeGuard([this, &released] {
        released = true;
        HostLookup::setResolver(nullptr);
        m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("127.0.0.1"));
        m_env.setSetting(QStringLiteral("net/connect_timeout_ms"), 10000);
    });
    m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("slow.corvella.test"));
    m_env.setSetting(QStringLiteral("net/connect_timeout_ms"), 100);

    // Twenty clients in a row, each giving up after 100 ms of connect time-out.
    for (int i = 0; i < 20; ++i) {
        QVERIFY(Socket_Client_log().failed());
    }
    // All twenty waited on the one lookup that is still hanging.
    QCOMPARE(lookups.load(), 1);

    // Lets the hanging lookup end.
    released = true;
    // The lookup has ended once only the copy that the lookup layer keeps is left.
    QTRY_COMPARE(resolverCopies.use_count(), 1);
    // The fake server answers on the port that init set.
    m_server.enqueue(Action::reply(QStringLiteral("notice")));
    QCOMPARE(Socket_Client_log().getNotice(), QStringLiteral("notice"));
    // A new lookup is made now that the first one has ended.
    QCOMPARE(lookups.load(), 2);
}

// A request whose reply never comes is in the trace while it waits, not only
// once a later line or the idle flush pushes it out.
void TestAccountClient::hangingRequestShowsInTrace()
{
    m_server.setDefaultAction(Action::silent());
    // REQUEST_CHILD is a separate program that makes a notice request and traces it on its
    // standard output.
    QProcess child;
    // The server stays silent, so the child's request hangs as long as the test runs.
    child.start(QStringLiteral(REQUEST_CHILD));
    const auto stop = qScopeGuard([&child] {
        child.kill();
        child.waitForFinished(5000);
    });
    // Reading starts only once the server has the request, so the time below measures how late the
    // trace line comes.
    QVERIFY(m_server.waitForRequests(1, 10000));
    qint64 shownAfterMs = 0;
    const QByteArray seen = readChild(child, "scl request: cmd=notice", shownAfterMs);
    QVERIFY2(seen.contains("scl request: cmd=notice"), seen.constData());
    // 100 ms is far less than the reply time-out, so the line cannot have come out when the
    // request gave up.
    QVERIFY2(shownAfterMs < 100, qPrintable(QString::number(shownAfterMs)));
    // Still waiting for its reply, so no flush at exit can have pushed the line out.
    QCOMPARE(child.state(), QProcess::Running);
}

// Nobody reads the trace (a terminal stopped with Ctrl-S, an unread pipe): the request
// still times out when it should. What the output cannot take is dropped beyond a
// bound, and once the output is read again one line says how much.
void TestAccountClient::stalledOutputHoldsNothingUp()
{
    // About ten MiB of trace, more than may wait for the output.
    constexpr int kFloodLines = 100000;
    // The silent server makes the child's request wait for the whole reply time-out.
    m_server.setDefaultAction(Action::silent());
    // One second, so "request failed" is due after about a second.
    m_env.setSetting(QStringLiteral("net/reply_timeout_ms"), 1000);
    int ends[2];
    // Non-blocking for now so that the filling loop stops at EAGAIN instead of hanging; O_CLOEXEC
    // keeps both ends out of the child except through the dup2 below.
    QCOMPARE(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    const int readEnd = ends[0];
    const int writeEnd = ends[1];
    // Closes the read end on any way out; the write end is closed right after the child starts.
    const auto closeRead = qScopeGuard([readEnd] { ::close(readEnd); });
    // Full before the child's first line.
    const QByteArray filler = QByteArray(PIPE_BUF - 1, 'x') + '\n';
    int filled = 0;
    // Each write is PIPE_BUF bytes, which a pipe takes whole or not at all, so the loop ends when
    // one more would not fit; filled counts the writes.
    while (::write(writeEnd, filler.constData(), size_t(filler.size())) == filler.size()) {
        ++filled;
    }
    // Blocking again, so the child's writes to a full pipe would wait instead of failing.
    QVERIFY(fcntl(writeEnd, F_SETFL, fcntl(writeEnd, F_GETFL) & ~O_NONBLOCK) == 0);

    QProcess child;
    // Qt's own standard output setup is left to the null device and then replaced in the child by
    // the pipe.
    child.setStandardOutputFile(QProcess::nullDevice());
    // dup2 leaves FD_CLOEXEC off the new descriptor, so the pipe stays the child's standard output
    // after exec.
    child.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    // readChild reads the child's standard error, where its status and error lines go.
    child.setReadChannel(QProcess::StandardError);
    // The argument asks the child for this many flood lines of trace.
    child.start(QStringLiteral(REQUEST_CHILD), {QString::number(kFloodLines)});
    ::close(writeEnd);
    // Kills the child on any way out, so a failed check does not leave it running.
    const auto stop = qScopeGuard([&child] {
        child.kill();
        child.waitForFinished(5000);
    });
    // The request reaches the server although the child's standard output cannot take a byte.
    QVERIFY(m_server.waitForRequests(1, 10000));
    qint64 failedAfterMs = 0;
    // Standard error is read while the pipe stays full.
    QByteArray said = readChild(child, "request failed\n", failedAfterMs);
    QVERIFY2(said.contains("request failed\n"), said.constData());
    // About the one-second reply time-out, not held up by the blocked trace.
    QVERIFY2(failedAfterMs < 2000, qPrintable(QString::number(failedAfterMs)));
    // Nor does the trace that waits hold up the error detail.
    const QByteArray detail = "scl notice: no reply: timed out\n";
    // The detail may have come in the same read or may still follow.
    if (!said.contains(detail)) {
        qint64 detailAfterMs = 0;
        said += readChild(child, detail, detailAfterMs);
    }
    QVERIFY2(said.contains(detail), said.constData());
    // Nothing but these two lines came on standard error.
    QCOMPARE(said.replace(detail, QByteArray()), QByteArray("request failed\n"));

    // Read at last: what waited, the count of what did not, and what follows.
    QByteArray traced = readPipe(readEnd, "줄을 버렸습니다\n", 30000);
    // A line on standard input tells the child to end.
    child.write("\n");
    QVERIFY(child.waitForBytesWritten(10000));
    // Read until the child's last line; the child closes its end when it exits.
    traced += readPipe(readEnd, "request child ended\n", 30000);
    QVERIFY(child.waitForFinished(10000));
    // The filler comes out first and whole, so nothing the child wrote got in front of it.
    QCOMPARE(traced.left(filled * filler.size()), filler.repeated(filled));
    // Past the filler: the start line, the flood lines that were kept, the drop count, the end
    // line.
    QList<QByteArray> lines = traced.mid(filled * filler.size()).split('\n');
    // The text ends with a newline, so split leaves an empty last piece.
    QCOMPARE(lines.takeLast(), QByteArray());
    QVERIFY(lines.size() >= 3);
    // Written before the flood, so it is kept.
    QCOMPARE(lines.takeFirst(), QByteArray("request child started"));
    QCOMPARE(lines.takeLast(), QByteArray("request child ended"));
    // The line just before the end line gives the count of dropped lines.
    const QByteArray dropped = lines.takeLast();
    const qsizetype kept = lines.size();
    QVERIFY(kept > 0);
    // The kept flood lines run without a gap from 0, so only the newest lines were dropped.
    for (qsizetype i = 0; i < kept; ++i) {
        QCOMPARE(lines[i], QStringLiteral("flood %1 ").arg(i).leftJustified(100, QLatin1Char('.')).toUtf8());
    }
    // Besides the flood's other lines, the request's own lines went.
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("^트레이스: 출력이 막혀 (\\d+)줄을 버렸습니다$"))
            .match(QString::fromUtf8(dropped));
    // The count line must match the pattern, with the number in its only group.
    QVERIFY2(count.hasMatch(), dropped.constData());
    // At least every flood line that was not kept is counted.
    QVERIFY(count.captured(1).toLongLong() >= kFloodLines - kept);
}

// No GUI application: the client and the fake server need only an event loop.
QTEST_GUILESS_MAIN(TestAccountClient)
#include "tst_account_client.moc"
