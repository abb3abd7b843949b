/*
 * Tests the sign-in window: building it asks the account server for the current release, which can
 * launch the updater and exit or show a maintenance notice, and signing in checks the fields
 * before any member_login request is sent. FakeAccountServer answers each request through a
 * per-test handler first and a default action otherwise, while the recording doubles collect
 * message boxes, launches and exit statuses in place of the real effects. init() resets all of
 * this shared state before every test, so a test only states what differs from the default release
 * reply and an empty database.
 */
#include "all_database.h"
#include "corvella.h"
#include "fakeaccountserver.h"
#include "livewindows.h"
#include "login_form.h"
#include "notice_form.h"
#include "paintgaps.h"
#include "recorders.h"
#include "testenvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <unistd.h>

using Action = FakeAccountServer::Action;

namespace {

// Default release reply set by init(); every test that builds a form without its own answer relies
// on it starting no update and showing no box.
const QString kInstalledDate = QStringLiteral("261201");
// A successful member reply of nine '&'-separated pieces: the second is the phone number, the
// fourth the name, the fifth the mail, the sixth the charge, then the login time and the price,
// which the sign-in test reads back field by field.
const QString kMember = QStringLiteral("yes&0111234567&x&김철수&kim@example.com&50000&x&2026-12-16 10:00:00&20");

} // namespace

// Each slot builds its own Login_Form against the fake server, so the form's constructor and
// setLogin() run in full inside the test.
class TestSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void startShowsSignInWindow();
    void releaseCheck_data();
    void releaseCheck();
    void updaterThatCannotStart();
    void fieldChecks_data();
    void fieldChecks();
    void goodLoginRecordsMemberOnce();
    void changedNumberUpdatesMemberRow();
    void shortMemberRecordEndsSilently();
    void keysAndFooter();
    void homepageLink_data();
    void homepageLink();
    void traceNeverHoldsPassword();
    void windowLivesWhileServerIsSlow();

private:
    void answerVersion(const QString &date);
    QLineEdit *field(Login_Form &form, const char *name);

    TestEnvironment m_env;
    // Answers the form's requests and records their texts; reset() in init() clears both the
    // records and any per-test default action.
    FakeAccountServer m_server;
    // Message boxes land here instead of on screen; texts() gives their text in the order they
    // were shown.
    RecordingBoxes m_boxes;
    // started holds the argument lists of launched programs, urls the opened addresses, and
    // succeed decides whether a launch reports success.
    RecordingLauncher m_launcher;
    // Holds each status the code asked to exit with, so a test can check an exit without the
    // process ending.
    RecordingExit m_exit;
    LiveWindows m_liveWindows;
};

// The fake server must already be listening (a nonzero port) before account/port is pointed at it;
// the updater path is set once so releaseCheck can compare the launched command.
void TestSignIn::initTestCase()
{
    QVERIFY(m_server.port() != 0);
    m_env.setSetting(QStringLiteral("account/port"), m_server.port());
    m_env.setSetting(QStringLiteral("paths/updater"), QStringLiteral("/opt/corvella/corvella-update"));
}

// Runs before each test; clearing User::userid lets fieldChecks prove a failed sign-in leaves it
// null, and answerVersion() undoes any handler a previous test installed.
void TestSignIn::init()
{
    QVERIFY(m_env.resetDatabase());
    m_server.reset();
    m_boxes.clear();
    m_launcher.started.clear();
    m_launcher.urls.clear();
    m_launcher.succeed = true;
    m_env.setSetting(QStringLiteral("web/base_url"), QStringLiteral("http://127.0.0.1:8080"));
    m_exit.statuses.clear();
    User::userid = QString();
    answerVersion(kInstalledDate);
}

// A null date makes the server close the connection without a reply, which releaseCheck expects to
// end in the maintenance notice; every other request is left to the default action.
void TestSignIn::answerVersion(const QString &date)
{
    m_server.setHandler([date](const QString &request) -> std::optional<Action> {
        if (request == QLatin1String("cmd=version_check")) {
            return date.isNull() ? Action::closeWithoutReply() : Action::reply(date);
        }
        return std::nullopt;
    });
}

// Looks the field up by object name; the tests dereference the result directly, so a renamed field
// fails as a crash rather than a comparison.
QLineEdit *TestSignIn::field(Login_Form &form, const char *name)
{
    return form.findChild<QLineEdit *>(QString::fromLatin1(name));
}

