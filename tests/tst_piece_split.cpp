/*
 * Checks how Socket_Client::divide_msg cuts a joined message into pieces sized in CP949 bytes,
 * each piece compared after Codec::toCp949. By the expected data, up to 80 bytes stays one piece.
 * Longer text goes out in ASCII pieces of 79 bytes, although a two-byte character starting at byte
 * 79 still fits. The trailing "%n" is dropped, leading blanks go while trailing ones stay, a
 * character CP949 lacks counts as one "?" byte, and empty text still gives one empty piece.
 */
#include "codec.h"
#include "socket_client.h"

#include <QtTest>

// The split works on the text as the batch joined it: every line followed by "%n".
// Expected pieces are the CP949 bytes that go on the wire.
class TestPieceSplit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data();
    void split();
};

namespace {

// Expected bytes are written out literally, so the expected side does not depend on the codec
// under test.
const QByteArray kGa = QByteArrayLiteral("\xB0\xA1");   // 가
const QByteArray kDdom = QByteArrayLiteral("\x8C\x63"); // 똠

} // namespace

void TestPieceSplit::split_data()
{
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QList<QByteArray>>("pieces");

    // 80 bytes of text plus the closing "%n" is one piece, and that final "%n" is not sent.
    QTest::newRow("exactly 80 bytes") << QStringLiteral("a").repeated(80) + QStringLiteral("%n")
                                      << QList<QByteArray>{QByteArray(80, 'a')};
    // 81 bytes split 79 + 2, not 80 + 1.
    QTest::newRow("81 ASCII") << QStringLiteral("a").repeated(81) + QStringLiteral("%n")
                              << QList<QByteArray>{QByteArray(79, 'a'), QByteArray(2, 'a')};
    // 79 + 79 uses all 158 bytes, so no empty third piece follows.
    QTest::newRow("158 ASCII, no empty third piece")
        << QStringLiteral("a").repeated(158) + QStringLiteral("%n")
        << QList<QByteArray>{QByteArray(79, 'a'), QByteArray(79, 'a')};
    // 41 syllables are 82 bytes: 40 of them fill 80 bytes, and the last goes alone.
    QTest::newRow("41 syllables") << QStringLiteral("가").repeated(41) + QStringLiteral("%n")
                                  << QList<QByteArray>{kGa.repeated(40), kGa};
    // 1 + 39 × 2 = 79 bytes; the 40th syllable would reach 81, so it starts the next piece.
    QTest::newRow("one ASCII then 40 syllables")
        << QStringLiteral("a") + QStringLiteral("가").repeated(40) + QStringLiteral("%n")
        << QList<QByteArray>{QByteArrayLiteral("a") + kGa.repeated(39), kGa};
    // A syllable starting at byte 79 fits, taking bytes 79-80.
    QTest::newRow("syllable from 78 closes at 80")
        << QStringLiteral("a").repeated(78) + QStringLiteral("가b%n")
        << QList<QByteArray>{QByteArray(78, 'a') + kGa, QByteArrayLiteral("b")};
    QTest::newRow("leading blanks dropped, trailing blanks of last line kept")
        << QStringLiteral(" \t first%nlast  %n") << QList<QByteArray>{QByteArrayLiteral("first%nlast  ")};
    // An inner "%n" is ordinary text and can be cut between its two characters.
    QTest::newRow("%n split across two pieces")
        << QStringLiteral("a").repeated(78) + QStringLiteral("%nbc%n")
        << QList<QByteArray>{QByteArray(78, 'a') + '%', QByteArrayLiteral("nbc")};
    QTest::newRow("character CP949 lacks counts one byte as ?")
        << QStringLiteral("é") + QStringLiteral("a").repeated(80) + QStringLiteral("%n")
        << QList<QByteArray>{QByteArrayLiteral("?") + QByteArray(78, 'a'), QByteArrayLiteral("aa")};
    // The emoji is one "?" although it takes two UTF-16 units, so 1 + 79 = 80 bytes fit in one
    // piece.
    QTest::newRow("emoji counts one byte as ?")
        << QStringLiteral("😀") + QStringLiteral("a").repeated(79) + QStringLiteral("%n")
        << QList<QByteArray>{QByteArrayLiteral("?") + QByteArray(79, 'a')};
    QTest::newRow("똠 is two bytes 8C 63") << QStringLiteral("똠").repeated(41) + QStringLiteral("%n")
                                           << QList<QByteArray>{kDdom.repeated(40), kDdom};
    QTest::newRow("empty text is one empty piece") << QString() << QList<QByteArray>{QByteArray()};
}

void TestPieceSplit::split()
{
    QFETCH(QString, joined);
    QFETCH(QList<QByteArray>, pieces);

    QList<QByteArray> actual;
    // Pieces are encoded one by one, so each must be a complete CP949 string.
    for (const QString &piece : Socket_Client().divide_msg(joined)) {
        actual << Codec::toCp949(piece);
    }
    QCOMPARE(actual, pieces);
}

QTEST_APPLESS_MAIN(TestPieceSplit)
#include "tst_piece_split.moc"
