/*
 * Tests MessageRules' handling of the "[n]" name placeholder, with no QApplication. personalise
 * fills every "[n]" of one message with a name and yields no text when the message is nothing but
 * placeholders. personaliseAll builds one text per recipient from a names list and a recipient
 * count, or reports why it could not: placeholders only, or the indexes of recipients without a
 * name. pairByNumber lines up picked (number, group, name) entries with a list of numbers that may
 * be reordered, repeated or typed by hand.
 */
#include "messagerules.h"

#include <QtTest>

// The name placeholder "[n]": one recipient's text, and the texts of a batch.
class TestPersonalise : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneText_data();
    void oneText();
    void batch_data();
    void batch();
    void namesFollowNumbers_data();
    void namesFollowNumbers();
};

void TestPersonalise::oneText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("built");
    QTest::addColumn<QString>("text");

    // Placeholder at the start, middle and end of the text, then several in one text, none
    // dropped.
    QTest::newRow("[n]T") << "[n] hello" << true << "Kim hello";
    QTest::newRow("T[n]U") << "dear [n], hi" << true << "dear Kim, hi";
    QTest::newRow("T[n]") << "hello [n]" << true << "hello Kim";
    QTest::newRow("[n]T[n]U: every placeholder filled") << "[n]A[n]B" << true << "KimAKimB";
    QTest::newRow("T[n]U[n]V: nothing dropped") << "A[n]B[n]C" << true << "AKimBKimC";
    QTest::newRow("two names in Hangul") << "[n]님, 축하합니다. [n]님께만 드리는 쿠폰입니다." << true
                                         << "Kim님, 축하합니다. Kim님께만 드리는 쿠폰입니다.";
    QTest::newRow("three placeholders") << "안녕하세요 [n]님. 오늘은 [n]님의 날! [n]" << true
                                        << "안녕하세요 Kim님. 오늘은 Kim님의 날! Kim";
    QTest::newRow("placeholders side by side") << "[n][n] hi" << true << "KimKim hi";
    // A message of placeholders only builds nothing rather than a bare name.
    QTest::newRow("[n] alone") << "[n]" << false << "";
    QTest::newRow("placeholders only") << "[n][n]" << false << "";
    // Only the exact three characters "[n]" are replaced: "[[n]n]" becomes "[" + Kim + "n]".
    QTest::newRow("a bracket split by a placeholder") << "[[n]n]" << true << "[Kimn]";
    QTest::newRow("no placeholder") << "hello" << true << "hello";
    // Other brackets, a bare n and an upper-case "[N]" are left as typed.
    QTest::newRow("other brackets and n stay") << "[x] n [N] [n]!" << true << "[x] n [N] Kim!";
}

void TestPersonalise::oneText()
{
    QFETCH(QString, message);
    QFETCH(bool, built);
    QFETCH(QString, text);

    const std::optional<QString> result = MessageRules::personalise(message, QStringLiteral("Kim"));
    QCOMPARE(result.has_value(), built);
    if (built) {
        QCOMPARE(*result, text);
    }
}

void TestPersonalise::batch_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("texts");
    // What keeps the texts from being built: "placeholders only", or the recipients
    // without a name; empty when they are built.
    QTest::addColumn<QString>("stop");

    // count can exceed names.size(): a recipient at an index past the names list, or with a null
    // name, is unnamed, while an empty but non-null name still counts.
    QTest::newRow("names for everyone") << "hi [n]" << QStringList{"A", "B"} << 2 << QStringList{"hi A", "hi B"} << "";
    QTest::newRow("no placeholder ignores missing names")
        << "hi" << QStringList{} << 3 << QStringList{"hi", "hi", "hi"} << "";
    QTest::newRow("a typed number after the picked ones has no name")
        << "hi [n]" << QStringList{"A", "B"} << 3 << QStringList{} << "unnamed 2";
    QTest::newRow("placeholder only") << "[n]" << QStringList{"A"} << 1 << QStringList{} << "placeholders only";
    QTest::newRow("placeholders only to typed numbers")
        << "[n][n]" << QStringList{} << 2 << QStringList{} << "placeholders only";
    QTest::newRow("placeholders only to no one") << "[n]" << QStringList{} << 0 << QStringList{} << "placeholders only";
    QTest::newRow("a number between picked ones has no name")
        << "hi [n]" << QStringList{"A", QString(), "B"} << 3 << QStringList{} << "unnamed 1";
    // Indexes 0 and 1 hold null names and index 2 lies past the list, so all three are reported.
    QTest::newRow("every number without a name")
        << "[n] hi" << QStringList{QString(), QString()} << 3 << QStringList{} << "unnamed 0 1 2";
    QTest::newRow("an empty name is a name")
        << "hi [n]" << QStringList{"A", ""} << 2 << QStringList{"hi A", "hi "} << "";
}

