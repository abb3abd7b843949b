/*
 * Checks the SMS gateway client against a local fake gateway. Each test puts the host, port and
 * time-outs into the test environment and scripts the fake's answers. It then drives Socket_Client
 * through prepare, new_start and setReceiver_Data, in that order, and compares the exact bytes the
 * fake received, the replies the client kept and any GatewayError thrown. Before each test, init
 * waits for the fake to go idle and empties its record, so every test sees only its own
 * connections.
 */
#include "closedport.h"
#include "fakegateway.h"
#include "fakeresolver.h"
#include "hostconnect.h"
#include "recorders.h"
#include "socket_client.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtTest>

#include <unistd.h>

class TestGatewayClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void lines_data();
    void lines();
    void everyReplyKept_data();
    void everyReplyKept();
    void modeSticksBetweenBatches();
    void refusedBeforeAnyByte_data();
    void refusedBeforeAnyByte();
    void unreachableGateway();
    void lookupCountsAgainstConnectTimeOut_data();
    void lookupCountsAgainstConnectTimeOut();
    void closeAfterSecondLine();
    void silenceTimesOut();
    void batchWithoutNewStart_data();
    void batchWithoutNewStart();
    void traceCarriesNoText();

private:
    // A client set up as the send card does it, with the callback number given.
    static void prepare(Socket_Client &client, const QStringList &messages, const QString &callback);

    // Settings the client reads, such as the gateway host, port and time-outs. Tests that change
    // them do so before building the client.
    TestEnvironment m_env;
    // One fake gateway object serves every test. It records lines, raw bytes and connection
    // counts, and it answers from the script set by setScript.
    FakeGateway m_gateway;
};

namespace {

// Callback number used by most tests. line() writes the same digits as cbnumb, so changing one
// means changing the other.
const QString kCallback = QStringLiteral("0212345678");

// Builds one expected request line without its CR LF. The receiver is split into code and rnumb:
// 0111234567 gives code 11 and rnumb 1234567, and 01912345678 gives 19 and 12345678. The ending
// carries the send-mode fields.
QByteArray line(const QByteArray &code, const QByteArray &rnumb, const QByteArray &msg, const QByteArray &ending)
{
    return "cmd=SMS_SINGLE&code=" + code + "&rnumb=" + rnumb + "&cbnumb=0212345678&sender=corvella&msg=" + msg +
           ending;
}

// Ending expected when setIs_Reserve(true) was set before new_start. With false, the ending is
// sndtype=R plus the rdate given to setReserve_date.
const QByteArray kImmediate = QByteArrayLiteral("&sndtype=D&issoon=A");

} // namespace

void TestGatewayClient::init()
{
    // A zero port means there is no fake to talk to, so every later check would be meaningless.
    QVERIFY(m_gateway.port() != 0);
    m_env.setSetting(QStringLiteral("gateway/host"), QStringLiteral("127.0.0.1"));
    m_env.setSetting(QStringLiteral("gateway/port"), m_gateway.port());
    // A reply time-out long enough for a loaded machine. silenceTimesOut lowers it for its own
    // run.
    m_env.setSetting(QStringLiteral("net/reply_timeout_ms"), 3000);
    // Drops any reply script a previous test left on the shared fake.
    m_gateway.setScript({});
    // A connection of the previous test that is still closing must not count for this one.
    QVERIFY(m_gateway.waitUntilIdle());
    m_gateway.clear();
}

// Gives the client what every batch needs before new_start. The sender set here reappears as the
// sender field that line() expects.
void TestGatewayClient::prepare(Socket_Client &client, const QStringList &messages, const QString &callback)
{
    client.setSender(QStringLiteral("corvella"));
    client.setSender_num(callback);
    client.setMessage(messages);
}

