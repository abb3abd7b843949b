/*
 * Data-driven Qt tests of three MessageRules functions. divide_msg cuts a text into pieces and
 * prints one count line per cut. balanceAfter takes the balance and price as text and subtracts
 * price times recipients times pieces. recipients splits a comma-separated field into numbers.
 * Each test slot reads its row from the matching _data slot through QFETCH, so column names and
 * types must match the fetches exactly. No widget is built, so QTEST_APPLESS_MAIN runs the slots
 * without an application object.
 */
#include "messagerules.h"
#include "recorders.h"

#include <QtTest>

#include <limits>
#include <unistd.h>

// The log split, the charge arithmetic and the recipient list of the send road.
class TestSendRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void logSplit_data();
    void logSplit();
    void charge_data();
    void charge();
    void recipients_data();
    void recipients();
};

void TestSendRules::logSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("pieceLengths");
    QTest::addColumn<QString>("traced");

    // The rows fix the limit. 80 one-unit characters stay whole, but 81 are cut into 79 and 2, so
    // a cut piece stops one unit short of 80. The 40 syllables of the syllable row are traced as
    // 80, so each syllable counts two, and 41 syllables are cut into 40 and 1.
    QTest::newRow("80 bytes whole") << QString(80, u'a') << QList<int>{80} << "";
    QTest::newRow("81 ASCII: 79 and 2") << QString(81, u'a') << QList<int>{79, 2} << "카운트:79\n";
    // 158 is exactly 79 plus 79, so the cut must not leave a third, empty piece, and two trace
    // lines are expected.
    QTest::newRow("158 ASCII: no empty last piece")
        << QString(158, u'a') << QList<int>{79, 79} << "카운트:79\n카운트:79\n";
    QTest::newRow("41 syllables: 40 and 1") << QString(41, u'가') << QList<int>{40, 1} << "카운트:80\n";
    // Line breaks are counted like any other character and stay inside the piece, which has length
    // 4.
    QTest::newRow("line breaks stay") << "a\n\nb" << QList<int>{4} << "";
    // Empty input still yields a list with one empty piece, and nothing is printed.
    QTest::newRow("empty text is one empty piece") << "" << QList<int>{0} << "";
}

void TestSendRules::logSplit()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, pieceLengths);
    QFETCH(QString, traced);

    // Created before the call, so whatever divide_msg prints to standard output is collected and
    // can be compared with traced.
    CapturedOutput output(STDOUT_FILENO);
    const QStringList pieces = MessageRules::divide_msg(text);
    // Every cut is traced with its count.
    QCOMPARE(QString::fromUtf8(output.text()), traced);
    QList<int> lengths;
    for (const QString &piece : pieces) {
        lengths << int(piece.size());
    }
    QCOMPARE(lengths, pieceLengths);
    // Joining the pieces must give the text back, so no character may be dropped or repeated at a
    // cut.
    QCOMPARE(pieces.join(QString()), text);
}

void TestSendRules::charge_data()
{
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("price");
    QTest::addColumn<qint64>("recipients");
    QTest::addColumn<qint64>("pieces");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("after");

    // 20 times 3 recipients times 2 pieces is 120, and 500 minus 120 leaves 380.
    QTest::newRow("500 - 20 x 3 x 2") << "500"
                                      << "20" << qint64(3) << qint64(2) << true << qint64(380);
    // A balance below the charge still counts as valid: 100 minus 120 gives -20, and refusing the
    // send is left to the caller.
    QTest::newRow("too low goes negative") << "100"
                                           << "20" << qint64(3) << qint64(2) << true << qint64(-20);
    QTest::newRow("exactly the charge") << "120"
                                        << "20" << qint64(3) << qint64(2) << true << qint64(0);
    // Both numbers exceed 32 bits, so the texts must be read as 64-bit values; 5000000000 minus
    // 3000000000 gives 2000000000.
    QTest::newRow("beyond 32 bits") << "5000000000"
                                    << "3000000000" << qint64(1) << qint64(1) << true << qint64(2000000000);
    // Empty text, a negative price and a leading blank all yield no value, so the text is parsed
    // strictly.
    QTest::newRow("empty balance") << ""
                                   << "20" << qint64(1) << qint64(1) << false << qint64(0);
    QTest::newRow("negative price") << "500"
                                    << "-20" << qint64(1) << qint64(1) << false << qint64(0);
    QTest::newRow("balance with blanks") << " 500"
                                         << "20" << qint64(1) << qint64(1) << false << qint64(0);
    // The largest qint64 times 2 recipients cannot be represented, and the result must be empty
    // rather than a wrapped number.
    QTest::newRow("charge overflows") << "500" << QString::number(std::numeric_limits<qint64>::max()) << qint64(2)
                                      << qint64(1) << false << qint64(0);
}

void TestSendRules::charge()
{
    QFETCH(QString, balance);
    QFETCH(QString, price);
    QFETCH(qint64, recipients);
    QFETCH(qint64, pieces);
    QFETCH(bool, valid);
    QFETCH(qint64, after);

    const std::optional<qint64> result = MessageRules::balanceAfter(balance, price, recipients, pieces);
    QCOMPARE(result.has_value(), valid);
    // The after column is read only for valid rows.
    if (valid) {
        QCOMPARE(*result, after);
    }
}

void TestSendRules::recipients_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("numbers");

    // Empty pieces between or after commas are dropped, blanks around numbers are trimmed, and a
    // field of commas alone gives an empty list.
    QTest::newRow("picked list ends with a comma")
        << "0111234567,0161234567," << QStringList{"0111234567", "0161234567"};
    QTest::newRow("two commas between") << "0111234567,,0161234567" << QStringList{"0111234567", "0161234567"};
    QTest::newRow("blanks trimmed, blank pieces skipped")
        << " 0111234567 , ,0161234567" << QStringList{"0111234567", "0161234567"};
    QTest::newRow("commas only") << ",,," << QStringList{};
}

void TestSendRules::recipients()
{
    QFETCH(QString, field);
    QFETCH(QStringList, numbers);
    // The comparison also checks that the numbers keep the order they had in the field.
    QCOMPARE(MessageRules::recipients(field), numbers);
}

QTEST_APPLESS_MAIN(TestSendRules)
#include "tst_send_rules.moc"
