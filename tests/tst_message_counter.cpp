/*
 * Checks the message card's two counters: the byte label and the piece label must match the
 * editor's text after every kind of edit. Each test builds a new card over a store and a socket
 * client that live as long as the test object, and shows it so focus and input events reach the
 * editor. One test replaces the text with each table row; the other puts the same three syllables
 * in by paste, by an input method commit and by key events, and expects the same counts each time.
 */
#include "all_database.h"
#include "messagecard.h"
#include "socket_client.h"
#include "testenvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

// The byte counter and the piece estimate follow every change of the message text.
class TestMessageCounter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void counts_data();
    void counts();
    void everyRouteUpdates_data();
    void everyRouteUpdates();

private:
    // Both helpers read what the card's labels show, not a value computed here.
    QString bytes() const { return m_card->msg_jtxt_count()->text(); }
    QString pieces() const { return m_card->msg_JlblCnt()->text(); }

    // Declared first, so it is constructed before the store and client below and destroyed after
    // them.
    TestEnvironment m_env;
    All_DataBase m_db;
    Socket_Client m_sc;
    std::unique_ptr<MessageCard> m_card;
};

void TestMessageCounter::init()
{
    // A new card per test, destroyed in cleanup, so counts never carry over between rows.
    m_card = std::make_unique<MessageCard>(m_db, m_sc);
    m_card->show();
}

void TestMessageCounter::cleanup()
{
    m_card.reset();
}

void TestMessageCounter::counts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("pieces");

    // A break between two non-empty lines adds 2 bytes: a, b, c and d are 4 bytes and the break 2,
    // for 6.
    QTest::newRow("two lines") << "ab\ncd"
                               << "6"
                               << "1";
    QTest::newRow("empty line between") << "ab\n\ncd"
                                        << "6"
                                        << "1";
    // An empty line in between and a trailing break add nothing, so these rows also stay at 6.
    QTest::newRow("final line break not counted") << "ab\ncd\n"
                                                  << "6"
                                                  << "1";
    // Each Hangul syllable counts 2 bytes.
    QTest::newRow("two syllables") << QStringLiteral("가나") << "4"
                                   << "1";
    QTest::newRow("empty text") << ""
                                << "0"
                                << "0";
    // Text made of breaks alone counts 0 bytes and 0 pieces, the same as empty text.
    QTest::newRow("line breaks only") << "\n\n\n"
                                      << "0"
                                      << "0";
    // These rows pin the piece boundaries: 80 bytes is one piece, 81 two, 161 still two and 162
    // three.
    QTest::newRow("80 bytes") << QString(80, u'a') << "80"
                              << "1";
    QTest::newRow("81 bytes") << QString(81, u'a') << "81"
                              << "2";
    QTest::newRow("161 bytes") << QString(161, u'a') << "161"
                               << "2";
    QTest::newRow("162 bytes") << QString(162, u'a') << "162"
                               << "3";
    // 41 syllables at 2 bytes each make 82, past the one-piece limit of 80.
    QTest::newRow("41 syllables") << QString(41, u'가') << "82"
                                  << "2";
    // The character the code page lacks adds 1 byte to the a's 1, for 2.
    QTest::newRow("character the code page lacks") << QStringLiteral("a😀") << "2"
                                                   << "1";
}

void TestMessageCounter::counts()
{
    QFETCH(QString, text);
    QFETCH(QString, bytes);
    QFETCH(QString, pieces);

    QPlainTextEdit *message = m_card->msg_jtxta_message();
    // Seeding and then replacing makes every row a real edit, even the empty ones, where setting
    // empty text on an empty editor would change nothing.
    message->setPlainText(QStringLiteral("seed"));
    message->selectAll();
    message->insertPlainText(text);

    // Confirms the editor holds the text exactly before the counters are read.
    QCOMPARE(message->toPlainText(), text);
    QCOMPARE(this->bytes(), bytes);
    QCOMPARE(this->pieces(), pieces);
}

void TestMessageCounter::everyRouteUpdates_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("paste") << "paste";
    QTest::newRow("input method") << "input method";
    QTest::newRow("typed Hangul key") << "key";
}

void TestMessageCounter::everyRouteUpdates()
{
    QFETCH(QString, route);
    QPlainTextEdit *message = m_card->msg_jtxta_message();
    // Focus is needed for the key events and input method commit to reach the editor.
    message->setFocus();
    const QString syllables = QStringLiteral("가나다");
    if (route == u"paste") {
        QApplication::clipboard()->setText(syllables);
        message->paste();
    } else if (route == u"input method") {
        QInputMethodEvent commit;
        commit.setCommitString(syllables);
        QApplication::sendEvent(message, &commit);
    } else {
        // Each syllable goes in as its own key press carrying text and no key code.
        for (const QChar syllable : syllables) {
            QTest::sendKeyEvent(QTest::Click, message, Qt::Key_unknown, QString(syllable), Qt::NoModifier);
        }
    }
    QCOMPARE(message->toPlainText(), syllables);
    // Three syllables at 2 bytes each make 6, one piece, whichever route put them in.
    QCOMPARE(bytes(), QStringLiteral("6"));
    QCOMPARE(pieces(), QStringLiteral("1"));
}

QTEST_MAIN(TestMessageCounter)
#include "tst_message_counter.moc"