void TestSignIn::startShowsSignInWindow()
{
    // start() returns a form that is already visible and has sent exactly one request, the release
    // check.
    std::unique_ptr<Login_Form> form(Login_Form::start());
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QVERIFY(m_boxes.boxes.isEmpty());
    QVERIFY(m_exit.statuses.isEmpty());
    QCOMPARE(m_server.requestTexts(), QStringList{QStringLiteral("cmd=version_check")});
}

// With updates set the updater is launched and exit status 0 is requested; with maintenance set
// only the notice box appears. A missing installed row counts as maintenance, and the
// one-character row shows the comparison is on text, since a single leading digit still sorts
// after the installed value.
void TestSignIn::releaseCheck_data()
{
    QTest::addColumn<QString>("serverDate");
    QTest::addColumn<QString>("installedMoment");
    QTest::addColumn<bool>("updates");
    QTest::addColumn<bool>("maintenance");
    QTest::newRow("server a day newer") << QStringLiteral("261202") << QStringLiteral("2026-12-01 00:00:00") << true
                                        << false;
    QTest::newRow("equal dates") << kInstalledDate << QStringLiteral("2026-12-01 00:00:00") << false << false;
    QTest::newRow("server older") << QStringLiteral("261130") << QStringLiteral("2026-12-01 00:00:00") << false
                                  << false;
    QTest::newRow("one character sorts after an installed 19xx") << QStringLiteral("2")
                                                                 << QStringLiteral("2019-05-01 00:00:00") << true
                                                                 << false;
    QTest::newRow("server silent") << QString() << QStringLiteral("2026-12-01 00:00:00") << false << true;
    QTest::newRow("no installed date") << QStringLiteral("261202") << QString() << false << true;
}

void TestSignIn::releaseCheck()
{
    QFETCH(QString, serverDate);
    QFETCH(QString, installedMoment);
    QFETCH(bool, updates);
    QFETCH(bool, maintenance);
    // Emptying ver_mst first leaves the row's installed moment, or none, as the only one the form
    // can read.
    QVERIFY(m_env.exec(QStringLiteral("DELETE FROM ver_mst")));
    if (!installedMoment.isNull()) {
        QVERIFY(m_env.exec(QStringLiteral("INSERT INTO ver_mst VALUES (?, 1)"), {installedMoment}));
    }
    answerVersion(serverDate);

    // The release check runs in the constructor, so its launches, exits and boxes are all checked
    // before the window is ever shown.
    Login_Form form;
    if (updates) {
        QCOMPARE(m_launcher.started, QList<QStringList>{{QStringLiteral("/opt/corvella/corvella-update")}});
        QCOMPARE(m_exit.statuses, QList<int>{0});
    } else {
        QVERIFY(m_launcher.started.isEmpty());
        QVERIFY(m_exit.statuses.isEmpty());
    }
    QCOMPARE(m_boxes.texts(), maintenance ? QStringList{QStringLiteral("서버 시스템을 점검중입니다.잠시 후 접속하세요")}
                                          : QStringList{});
    form.show();
    if (maintenance) {
        QCOMPARE(form.pos(), QPoint(50, 50));
    }
}

void TestSignIn::updaterThatCannotStart()
{
    // A release far newer than any installed one always asks for an update, so the only variable
    // is the launcher failing, which must give one box and exit status 1 instead of 0.
    answerVersion(QStringLiteral("991231"));
    m_launcher.succeed = false;
    Login_Form form;
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("업데이트 프로그램을 실행할 수 없습니다.")});
    QCOMPARE(m_exit.statuses, QList<int>{1});
}

// A null reply makes the server send an empty frame; loginRequests counts member_login requests,
// so rows that fail in the form itself expect 0. The id carrying '&' and '=' and the
// 25000-character id are both refused before sending, with the same text as wrong credentials.
// focused names the field that must hold focus, and passwordAfter shows that a wrong password
// clears that field while an empty reply keeps it.
void TestSignIn::fieldChecks_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("passwordAfter");
    QTest::addColumn<int>("loginRequests");
    QTest::newRow("empty id") << QString() << QStringLiteral("pw") << QString() << QStringLiteral("ID를 입력하세요")
                              << QStringLiteral("jtxt_User_ID") << QStringLiteral("pw") << 0;
    QTest::newRow("empty password") << QStringLiteral("kim") << QString() << QString()
                                    << QStringLiteral("비밀번호를 입력하세요") << QStringLiteral("jbtn_pawd")
                                    << QString() << 0;
    QTest::newRow("wrong password") << QStringLiteral("kim") << QStringLiteral("pw") << QStringLiteral("no")
                                    << QStringLiteral("ID와 비밀번호를 확인하세요") << QStringLiteral("jbtn_pawd")
                                    << QString() << 1;
    QTest::newRow("empty reply") << QStringLiteral("kim") << QStringLiteral("pw") << QString()
                                 << QStringLiteral("서버 시스템을 점검중입니다.잠시 후 접속하세요")
                                 << QStringLiteral("jbtn_pawd") << QStringLiteral("pw") << 1;
    QTest::newRow("id with a structure character") << QStringLiteral("kim&x=1") << QStringLiteral("pw") << QString()
                                                   << QStringLiteral("ID와 비밀번호를 확인하세요")
                                                   << QStringLiteral("jbtn_pawd") << QString() << 0;
    QTest::newRow("id too long for one request")
        << QString(25000, QChar(0xAC00)) << QStringLiteral("pw") << QString()
        << QStringLiteral("ID와 비밀번호를 확인하세요") << QStringLiteral("jbtn_pawd") << QString() << 0;
}