// The messages are paired with the receivers by index: messages[i] is the text for receivers[i].
// That is why the last row sends the letters only to the first receiver and the syllables only to
// the second. The expected lines follow the receivers in order, each piece in turn.
void TestGatewayClient::lines_data()
{
    QTest::addColumn<bool>("immediate");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("receivers");
    QTest::addColumn<QList<QByteArray>>("expected");

    const QByteArray reserved = QByteArrayLiteral("&sndtype=R&rdate=202612241830");
    QTest::newRow("immediate, Hangul in CP949")
        << true << QStringList{QStringLiteral("안녕 똠")} << QStringList{QStringLiteral("0111234567")}
        << QList<QByteArray>{line("11", "1234567", "\xBE\xC8\xB3\xE7 \x8C\x63", kImmediate)};
    QTest::newRow("reserved ending")
        << false << QStringList{QStringLiteral("hi")} << QStringList{QStringLiteral("01912345678")}
        << QList<QByteArray>{line("19", "12345678", "hi", reserved)};
    // Runs of line breaks collapse into one %n, and leading and trailing breaks disappear:
    // "\nfirst\n\n\nsecond\n" becomes first%nsecond.
    QTest::newRow("empty lines vanish, final %n dropped")
        << true << QStringList{QStringLiteral("\nfirst\n\n\nsecond\n")} << QStringList{QStringLiteral("0161234567")}
        << QList<QByteArray>{line("16", "1234567", "first%nsecond", kImmediate)};
    // CR, tab and the control character are removed, while CR LF still counts as one break:
    // "a\rb\tc\x01d\r\ne" becomes abcd%ne.
    QTest::newRow("CR and control characters dropped")
        << true << QStringList{QStringLiteral("a\rb\tc\x01" "d\r\ne")} << QStringList{QStringLiteral("0171234567")}
        << QList<QByteArray>{line("17", "1234567", "abcd%ne", kImmediate)};
    QTest::newRow("receiver trimmed")
        << true << QStringList{QStringLiteral("x")} << QStringList{QStringLiteral(" 0181234567 ")}
        << QList<QByteArray>{line("18", "1234567", "x", kImmediate)};
    // An empty text still produces one line, with an empty msg field, rather than no line at all.
    QTest::newRow("empty text sends one empty message")
        << true << QStringList{QString()} << QStringList{QStringLiteral("0111234567")}
        << QList<QByteArray>{line("11", "1234567", "", kImmediate)};
    // Each character with no CP949 code becomes one ?. The emoji is a surrogate pair in the
    // QString, yet it also yields a single ?.
    QTest::newRow("characters CP949 lacks sent as ?")
        << true << QStringList{QStringLiteral("é😀")} << QStringList{QStringLiteral("0111234567")}
        << QList<QByteArray>{line("11", "1234567", "??", kImmediate)};
    // 158 ASCII letters come out as two pieces of 79 each.
    QTest::newRow("158 ASCII gives two lines")
        << true << QStringList{QStringLiteral("a").repeated(158)} << QStringList{QStringLiteral("0111234567")}
        << QList<QByteArray>{line("11", "1234567", QByteArray(79, 'a'), kImmediate),
                             line("11", "1234567", QByteArray(79, 'a'), kImmediate)};
    // 81 letters split into 79 + 2 bytes, while 41 two-byte syllables split into 40 + 1, the first
    // piece being 80 bytes.
    QTest::newRow("two receivers of two pieces give four lines")
        << true << QStringList{QStringLiteral("a").repeated(81), QStringLiteral("가").repeated(41)}
        << QStringList{QStringLiteral("0111234567"), QStringLiteral("01612345678")}
        << QList<QByteArray>{line("11", "1234567", QByteArray(79, 'a'), kImmediate),
                             line("11", "1234567", "aa", kImmediate),
                             line("16", "12345678", QByteArray("\xB0\xA1").repeated(40), kImmediate),
                             line("16", "12345678", "\xB0\xA1", kImmediate)};
}

