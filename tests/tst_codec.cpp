/*
 * Table-driven tests for Codec's conversions between QString and both code page 949 bytes and
 * modified UTF-8, and for Trace::maskRequest. Each encoding case checks encoding, the predicted
 * byte length and, where nothing was replaced by '?', decoding back to the same text. Decoders
 * return an optional, and malformed modified UTF-8 must yield none.
 */
#include "codec.h"
#include "trace.h"

#include <QtTest>

class TestCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cp949_data();
    void cp949();
    void modifiedUtf8_data();
    void modifiedUtf8();
    void malformedModifiedUtf8_data();
    void malformedModifiedUtf8();
    void maskRequest_data();
    void maskRequest();
};

void TestCodec::cp949_data()
{
    // A character with no code page 949 form becomes a single '?', even an emoji made of two
    // UTF-16 units, while a lone surrogate also becomes '?'. The explicit size 4 keeps the
    // trailing NUL in the expected bytes.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("abc 1") << QByteArray("abc 1");
    QTest::newRow("syllable") << QStringLiteral("가") << QByteArray("\xB0\xA1");
    QTest::newRow("syllable outside KS X 1001") << QStringLiteral("똠") << QByteArray("\x8C\x63");
    QTest::newRow("accented letter lacks") << QStringLiteral("é") << QByteArray("?");
    QTest::newRow("emoji lacks") << QStringLiteral("a😀b") << QByteArray("a?b");
    QTest::newRow("mixed") << QStringLiteral("a가b") << QByteArray("a\xB0\xA1" "b");
    QTest::newRow("lone surrogate lacks") << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("가"))
                                          << QByteArray("a?\xB0\xA1");
    QTest::newRow("NUL and control characters pass") << QString(QStringLiteral("a\tb") + QChar(0))
                                                     << QByteArray("a\tb\0", 4);
}

void TestCodec::cp949()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Codec::toCp949(text), bytes);
    // cp949Length must agree with the real encoded size, '?' replacements included.
    QCOMPARE(Codec::cp949Length(text), bytes.size());
    // Where '?' replaced a character, the original is lost, so only lossless rows are decoded
    // back.
    if (!bytes.contains('?')) {
        // value_or turns a failed decode into a marker string that shows up in the comparison.
        QCOMPARE(Codec::fromCp949(bytes).value_or(QStringLiteral("<invalid>")), text);
    }
}

void TestCodec::modifiedUtf8_data()
{
    // NUL must come out as two bytes rather than a zero byte, and a character outside the basic
    // plane as two surrogates of three bytes each, so every row round-trips.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("exit") << QStringLiteral("cmd=exit") << QByteArray("cmd=exit");
    QTest::newRow("hangul is three bytes") << QStringLiteral("가") << QByteArray("\xEA\xB0\x80");
    QTest::newRow("nul") << QString(QChar(0)) << QByteArray("\xC0\x80");
    QTest::newRow("two-byte") << QStringLiteral("é") << QByteArray("\xC3\xA9");
    QTest::newRow("emoji as two surrogates") << QStringLiteral("😀") << QByteArray("\xED\xA0\xBD\xED\xB8\x80");
}

void TestCodec::modifiedUtf8()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Codec::toModifiedUtf8(text), bytes);
    QCOMPARE(Codec::fromModifiedUtf8(bytes).value_or(QStringLiteral("<invalid>")), text);
}

void TestCodec::malformedModifiedUtf8_data()
{
    // A raw zero byte, a stray continuation byte, a cut sequence and the four-byte form are each
    // refused whole rather than partly decoded.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("raw nul") << QByteArray("a\0b", 3);
    QTest::newRow("lone continuation") << QByteArray("\x80");
    QTest::newRow("cut three-byte") << QByteArray("\xEA\xB0");
    QTest::newRow("four-byte form") << QByteArray("\xF0\x9F\x98\x80");
}

void TestCodec::malformedModifiedUtf8()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!Codec::fromModifiedUtf8(bytes).has_value());
}

void TestCodec::maskRequest_data()
{
    // Values of passwd, jumin, hint, resident_num, answer and passwd_hint become "****", empty
    // values included. Matching is on the key only, so a key without '=' stays unchanged, and a
    // secret key name used as a value is not masked. Empty pairs and their '&' separators are
    // kept.
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("traced");
    QTest::newRow("login") << QStringLiteral("cmd=member_login&id=kim&passwd=secret")
                           << QStringLiteral("cmd=member_login&id=kim&passwd=****");
    QTest::newRow("hint and answer") << QStringLiteral("cmd=member_answer&jumin=8001011234567&hint=q")
                                     << QStringLiteral("cmd=member_answer&jumin=****&hint=****");
    QTest::newRow("registration") << QStringLiteral("cmd=member_reg&passwd=p&resident_num=1&answer=a&sex=남")
                                  << QStringLiteral("cmd=member_reg&passwd=****&resident_num=****&answer=****&sex=남");
    QTest::newRow("hint question of a registration")
        << QStringLiteral("cmd=member_modify&id=kim&passwd_hint=첫 학교는?&answer=서울")
        << QStringLiteral("cmd=member_modify&id=kim&passwd_hint=****&answer=****");
    QTest::newRow("nothing secret") << QStringLiteral("cmd=charge&tel_grp=011&tel_no=1234567")
                                    << QStringLiteral("cmd=charge&tel_grp=011&tel_no=1234567");
    QTest::newRow("secret first") << QStringLiteral("passwd=p&id=kim") << QStringLiteral("passwd=****&id=kim");
    QTest::newRow("empty secret last") << QStringLiteral("cmd=x&id=kim&passwd=")
                                       << QStringLiteral("cmd=x&id=kim&passwd=****");
    QTest::newRow("secret holding =") << QStringLiteral("cmd=x&passwd=a=b&id=kim")
                                      << QStringLiteral("cmd=x&passwd=****&id=kim");
    QTest::newRow("key without value") << QStringLiteral("cmd=x&passwd&id=kim")
                                       << QStringLiteral("cmd=x&passwd&id=kim");
    QTest::newRow("empty pairs") << QStringLiteral("cmd=x&&passwd=p&") << QStringLiteral("cmd=x&&passwd=****&");
    QTest::newRow("secret name as a value")
        << QStringLiteral("cmd=x&id=passwd&hint=") << QStringLiteral("cmd=x&id=passwd&hint=****");
    QTest::newRow("empty") << QString() << QString();
}

void TestCodec::maskRequest()
{
    QFETCH(QString, request);
    QFETCH(QString, traced);
    QCOMPARE(Trace::maskRequest(request), traced);
}

// No application object is needed, since only strings and bytes are converted.
QTEST_APPLESS_MAIN(TestCodec)
#include "tst_codec.moc"