void TestSignIn::fieldChecks()
{
    QFETCH(QString, id);
    QFETCH(QString, password);
    QFETCH(QString, reply);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    QFETCH(QString, passwordAfter);
    QFETCH(int, loginRequests);
    m_server.setDefaultAction(reply.isNull() ? Action::emptyFrame() : Action::reply(reply));
    Login_Form form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    field(form, "jtxt_User_ID")->setText(id);
    field(form, "jbtn_pawd")->setText(password);
    QString focusAtBox;
    // Records which widget has focus at the moment the box appears, so focus must be moved before
    // the warning, not only after it closes.
    m_boxes.onShow = [&focusAtBox](const RecordingBoxes::Box &) {
        focusAtBox = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    // setLogin() runs the whole sign-in before returning, so every check below sees its finished
    // result.
    form.setLogin();
    m_boxes.onShow = nullptr;

    QCOMPARE(m_boxes.texts(), QStringList{message});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("CORVELLA - WARNING"));
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    QCOMPARE(field(form, "jbtn_pawd")->text(), passwordAfter);
    QCOMPARE(m_server.requestTexts().filter(QStringLiteral("cmd=member_login")).size(), loginRequests);
    QVERIFY(form.isVisible());
    // A failed attempt never sets the signed-in user.
    QVERIFY(User::userid.isNull());
}

// Signing in twice must still leave a single user_mst row; the id is sent with its blanks but
// stored trimmed.
void TestSignIn::goodLoginRecordsMemberOnce()
{
    m_server.setDefaultAction(Action::reply(kMember));
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Made on the heap because a successful sign-in hides the form rather than closing it, and
        // the loop deletes it itself at the end of each attempt.
        auto *form = new Login_Form;
        std::unique_ptr<Corvella> main;
        // The main window arrives through signedIn and is owned from here on, so the unique_ptr
        // frees it at the end of each attempt.
        connect(form, &Login_Form::signedIn, this, [&main](Corvella *window) { main.reset(window); });
        field(*form, "jtxt_User_ID")->setText(QStringLiteral(" kim "));
        field(*form, "jbtn_pawd")->setText(QStringLiteral("pw"));
        form->setLogin();
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QCOMPARE(main->pos(), QPoint(360, 250));
        QCOMPARE(main->currentCard(), QStringLiteral("one"));
        QCOMPARE(main->windowTitle(), QStringLiteral("Corvella 정보"));
        QCOMPARE(main->msg_jtxt_sender()->text(), QStringLiteral("0111234567"));
        QCOMPARE(main->msg_jtxt_charge()->text(), QStringLiteral("50000"));
        QCOMPARE(main->mf_jtxt_mf_charge()->text(), QStringLiteral("50000"));
        QVERIFY(!form->isVisible());
        QVERIFY(m_boxes.boxes.isEmpty());
        // The reminder and notice window comes last, a window of its own.
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto notice = std::find_if(windows.cbegin(), windows.cend(), [](QWidget *window) {
            return qobject_cast<Notice_Form *>(window) && window->isVisible();
        });
        QVERIFY(notice != windows.cend());
        QCOMPARE((*notice)->windowTitle(), QStringLiteral("기념일 알림목록/ 공지사항"));
        // Deleting the notice window in each pass leaves only the next attempt's window for
        // find_if to find.
        delete *notice;
        delete form;
    }
    QVERIFY(m_server.requestTexts().contains(QStringLiteral("cmd=member_login&id= kim &passwd=pw")));
    QCOMPARE(User::userid, QStringLiteral("kim"));
    QCOMPARE(User::login_time, QStringLiteral("2026-12-16 10:00:00"));
    QCOMPARE(User::user_price, QStringLiteral("20"));
    QCOMPARE(User::user_telphone, QStringLiteral("0111234567"));
    // The phone number is split after its third digit into tel_grp and tel_no, so the number from
    // kMember becomes 011 and 1234567.
    QCOMPARE(m_env.rows(QStringLiteral("SELECT tel_grp, tel_no, user_id, user_name, mail_id FROM user_mst")),
             QStringList{QStringLiteral("011|1234567|kim|김철수|kim@example.com")});
}