void TestGatewayClient::lines()
{
    QFETCH(bool, immediate);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, receivers);
    QFETCH(QList<QByteArray>, expected);

    Socket_Client client;
    // The data column is true for the rows expecting kImmediate, and it is passed straight into
    // setIs_Reserve.
    client.setIs_Reserve(immediate);
    // The date is set in every row, but only the reserved ending shows it.
    client.setReserve_date(QStringLiteral("202612241830"));
    prepare(client, messages, kCallback);
    client.new_start();
    // With the default script, the batch result here is the string 0.
    QCOMPARE(client.setReceiver_Data(receivers), QStringLiteral("0"));
    // The fake may still be reading when setReceiver_Data returns. Waiting for the close means its
    // record is complete before the comparisons.
    QVERIFY(m_gateway.waitForClosedConnections(1, 5000));
    QCOMPARE(m_gateway.lines(), expected);
    // Nothing travels but the lines, each ended by CR LF.
    QCOMPARE(m_gateway.received(), expected.join("\r\n") + "\r\n");
}

void TestGatewayClient::everyReplyKept_data()
{
    QTest::addColumn<int>("splitReplyDelayMs");
    QTest::newRow("replies arrive whole") << 0;
    QTest::newRow("replies arrive in two halves") << 50;
}

void TestGatewayClient::everyReplyKept()
{
    QFETCH(int, splitReplyDelayMs);

    // The first list scripts four answers, matching the four lines that two receivers with two
    // 81-letter pieces produce. The split delay from the data row is passed as the last value.
    m_gateway.setScript({{0, -300, 70000, -1}, -1, -1, splitReplyDelayMs});
    Socket_Client client;
    prepare(client, {QStringLiteral("a").repeated(81), QStringLiteral("b").repeated(81)}, kCallback);
    client.new_start();
    // The batch result is -1 here, not 0, yet the client still keeps every answer.
    QCOMPARE(client.setReceiver_Data({QStringLiteral("0111234567"), QStringLiteral("0171234567")}),
             QStringLiteral("-1"));
    const QList<QStringList> expected{{QStringLiteral("0"), QStringLiteral("-300")},
                                      {QStringLiteral("70000"), QStringLiteral("-1")}};
    // Replies are grouped per receiver, two each, in the order they came back, whether they
    // arrived whole or in halves.
    QCOMPARE(client.replies(), expected);
    QCOMPARE(m_gateway.lines().size(), 4);
}

// Each new_start opens its own connection. The send mode in force at the time decides the ending
// of that batch's lines, and it carries over to later batches until changed.
void TestGatewayClient::modeSticksBetweenBatches()
{
    Socket_Client client;
    prepare(client, {QStringLiteral("m")}, kCallback);
    client.setIs_Reserve(false);
    client.setReserve_date(QStringLiteral("202701010000"));
    const QStringList receiver{QStringLiteral("0111234567")};
    for (int batch = 0; batch < 2; ++batch) {
        client.new_start();
        client.setReceiver_Data(receiver);
    }
    client.setIs_Reserve(true);
    client.new_start();
    client.setReceiver_Data(receiver);

    const QByteArray reserved = QByteArrayLiteral("&sndtype=R&rdate=202701010000");
    const QList<QByteArray> expected{line("11", "1234567", "m", reserved), line("11", "1234567", "m", reserved),
                                     line("11", "1234567", "m", kImmediate)};
    QCOMPARE(m_gateway.lines(), expected);
    // Three batches give three connections, one per new_start.
    QCOMPARE(m_gateway.connections(), 3);
}

void TestGatewayClient::refusedBeforeAnyByte_data()
{
    QTest::addColumn<QStringList>("receivers");
    QTest::addColumn<QString>("callback");
    QTest::addColumn<int>("messageCount");

    // Every row must be refused before anything reaches the fake: a carrier code of 010, a bad
    // second receiver, a wrong digit count, a letter or blank in a receiver, a bad callback
    // number, or more receivers than messages.
    QTest::newRow("carrier 010") << QStringList{QStringLiteral("0101234567")} << kCallback << 1;
    QTest::newRow("second receiver invalid")
        << QStringList{QStringLiteral("0111234567"), QStringLiteral("019123")} << kCallback << 2;
    // After 011 there are 9 digits here. The accepted receivers have 7 or 8.
    QTest::newRow("receiver of 9 further digits") << QStringList{QStringLiteral("011123456789")} << kCallback << 1;
    QTest::newRow("letter in receiver") << QStringList{QStringLiteral("011123456a")} << kCallback << 1;
    QTest::newRow("blank inside receiver") << QStringList{QStringLiteral("011 1234567")} << kCallback << 1;
    QTest::newRow("13-digit callback") << QStringList{QStringLiteral("0111234567")}
                                       << QStringLiteral("0123456789012") << 1;
    QTest::newRow("dash in callback") << QStringList{QStringLiteral("0111234567")} << QStringLiteral("02-1234") << 1;
    // Two receivers but one message, so the second receiver has no text to pair with.
    QTest::newRow("receiver without message")
        << QStringList{QStringLiteral("0111234567"), QStringLiteral("0161234567")} << kCallback << 1;
}

