/*
 * Puts each of a MessageCard's two number fields at "01", feeds it one input by key press and
 * release, input-method commit or clipboard paste, then checks the text that results and whether
 * exactly one information notice was recorded. init builds a fresh card per row and waits until it
 * is the active window, and cleanup destroys it, so no row inherits text, focus or boxes from
 * another. The rows show that the receiver field takes digits, commas and spaces and passes bare
 * modifier keys silently, while the sender field takes only digits and Backspace and raises the
 * notice even for Shift or Ctrl.
 */
#include "all_database.h"
#include "messagecard.h"
#include "recorders.h"
#include "socket_client.h"
#include "testenvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest>

// The receiver and sender fields take only what their filters pass, whether the
// text comes from a key, an input method or the clipboard.
class TestNumberFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void filters_data();
    void filters();

private:
    // Members are built in declaration order, so the environment exists before m_db and m_sc are
    // constructed.
    TestEnvironment m_env;
    RecordingBoxes m_boxes;
    All_DataBase m_db;
    Socket_Client m_sc;
    // Declared after m_db and m_sc, which the card is built on, so it is destroyed before them;
    // held by pointer so each row can get a new card.
    std::unique_ptr<MessageCard> m_card;
};

void TestNumberFilters::init()
{
    m_boxes.clear();
    m_card = std::make_unique<MessageCard>(m_db, m_sc);
    m_card->show();
    m_card->activateWindow();
    // Fails the row if the card never becomes active, since the focus checks below need an active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(m_card.get()));
}

void TestNumberFilters::cleanup()
{
    // Destroys the card after every row, before the next init builds another.
    m_card.reset();
}

void TestNumberFilters::filters_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("notice");

    // Kept as int because the column is int; filters casts it back to Qt::KeyboardModifiers.
    const int none = Qt::NoModifier;
    // Accepted text is appended to the start text: "01" plus "5" gives "015".
    QTest::newRow("receiver digit") << "msg_jtxt_reciever"
                                    << "key" << int(Qt::Key_5) << none << "5"
                                    << "015" << false;
    QTest::newRow("receiver keypad digit") << "msg_jtxt_reciever"
                                           << "key" << int(Qt::Key_7) << int(Qt::KeypadModifier) << "7"
                                           << "017" << false;
    QTest::newRow("receiver comma") << "msg_jtxt_reciever"
                                    << "key" << int(Qt::Key_Comma) << none << ","
                                    << "01," << false;
    QTest::newRow("receiver space bar") << "msg_jtxt_reciever"
                                        << "key" << int(Qt::Key_Space) << none << " "
                                        << "01 " << false;
    // Shift sends no text, so nothing is inserted and the receiver raises no notice.
    QTest::newRow("receiver Shift") << "msg_jtxt_reciever"
                                    << "key" << int(Qt::Key_Shift) << none << ""
                                    << "01" << false;
    QTest::newRow("receiver Ctrl") << "msg_jtxt_reciever"
                                   << "key" << int(Qt::Key_Control) << none << ""
                                   << "01" << false;
    QTest::newRow("receiver letter") << "msg_jtxt_reciever"
                                     << "key" << int(Qt::Key_A) << none << "a"
                                     << "01" << true;
    // Refused although the key code is Key_unknown; only the event text carries the syllable.
    QTest::newRow("receiver Hangul key") << "msg_jtxt_reciever"
                                         << "key" << int(Qt::Key_unknown) << none << QStringLiteral("가") << "01"
                                         << true;
    // Ctrl+V arriving as a plain key event with no text leaves the field unchanged and raises the
    // notice.
    QTest::newRow("receiver paste shortcut") << "msg_jtxt_reciever"
                                             << "key" << int(Qt::Key_V) << int(Qt::ControlModifier) << ""
                                             << "01" << true;
    QTest::newRow("receiver Hangul input method")
        << "msg_jtxt_reciever"
        << "input method" << 0 << none << QStringLiteral("가") << "01" << true;
    // A committed string of digits is inserted whole: "01" plus "23" gives "0123".
    QTest::newRow("receiver digits input method") << "msg_jtxt_reciever"
                                                  << "input method" << 0 << none << "23"
                                                  << "0123" << false;
    // One bad character refuses the whole paste: "2a" leaves "01" untouched.
    QTest::newRow("receiver pasted letters") << "msg_jtxt_reciever"
                                             << "paste" << 0 << none << "2a"
                                             << "01" << true;
    QTest::newRow("receiver pasted numbers") << "msg_jtxt_reciever"
                                             << "paste" << 0 << none << "2,3"
                                             << "012,3" << false;
    QTest::newRow("sender digit") << "msg_jtxt_sender"
                                  << "key" << int(Qt::Key_9) << none << "9"
                                  << "019" << false;
    // Backspace removes the last character, "01" to "0", without a notice.
    QTest::newRow("sender Backspace") << "msg_jtxt_sender"
                                      << "key" << int(Qt::Key_Backspace) << none << ""
                                      << "0" << false;
    // Unlike the receiver, the sender refuses commas and spaces.
    QTest::newRow("sender comma") << "msg_jtxt_sender"
                                  << "key" << int(Qt::Key_Comma) << none << ","
                                  << "01" << true;
    QTest::newRow("sender space bar") << "msg_jtxt_sender"
                                      << "key" << int(Qt::Key_Space) << none << " "
                                      << "01" << true;
    QTest::newRow("sender Shift") << "msg_jtxt_sender"
                                  << "key" << int(Qt::Key_Shift) << none << ""
                                  << "01" << true;
    QTest::newRow("sender Ctrl") << "msg_jtxt_sender"
                                 << "key" << int(Qt::Key_Control) << none << ""
                                 << "01" << true;
    QTest::newRow("sender Hangul input method") << "msg_jtxt_sender"
                                                << "input method" << 0 << none << QStringLiteral("가") << "01" << true;
}

void TestNumberFilters::filters()
{
    QFETCH(QString, field);
    QFETCH(QString, route);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(bool, notice);

    // Looked up by object name; QVERIFY fails the row rather than dereferencing null if the name
    // changes.
    auto *edit = m_card->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // QLineEdit::setText puts the cursor at the end, so every accepted input appends after "01".
    edit->setText(QStringLiteral("01"));
    // Needed for the check that focus is back on this field after a notice.
    edit->setFocus();
    if (route == u"key") {
        // Press and release both go straight to the edit with the row's text and modifiers,
        // bypassing the window system.
        QTest::sendKeyEvent(QTest::Press, edit, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QTest::sendKeyEvent(QTest::Release, edit, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    } else if (route == u"input method") {
        // Carries only a commit string and no preedit, as when an input method finishes composing.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
    } else {
        // Writes the row's text to the global clipboard and then pastes it at the cursor.
        QApplication::clipboard()->setText(text);
        edit->paste();
    }

    QCOMPARE(edit->text(), after);
    if (notice) {
        // Exactly one box: a refused input must not raise the notice twice, for instance on both
        // press and release.
        QCOMPARE(m_boxes.boxes.size(), 1);
        QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
        QCOMPARE(m_boxes.boxes.first().text, QStringLiteral("숫자를 입력해 주세요"));
        QCOMPARE(m_boxes.boxes.first().icon, MessageBoxes::Icon::Information);
        QCOMPARE(QApplication::focusWidget(), edit);
    } else {
        // Accepted input and silently ignored keys must leave no box at all.
        QVERIFY(m_boxes.boxes.isEmpty());
    }
}

QTEST_MAIN(TestNumberFilters)
#include "tst_number_filters.moc"