void TestSignIn::changedNumberUpdatesMemberRow()
{
    // A row with an older number and name for the same id must be overwritten, not kept next to a
    // second row.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO user_mst VALUES ('016', '7654321', 'kim', '김', '', '2020-01-01')")));
    m_server.setDefaultAction(Action::reply(kMember));
    Login_Form form;
    field(form, "jtxt_User_ID")->setText(QStringLiteral("kim"));
    field(form, "jbtn_pawd")->setText(QStringLiteral("pw"));
    form.setLogin();
    QCOMPARE(m_env.rows(QStringLiteral("SELECT tel_grp, tel_no, user_id, user_name FROM user_mst")),
             QStringList{QStringLiteral("011|1234567|kim|김철수")});
}

void TestSignIn::shortMemberRecordEndsSilently()
{
    // An empty e-mail leaves eight pieces.
    m_server.setDefaultAction(
        Action::reply(QStringLiteral("yes&0111234567&x&김철수&&50000&x&2026-12-16 10:00:00&20")));
    Login_Form form;
    form.show();
    int signedIn = 0;
    connect(&form, &Login_Form::signedIn, this, [&signedIn] { ++signedIn; });
    field(form, "jtxt_User_ID")->setText(QStringLiteral("kim"));
    field(form, "jbtn_pawd")->setText(QStringLiteral("pw"));
    form.setLogin();
    // With one piece short the sign-in stops without the signal, without any box and without
    // writing a member row, and the form stays open.
    QCOMPARE(signedIn, 0);
    QVERIFY(m_boxes.boxes.isEmpty());
    QVERIFY(form.isVisible());
    QVERIFY(m_env.rows(QStringLiteral("SELECT user_id FROM user_mst")).isEmpty());
}

void TestSignIn::keysAndFooter()
{
    m_server.setDefaultAction(Action::reply(QStringLiteral("no")));
    Login_Form form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    field(form, "jtxt_User_ID")->setText(QStringLiteral("kim"));
    field(form, "jbtn_pawd")->setText(QStringLiteral("pw"));
    // Return in the id field must not submit; only Return in the password field sends one
    // member_login request.
    QTest::keyClick(field(form, "jtxt_User_ID"), Qt::Key_Return);
    QCOMPARE(m_server.requestTexts().filter(QStringLiteral("member_login")).size(), 0);
    QTest::keyClick(field(form, "jbtn_pawd"), Qt::Key_Return);
    QCOMPARE(m_server.requestTexts().filter(QStringLiteral("member_login")).size(), 1);

    QWidget *footer = form.findChild<QWidget *>(QStringLiteral("JLabel4"));
    QCOMPARE(footer->toolTip(), QStringLiteral("회사홈페이지로 이동합니다"));
    // A click on the footer label opens web/base_url with /main.asp appended.
    QTest::mouseClick(footer, Qt::LeftButton);
    QCOMPARE(m_launcher.urls, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:8080/main.asp"))});
}

void TestSignIn::homepageLink_data()
{
    // notices lists the expected box texts, which is each time the lead line followed by the full
    // address.
    QTest::addColumn<QString>("base");
    // Whether the desktop has a web browser to open the address with.
    QTest::addColumn<bool>("browser");
    QTest::addColumn<QStringList>("notices");

    const QString lead = QStringLiteral("웹 브라우저를 열 수 없습니다. 다음 주소를 직접 여십시오:\n");
    QTest::newRow("a browser opens it") << "http://127.0.0.1:8080" << true << QStringList();
    QTest::newRow("no web browser") << "http://127.0.0.1:8080" << false
                                    << QStringList{lead + "http://127.0.0.1:8080/main.asp"};
    QTest::newRow("no web browser, another service address")
        << "https://www.corvella.co.kr" << false << QStringList{lead + "https://www.corvella.co.kr/main.asp"};
}

// The footer link opens the home page in the desktop's browser; without one the
// subscriber reads the address instead of seeing nothing happen.
void TestSignIn::homepageLink()
{
    QFETCH(QString, base);
    QFETCH(bool, browser);
    QFETCH(QStringList, notices);
    m_env.setSetting(QStringLiteral("web/base_url"), base);
    // A launch that reports failure stands for a desktop with no browser able to open the address.
    m_launcher.succeed = browser;

    Login_Form form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.findChild<QWidget *>(QStringLiteral("JLabel4")), Qt::LeftButton);

    QCOMPARE(m_launcher.urls, QList<QUrl>{QUrl(base + QStringLiteral("/main.asp"))});
    QCOMPARE(m_boxes.texts(), notices);
    // Every box shown here, when there is one, is an information notice under the same caption and
    // does not close the window or exit.
    for (const RecordingBoxes::Box &box : std::as_const(m_boxes.boxes)) {
        QCOMPARE(box.caption, QStringLiteral("알림"));
        QVERIFY(box.icon == MessageBoxes::Icon::Information);
    }
    QVERIFY(form.isVisible());
    QVERIFY(m_exit.statuses.isEmpty());
}