void TestGatewayClient::refusedBeforeAnyByte()
{
    QFETCH(QStringList, receivers);
    QFETCH(QString, callback);
    QFETCH(int, messageCount);

    Socket_Client client;
    // messageCount copies of the same text, one per receiver the row means to be valid.
    prepare(client, QStringList(messageCount, QStringLiteral("text")), callback);
    client.new_start();
    QVERIFY_THROWS_EXCEPTION(GatewayError, client.setReceiver_Data(receivers));
    // A refusal leaves no replies behind in the client.
    QVERIFY(client.replies().isEmpty());
    // Once the refused connection is closed, everything it sent has been read.
    QVERIFY(m_gateway.waitForClosedConnections(1, 5000));
    // Not even part of a line may have been written.
    QCOMPARE(m_gateway.received(), QByteArray());
}

void TestGatewayClient::unreachableGateway()
{
    // A port with nothing listening, so the connect attempt fails.
    m_env.setSetting(QStringLiteral("gateway/port"), closedPort());

    Socket_Client client;
    prepare(client, {QStringLiteral("x")}, kCallback);
    QVERIFY_THROWS_EXCEPTION(GatewayError, client.new_start());
    // Without a connection from new_start, the batch call throws as well instead of sending.
    QVERIFY_THROWS_EXCEPTION(GatewayError, client.setReceiver_Data({QStringLiteral("0111234567")}));
}

void TestGatewayClient::lookupCountsAgainstConnectTimeOut_data()
{
    // Rows of resolver, host and whether the connect is expected to succeed.
    addLookupRows(QStringLiteral("gateway.corvella.test"));
}

// The whole connect, name lookup included, ends within net/connect_timeout_ms.
void TestGatewayClient::lookupCountsAgainstConnectTimeOut()
{
    QFETCH(HostLookup::Resolver, resolver);
    QFETCH(QString, host);
    QFETCH(bool, connects);

    HostLookup::setResolver(resolver);
    // The guard also runs when a QVERIFY or QCOMPARE returns early. Later tests therefore never
    // inherit the test resolver.
    const auto restore = qScopeGuard([] { HostLookup::setResolver(nullptr); });
    m_env.setSetting(QStringLiteral("gateway/host"), host);
    // The 500 ms connect time-out covers lookup and connect together. The 1500 ms bound below
    // leaves room for scheduling delays.
    m_env.setSetting(QStringLiteral("net/connect_timeout_ms"), 500);
    // One scripted answer for the single line the connecting rows send.
    m_gateway.setScript({{0}});

    Socket_Client client;
    prepare(client, {QStringLiteral("x")}, kCallback);
    QElapsedTimer clock;
    clock.start();
    if (connects) {
        client.new_start();
        QCOMPARE(client.setReceiver_Data({QStringLiteral("0111234567")}), QStringLiteral("0"));
    } else {
        QVERIFY_THROWS_EXCEPTION(GatewayError, client.new_start());
        // A failed lookup or connect must not let any line reach the fake.
        QVERIFY(m_gateway.lines().isEmpty());
    }
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
}