void TestPersonalise::batch()
{
    QFETCH(QString, message);
    QFETCH(QStringList, names);
    QFETCH(int, count);
    QFETCH(QStringList, texts);
    QFETCH(QString, stop);

    const MessageRules::Personalised result = MessageRules::personaliseAll(message, names, count);
    QStringList unnamed;
    for (const qsizetype index : result.unnamed) {
        unnamed << QString::number(index);
    }
    // Folds the result into the "stop" wording; placeholdersOnly wins, so those rows do not look
    // at unnamed.
    const QString found = result.placeholdersOnly ? QStringLiteral("placeholders only")
                          : unnamed.isEmpty()     ? QString()
                                                  : QStringLiteral("unnamed ") + unnamed.join(QLatin1Char(' '));
    QCOMPARE(found, stop);
    // built() must hold exactly when neither reason was found.
    QCOMPARE(result.built(), stop.isEmpty());
    QCOMPARE(result.texts, texts);
}

void TestPersonalise::namesFollowNumbers_data()
{
    QTest::addColumn<QStringList>("numbers");
    // Each pair: group, name; "-" for a number without a pick.
    QTest::addColumn<QStringList>("paired");

    // Picked: 0111 as A in g1, 0162 as B in g2, and 0111 again as C in g3.
    QTest::newRow("in picked order") << QStringList{"0111", "0162", "0111"} << QStringList{"g1 A", "g2 B", "g3 C"};
    QTest::newRow("reordered") << QStringList{"0162", "0111", "0111"} << QStringList{"g2 B", "g1 A", "g3 C"};
    QTest::newRow("typed numbers have none") << QStringList{"0173", "0162", "0184"} << QStringList{"-", "g2 B", "-"};
    // Each occurrence of a number takes the next pick for that number in picked order, and once
    // they run out the last pick repeats: three "0111" give A, C, C.
    QTest::newRow("more often than picked: the last pick")
        << QStringList{"0111", "0111", "0111"} << QStringList{"g1 A", "g3 C", "g3 C"};
    QTest::newRow("none") << QStringList{} << QStringList{};
}

void TestPersonalise::namesFollowNumbers()
{
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, paired);
    // "0111" is picked twice, as A in g1 and as C in g3.
    const QList<MessageRules::Pick> picked{{"0111", "g1", "A"}, {"0162", "g2", "B"}, {"0111", "g3", "C"}};

    const QList<MessageRules::Pick> result = MessageRules::pairByNumber(picked, numbers);

    QCOMPARE(result.size(), numbers.size());
    QStringList shown;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const MessageRules::Pick &pick = result.at(i);
        QCOMPARE(pick.number, numbers.at(i));
        // A number without a pick has both group and name null, never one without the other.
        QCOMPARE(pick.group.isNull(), pick.name.isNull());
        shown << (pick.name.isNull() ? QStringLiteral("-") : pick.group + QLatin1Char(' ') + pick.name);
    }
    QCOMPARE(shown, paired);
}

QTEST_APPLESS_MAIN(TestPersonalise)
#include "tst_personalise.moc"
