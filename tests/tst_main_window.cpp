/*
 * Drives the main window class from outside: a fresh window is built in init and destroyed in
 * cleanup, so every test function and data row starts from the hidden state. A fake account server
 * takes the network's place, and its host and port are written to the settings before the window
 * exists. Recorders collect the question boxes and exit statuses the window produces. The quit
 * tests share one helper that reaches the quit path by one of three routes, then check the
 * question asked, the window's visibility, the exit statuses and the server's requests.
 */
#include "corvella.h"
#include "fakeaccountserver.h"
#include "recorders.h"
#include "testenvironment.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

// The main window's frame: showing, card switching and quitting.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void builtHidden();
    void shownAt360By250();
    void switching_data();
    void switching();
    void quitAnsweredNo_data();
    void quitAnsweredNo();
    void quitAnsweredYes_data();
    void quitAnsweredYes();

private:
    void quit(const QString &route);

    TestEnvironment m_env;
    FakeAccountServer m_account;
    RecordingBoxes m_boxes;
    RecordingExit m_exit;
    // Rebuilt in init and dropped in cleanup, so the window lives for one test or data row and
    // never for the whole test object.
    std::unique_ptr<Corvella> m_window;
};

void TestMainWindow::init()
{
    // A zero port means the fake server is not listening, and the settings below would then point
    // the window nowhere.
    QVERIFY(m_account.port() != 0);
    m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("127.0.0.1"));
    m_env.setSetting(QStringLiteral("account/port"), m_account.port());
    // The server is drained before reset, so a request left over from the previous test cannot
    // land in this test's request list.
    QVERIFY(m_account.waitUntilIdle());
    m_account.reset();
    // clear() and answers.clear() are separate calls, so both what was recorded and the queued
    // answers start empty.
    m_boxes.clear();
    m_boxes.answers.clear();
    m_exit.statuses.clear();
    // Built last, once the settings and recorders are ready.
    m_window = std::make_unique<Corvella>();
}

void TestMainWindow::cleanup()
{
    m_window.reset();
}

void TestMainWindow::builtHidden()
{
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Corvella"));
    QCOMPARE(m_window->currentCard(), QStringLiteral("one"));
    QCOMPARE(m_window->size(), QSize(341, 337));
    QVERIFY(m_window->mf_jtxt_mf_charge()->text().isEmpty());
    QVERIFY(m_window->msg_jtxt_charge()->text().isEmpty());
}

void TestMainWindow::shownAt360By250()
{
    m_window->setVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->pos(), QPoint(360, 250));
    QCOMPARE(m_window->size(), QSize(341, 337));
    // Hiding and showing again must neither move nor resize the window; the second show is checked
    // against the same place and size.
    m_window->setVisible(false);
    m_window->setVisible(true);
    QCOMPARE(m_window->pos(), QPoint(360, 250));
    QCOMPARE(m_window->size(), QSize(341, 337));
}

void TestMainWindow::switching_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("title");
    // Only the history button reloads; the column acts as a flag and is checked only when above
    // zero.
    QTest::addColumn<int>("historyReloads");

    QTest::newRow("information") << "cm_jbtn_info"
                                 << "one"
                                 << "Corvella 정보" << 0;
    QTest::newRow("message") << "cm_jbtn_message"
                             << "two"
                             << "메시지 전송" << 0;
    QTest::newRow("address book") << "cm_jbtn_grou_mag"
                                  << "three"
                                  << "그룹구성원 관리" << 0;
    QTest::newRow("history reloads first") << "cm_jbtn_list"
                                           << "four"
                                           << "발송내역" << 1;
    QTest::newRow("settings") << "cm_jbtn_funtion"
                              << "five"
                              << "설정" << 0;
}

void TestMainWindow::switching()
{
    QFETCH(QString, button);
    QFETCH(QString, card);
    QFETCH(QString, title);
    QFETCH(int, historyReloads);

    m_window->setVisible(true);
    auto *pressed = m_window->findChild<QPushButton *>(button);
    QVERIFY(pressed);
    QString cardWhenReloaded;
    // Records the card that is current when the reload signal comes; it stays empty in rows where
    // no reload is emitted.
    connect(m_window.get(), &Corvella::historyReload, this, [&](bool withMembers) {
        QVERIFY(withMembers);
        cardWhenReloaded = m_window->currentCard();
    });
    pressed->click();

    QCOMPARE(m_window->currentCard(), card);
    QCOMPARE(m_window->windowTitle(), title);
    QVERIFY(!m_window->windowIcon().isNull());
    if (historyReloads > 0) {
        QCOMPARE(cardWhenReloaded, QStringLiteral("one")); // the lists are read before the card shows
    }
    // Pressing it again shows the same card with the same title.
    pressed->click();
    QCOMPARE(m_window->currentCard(), card);
    QCOMPARE(m_window->windowTitle(), title);
}

void TestMainWindow::quit(const QString &route)
{
    if (route == u"close box") {
        m_window->close();
    } else if (route == u"mouse on quit button") {
        // Pressed where it is drawn, the bar's right end, so anything laid over it shows.
        QWidget *under = m_window->childAt(m_window->width() - 11, m_window->height() - 12);
        QVERIFY(under);
        QCOMPARE(under->objectName(), QStringLiteral("cm_jbtn_close"));
        QTest::mouseClick(under, Qt::LeftButton);
    } else {
        // Every other route, the quit button row included, clicks the button directly, without
        // mouse coordinates.
        m_window->findChild<QPushButton *>(QStringLiteral("cm_jbtn_close"))->click();
    }
}

void TestMainWindow::quitAnsweredNo_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("quit button") << "quit button";
    QTest::newRow("close box") << "close box";
    QTest::newRow("mouse on quit button") << "mouse on quit button";
}

void TestMainWindow::quitAnsweredNo()
{
    QFETCH(QString, route);
    m_window->setVisible(true);
    // One queued answer, so the first question is answered no.
    m_boxes.answers = {false};

    quit(route);

    // The recorded question is the box title and text joined by a bar.
    QCOMPARE(m_boxes.questions, QStringList{QStringLiteral("종료확인|프로그램을 종료하시겠습니까?")});
    QVERIFY(m_window->isVisible());
    QVERIFY(m_exit.statuses.isEmpty());
    QVERIFY(m_account.waitUntilIdle());
    // Answering no sends nothing to the account server.
    QVERIFY(m_account.requests().isEmpty());
}

void TestMainWindow::quitAnsweredYes_data()
{
    // The same three routes as the no case.
    quitAnsweredNo_data();
}

void TestMainWindow::quitAnsweredYes()
{
    QFETCH(QString, route);
    m_window->setVisible(true);
    m_boxes.answers = {true};

    quit(route);

    QVERIFY(m_account.waitForRequests(1));
    QCOMPARE(m_account.requestTexts(), QStringList{QStringLiteral("cmd=exit")});
    // Answering yes sends exactly one cmd=exit request and records one exit with status 0.
    QCOMPARE(m_exit.statuses, QList<int>{0});
    QVERIFY(!m_window->isVisible());
}

// A widget test, so the generated main runs under a full application object.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
