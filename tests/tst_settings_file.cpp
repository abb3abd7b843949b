// The settings file: read once, read again when it changes, and time-outs and ports
// that are not whole numbers in range fall back to their defaults.

#include "recorders.h"
#include "settings.h"
#include "testenvironment.h"

#include <QFile>
#include <QtTest>

#include <unistd.h>

// Every slot changes keys in the settings file through m_env and puts the default back before
// comparing, so a failing check cannot leave a changed value to the slots that follow.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void changedFileIsReadAgain();
    void missingFileMeansDefaults();
    void timeouts_data();
    void timeouts();
    void ports_data();
    void ports();

private:
    TestEnvironment m_env;
};

void TestSettingsFile::changedFileIsReadAgain()
{
    // Same length, written within the same second: only the file's identity and
    // time tell the change.
    m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("10.0.0.1"));
    QCOMPARE(Settings::accountHost(), QStringLiteral("10.0.0.1"));
    m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("10.0.0.2"));
    QCOMPARE(Settings::accountHost(), QStringLiteral("10.0.0.2"));
    // Changing the port must not lose the host written earlier: the whole file is read again, not
    // just the changed key.
    m_env.setSetting(QStringLiteral("account/port"), 4711);
    QCOMPARE(Settings::accountPort(), quint16(4711));
    QCOMPARE(Settings::accountHost(), QStringLiteral("10.0.0.2"));
    // Puts the port back to 4000, the default the later port rows compare against.
    m_env.setSetting(QStringLiteral("account/port"), 4000);
}

void TestSettingsFile::missingFileMeansDefaults()
{
    const QString path = Settings::filePath();
    // The file is set aside under a new name and renamed back before any QCOMPARE, because a
    // failing comparison returns at once and would leave the file missing.
    const QString kept = path + QStringLiteral(".kept");
    QVERIFY(QFile::rename(path, kept));
    const QString host = Settings::gatewayHost();
    const int reply = Settings::replyTimeoutMs();
    QVERIFY(QFile::rename(kept, path));
    QCOMPARE(host, QStringLiteral("127.0.0.1"));
    // While the file is missing the reply time-out falls back to 30000; once it is back, the
    // file's own 10000 is read again.
    QCOMPARE(reply, 30000);
    QCOMPARE(Settings::replyTimeoutMs(), 10000);
}

// Accepted values are whole numbers from 100 to 600000 inclusive, passed through unchanged.
// Anything else gives 10000 for connect and 30000 for reply and writes one trace line naming the
// key; text holding a sign, a blank, a fraction or an overflowing number is refused too.
void TestSettingsFile::timeouts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("connect");
    QTest::addColumn<int>("reply");
    QTest::addColumn<bool>("traced");

    QTest::newRow("negative") << QVariant(-5) << 10000 << 30000 << true;
    QTest::newRow("zero") << QVariant(0) << 10000 << 30000 << true;
    QTest::newRow("text") << QVariant(QStringLiteral("soon")) << 10000 << 30000 << true;
    QTest::newRow("fraction") << QVariant(QStringLiteral("1500.5")) << 10000 << 30000 << true;
    QTest::newRow("below the least") << QVariant(99) << 10000 << 30000 << true;
    QTest::newRow("the least") << QVariant(100) << 100 << 100 << false;
    QTest::newRow("the most") << QVariant(600000) << 600000 << 600000 << false;
    QTest::newRow("above the most") << QVariant(600001) << 10000 << 30000 << true;
    QTest::newRow("far above the most") << QVariant(QStringLiteral("99999999999")) << 10000 << 30000 << true;
    QTest::newRow("leading blank") << QVariant(QStringLiteral(" 2000")) << 10000 << 30000 << true;
    QTest::newRow("plus sign") << QVariant(QStringLiteral("+2000")) << 10000 << 30000 << true;
    QTest::newRow("empty") << QVariant(QString()) << 10000 << 30000 << true;
    QTest::newRow("whole") << QVariant(2000) << 2000 << 2000 << false;
}

void TestSettingsFile::timeouts()
{
    QFETCH(QVariant, value);
    QFETCH(int, connect);
    QFETCH(int, reply);
    QFETCH(bool, traced);

    m_env.setSetting(QStringLiteral("net/connect_timeout_ms"), value);
    // Both keys get the same value, so each row checks the two defaults together.
    m_env.setSetting(QStringLiteral("net/reply_timeout_ms"), value);
    QList<int> connects;
    QList<int> replies;
    QByteArray trace;
    {
        // Standard output is captured only inside this block, which ends before the values are
        // restored so those writes cannot add trace lines.
        CapturedOutput out(STDOUT_FILENO);
        // Reading each key three times checks that the value stays the same and that the warning
        // is not repeated.
        for (int i = 0; i < 3; ++i) {
            connects << Settings::connectTimeoutMs();
            replies << Settings::replyTimeoutMs();
        }
        trace = out.text();
    }
    // Restored before the comparisons, since a failing QCOMPARE returns at once.
    m_env.setSetting(QStringLiteral("net/connect_timeout_ms"), 10000);
    m_env.setSetting(QStringLiteral("net/reply_timeout_ms"), 10000);

    QCOMPARE(connects, QList<int>(3, connect));
    QCOMPARE(replies, QList<int>(3, reply));
    // Once per key, however often it is read.
    QCOMPARE(trace.count("net/connect_timeout_ms"), traced ? 1 : 0);
    QCOMPARE(trace.count("net/reply_timeout_ms"), traced ? 1 : 0);
}

// Ports from 1 to 65535 are accepted; anything else gives 4000 and one trace line. A value cut to
// 16 bits would turn 70000 into 4464, an accepted port, so that row proves the range is checked
// first.
void TestSettingsFile::ports_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("traced");

    QTest::newRow("zero") << QVariant(0) << 4000 << true;
    QTest::newRow("text") << QVariant(QStringLiteral("abc")) << 4000 << true;
    QTest::newRow("negative") << QVariant(-1) << 4000 << true;
    QTest::newRow("above the most, not cut to 16 bits") << QVariant(70000) << 4000 << true;
    QTest::newRow("the least") << QVariant(1) << 1 << false;
    QTest::newRow("the most") << QVariant(65535) << 65535 << false;
    QTest::newRow("a port") << QVariant(4711) << 4711 << false;
}

void TestSettingsFile::ports()
{
    QFETCH(QVariant, value);
    QFETCH(int, port);
    QFETCH(bool, traced);

    m_env.setSetting(QStringLiteral("account/port"), value);
    m_env.setSetting(QStringLiteral("gateway/port"), value);
    QList<int> accounts;
    QList<int> gateways;
    QByteArray trace;
    {
        CapturedOutput out(STDOUT_FILENO);
        for (int i = 0; i < 3; ++i) {
            // Both ways of reading the account port must agree, which gives six entries for the
            // three passes.
            accounts << Settings::accountPort() << Settings::accountServer().port;
            gateways << Settings::gatewayPort();
        }
        trace = out.text();
    }
    m_env.setSetting(QStringLiteral("account/port"), 4000);
    m_env.setSetting(QStringLiteral("gateway/port"), 4000);

    QCOMPARE(accounts, QList<int>(6, port));
    QCOMPARE(gateways, QList<int>(3, port));
    QCOMPARE(trace.count("account/port"), traced ? 1 : 0);
    QCOMPARE(trace.count("gateway/port"), traced ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