void TestGatewayClient::closeAfterSecondLine()
{
    // 200 letters make three pieces (79 + 79 + 42). The script stops the fake after the second
    // line, so only two lines arrive.
    m_gateway.setScript({{0, -1}, 2, -1});
    Socket_Client client;
    prepare(client, {QStringLiteral("a").repeated(200)}, kCallback);
    client.new_start();
    try {
        client.setReceiver_Data({QStringLiteral("0111234567")});
        QFAIL("the broken batch was reported as sent");
    } catch (const GatewayError &error) {
        const QList<QStringList> expected{{QStringLiteral("0"), QStringLiteral("-1")}};
        // The error carries the replies gathered before the break, and the client keeps the same
        // list.
        QCOMPARE(error.replies(), expected);
        QCOMPARE(client.replies(), expected);
    }
    QCOMPARE(m_gateway.lines().size(), 2);
}

void TestGatewayClient::silenceTimesOut()
{
    m_env.setSetting(QStringLiteral("net/reply_timeout_ms"), 300);
    // No answers are scripted. The client has to give up after net/reply_timeout_ms rather than
    // waiting indefinitely.
    m_gateway.setScript({{}, -1, 1});
    Socket_Client client;
    // 81 letters make two lines.
    prepare(client, {QStringLiteral("a").repeated(81)}, kCallback);
    client.new_start();
    QElapsedTimer clock;
    clock.start();
    try {
        client.setReceiver_Data({QStringLiteral("0111234567")});
        QFAIL("a silent gateway was reported as answering");
    } catch (const GatewayError &error) {
        const QList<QStringList> expected{{QStringLiteral("0")}};
        QCOMPARE(error.replies(), expected);
    }
    // The time-out set here, not the one of the other tests, with room for a loaded machine.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    // Both lines still reach the fake before the wait for answers times out.
    QCOMPARE(m_gateway.lines().size(), 2);
}

// A batch needs its own new_start. A connection from an earlier batch does not count.
void TestGatewayClient::batchWithoutNewStart_data()
{
    QTest::addColumn<bool>("usedBefore");
    QTest::newRow("never connected") << false;
    QTest::newRow("connection used by the previous batch") << true;
}

void TestGatewayClient::batchWithoutNewStart()
{
    QFETCH(bool, usedBefore);

    Socket_Client client;
    prepare(client, {QStringLiteral("x")}, kCallback);
    if (usedBefore) {
        client.new_start();
        client.setReceiver_Data({QStringLiteral("0111234567")});
        QVERIFY(m_gateway.waitForClosedConnections(1, 5000));
        // Only the second attempt may be judged, so the first batch's bytes are forgotten.
        m_gateway.clear();
    }
    QVERIFY_THROWS_EXCEPTION(GatewayError, client.setReceiver_Data({QStringLiteral("0111234567")}));
    // Once the fake is idle, nothing late can still arrive for the check below.
    QVERIFY(m_gateway.waitUntilIdle());
    QCOMPARE(m_gateway.received(), QByteArray());
}

void TestGatewayClient::traceCarriesNoText()
{
    // The recovery SMS carries a password in its text.
    const QString secret = QStringLiteral("pw-Secret-4711");
    // Both streams are captured before the client exists, so messages from construction, sending
    // and teardown are all included.
    CapturedOutput out(STDOUT_FILENO);
    CapturedOutput err(STDERR_FILENO);
    {
        m_gateway.setScript({{0}, 1, -1});
        // The client is destroyed at the closing brace, before the captured text is read.
        Socket_Client client;
        // In CP949 the text is 11 + 14 + 72 = 97 bytes, so it needs more than one piece, and the
        // password lies in the first.
        prepare(client, {QStringLiteral("비밀번호는 ") + secret + QStringLiteral(" 입니다 ").repeated(9)}, kCallback);
        client.new_start();
        try {
            client.setReceiver_Data({QStringLiteral("0111234567")});
        } catch (const GatewayError &) {
        }
    }
    const QByteArray traced = out.text() + err.text();

    // The password did travel on the wire, so its absence from the trace comes from the trace
    // itself and not from nothing having been sent.
    QVERIFY(m_gateway.received().contains(secret.toLatin1()));
    // An empty trace would pass the check below without proving anything.
    QVERIFY(!traced.isEmpty());
    QVERIFY2(!traced.contains(secret.toLatin1()), traced.constData());
}

QTEST_GUILESS_MAIN(TestGatewayClient)
#include "tst_gateway_client.moc"