void TestSignIn::traceNeverHoldsPassword()
{
    m_server.setDefaultAction(Action::reply(kMember));
    Login_Form form;
    field(form, "jtxt_User_ID")->setText(QStringLiteral("kim"));
    field(form, "jbtn_pawd")->setText(QStringLiteral("s3cr3t-pw"));
    // Captures standard output only around setLogin(), so the trace holds just this sign-in: it
    // must name the request but never the password.
    CapturedOutput capture(STDOUT_FILENO);
    form.setLogin();
    const QString trace = QString::fromUtf8(capture.text());
    QVERIFY(trace.contains(QStringLiteral("member_login")));
    QVERIFY(!trace.contains(QStringLiteral("s3cr3t-pw")));
}

// While the sign-in waits a second for its reply the window keeps painting, the
// pointer shows that the program is busy, and a click on the button meanwhile
// starts no second sign-in.
void TestSignIn::windowLivesWhileServerIsSlow()
{
    constexpr int kReplyAfterMs = 1000;
    m_server.setDefaultAction(Action::reply(kMember));
    // Only the member_login reply is delayed, so the release check in the constructor still
    // returns at once.
    m_server.setHandler([](const QString &request) -> std::optional<Action> {
        if (request.startsWith(QLatin1String("cmd=member_login"))) {
            return Action::replyAfter(kMember, kReplyAfterMs);
        }
        return std::nullopt;
    });
    // The sign-in road disposes of its window once the event loop runs again.
    QPointer<Login_Form> form = new Login_Form;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    std::unique_ptr<Corvella> main;
    connect(form, &Login_Form::signedIn, this, [&main](Corvella *window) { main.reset(window); });
    field(*form, "jtxt_User_ID")->setText(QStringLiteral("kim"));
    field(*form, "jbtn_pawd")->setText(QStringLiteral("pw"));
    auto *confirm = form->findChild<QPushButton *>(QStringLiteral("jbtn_confirm"));
    QVERIFY(confirm);
    bool busyPointer = false;
    // Fires half way through the wait, while setLogin() is still running, which only happens if it
    // keeps the event loop turning; it notes the wait cursor and clicks confirm once more.
    QTimer::singleShot(kReplyAfterMs / 2, this, [&] {
        busyPointer = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        QTest::mouseClick(confirm, Qt::LeftButton);
    });

    // Records when the form paints so the longest pause between paints over the waiting second can
    // be measured.
    PaintGaps gaps(form);
    gaps.start();
    form->setLogin();
    gaps.stop();

    QVERIFY(main);
    const qint64 longestGapMs = gaps.longestGapMs(0, kReplyAfterMs);
    // A pause of 200 ms or more means the window stopped painting while waiting; the measured
    // value is printed when it fails.
    QVERIFY2(longestGapMs < 200, qPrintable(QString::number(longestGapMs)));
    QVERIFY(busyPointer);
    // The mid-wait click must not send a second member_login request.
    QCOMPARE(m_server.requestTexts().filter(QStringLiteral("cmd=member_login")).size(), 1);
    // Once the action is over and control is back in the event loop.
    QTRY_COMPARE(QApplication::overrideCursor(), nullptr);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<Notice_Form *>(window)) {
            delete window;
        }
    }
    // The QPointer is null if the form has already been disposed of, and deleting a null pointer
    // does nothing.
    delete form.data();
}

QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
