/*
 * Drives the Member_Modify personal-data dialog against a FakeAccountServer on a local port, a
 * freshly reset database holding one user_mst row for "kim", RecordingBoxes in place of real
 * message boxes and a FixedClock. Before each test, init resets the database and the server and
 * installs a handler that answers cmd=member_name with kNameReply. Member_Modify::create sends
 * that request while building the dialog and returns null when the reply cannot fill it; only
 * openModal then shows the kMaintenance notice. The OK path, JButton4_actionPerformed, runs its
 * field checks in a fixed order and refuses '&', '=' and overlong input. Only then does it send
 * cmd=member_modify, and the tests expect user_mst to change only on a "y" reply.
 */
#include "corvella.h"
#include "fakeaccountserver.h"
#include "login_form.h"
#include "member_modify.h"
#include "recorders.h"
#include "testenvironment.h"
#include "user.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using Action = FakeAccountServer::Action;

namespace {

// Name, a comma, then a 13-digit resident number; opensFilledFromServer expects the dialog to
// split the digits 6 + 7 into jtxt_res1 "800101" and jtxt_res2 "1000008".
const QString kNameReply = QStringLiteral("김철수,8001011000008");
// Reply to the sign-in request, installed as the server's default action in
// informationCardButtonOpensDialog so Login_Form::setLogin succeeds and hands over a main window.
const QString kMember = QStringLiteral("yes&0111234567&x&김철수&kim@example.com&50000&x&2026-12-16 10:00:00&20");
// The one box text expected whenever the dialog cannot be opened, whether through openModal or
// through the main window's button.
const QString kMaintenance = QStringLiteral("서버 시스템을 점검중입니다.잠시 후 접속하세요");
// The row init inserts, in the column order of the SELECTs below and joined by '|' as
// TestEnvironment::rows returns it; tests that must write nothing compare against it.
const QString kOldRow = QStringLiteral("011|1234567|kim|김철수|kim@example.com|2020-01-01 00:00:00");

} // namespace

class TestPersonalData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void opensFilledFromServer();
    void openingFails_data();
    void openingFails();
    void okChecks_data();
    void okChecks();
    void modifyReply_data();
    void modifyReply();
    void keyFilters();
    void structureCharactersRefused();
    void requestTooLongIsRefused();
    void informationCardButtonOpensDialog();

private:
    // Widgets are found by object name, so renaming a line edit in the dialog breaks these
    // lookups.
    QLineEdit *field(QWidget &dialog, const QString &name) { return dialog.findChild<QLineEdit *>(name); }
    void answerName(const QString &reply);
    void fillValid(Member_Modify &dialog, bool withSex = true);
    QStringList requestsOf(const QString &command) const;

    // Supplies the settings and the temporary database that the code under test reads and writes.
    TestEnvironment m_env;
    FakeAccountServer m_server;
    // Collects each message box's text, caption, icon and beep flag instead of showing it.
    RecordingBoxes m_boxes;
    // Pins "now", so the regi_date written on a successful modify is known in advance (see the "y"
    // row of modifyReply_data).
    FixedClock m_clock{QDateTime(QDate(2026, 12, 20), QTime(9, 30, 0))};
};

void TestPersonalData::initTestCase()
{
    // A port of 0 means the fake server is not listening; the setting then points the code under
    // test at it.
    QVERIFY(m_server.port() != 0);
    m_env.setSetting(QStringLiteral("account/port"), m_server.port());
}

void TestPersonalData::init()
{
    QVERIFY(m_env.resetDatabase());
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO user_mst VALUES ('011', '1234567', 'kim', '김철수', "
                                      "'kim@example.com', '2020-01-01 00:00:00')")));
    // Requests still in flight from the previous test must finish before reset() clears the
    // record, or they would show up in this test's requestTexts.
    QVERIFY(m_server.waitUntilIdle());
    m_server.reset();
    m_boxes.clear();
    // Supplies the id in "cmd=member_name&id=kim" and the text of jtxt_id.
    User::userid = QStringLiteral("kim");
    answerName(kNameReply);
}

void TestPersonalData::answerName(const QString &reply)
{
    // The handler compares whole request texts. A null reply makes member_name close the
    // connection unanswered (the "server gone" row). Any other request gets std::nullopt, which
    // leaves it to the default action a test sets, as modifyReply does for member_modify.
    m_server.setHandler([reply](const QString &request) -> std::optional<Action> {
        if (request == QLatin1String("cmd=member_name&id=kim")) {
            return reply.isNull() ? Action::closeWithoutReply() : Action::reply(reply);
        }
        if (request == QLatin1String("cmd=version_check")) {
            return Action::reply(QStringLiteral("261201"));
        }
        return std::nullopt;
    });
}

QStringList TestPersonalData::requestsOf(const QString &command) const
{
    // Keeps the recorded requests that start with "cmd=<command>&"; for "member_modify" this
    // matches "cmd=member_modify&phone=..." but not "cmd=member_name&id=kim".
    return m_server.requestTexts().filter(QRegularExpression(QStringLiteral("^cmd=") + command + QStringLiteral("&")));
}

void TestPersonalData::fillValid(Member_Modify &dialog, bool withSex)
{
    // With withSex false both radio buttons stay unchecked, as the dialog opens, so the sex check
    // fails; checked, jrb_woman becomes sex=여 in the request.
    dialog.findChild<QRadioButton *>(QStringLiteral("jrb_woman"))->setChecked(withSex);
    field(dialog, QStringLiteral("jtxt_passwd"))->setText(QStringLiteral("newpass1"));
    field(dialog, QStringLiteral("jtxt_passwd2"))->setText(QStringLiteral("newpass1"));
    field(dialog, QStringLiteral("JtxtHint"))->setText(QStringLiteral("첫 학교는?"));
    field(dialog, QStringLiteral("JtxtAns"))->setText(QStringLiteral("부산"));
    field(dialog, QStringLiteral("jtxt_email"))->setText(QStringLiteral("new@example.com"));
    // Combo "016" plus "7654321" becomes phone=0167654321 in the request, and tel_grp 016 with
    // tel_no 7654321 in the updated row.
    dialog.findChild<QComboBox *>(QStringLiteral("jcb_phone"))->setCurrentText(QStringLiteral("016"));
    field(dialog, QStringLiteral("jtxt_phone"))->setText(QStringLiteral("7654321"));
}

void TestPersonalData::opensFilledFromServer()
{
    const std::unique_ptr<Member_Modify> dialog = Member_Modify::create();
    QVERIFY(dialog);
    // create waits for the name reply, so exactly one request is on record by the time it returns.
    QCOMPARE(m_server.requestTexts(), QStringList{QStringLiteral("cmd=member_name&id=kim")});
    QCOMPARE(dialog->windowTitle(), QStringLiteral("개인정보수정"));
    QVERIFY(dialog->isModal());
    QCOMPARE(field(*dialog, QStringLiteral("jtxt_id"))->text(), QStringLiteral("kim"));
    QCOMPARE(field(*dialog, QStringLiteral("jtxt_name"))->text(), QStringLiteral("김철수"));
    // The resident number from kNameReply is split, not re-entered by the subscriber.
    QCOMPARE(field(*dialog, QStringLiteral("jtxt_res1"))->text(), QStringLiteral("800101"));
    QCOMPARE(field(*dialog, QStringLiteral("jtxt_res2"))->text(), QStringLiteral("1000008"));
    QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("jcb_phone"))->currentText(), QStringLiteral("011"));
    // Neither sex button is preset, although the resident number is known.
    QVERIFY(!dialog->findChild<QRadioButton *>(QStringLiteral("jrb_man"))->isChecked());
    QVERIFY(!dialog->findChild<QRadioButton *>(QStringLiteral("jrb_woman"))->isChecked());
    // The six fields the subscriber must fill all start empty.
    for (const char *name : {"jtxt_passwd", "jtxt_passwd2", "JtxtHint", "JtxtAns", "jtxt_email", "jtxt_phone"}) {
        QVERIFY2(field(*dialog, QString::fromLatin1(name))->text().isEmpty(), name);
    }
    // No ID check and no resident check on this form.
    QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("JButton1")));
    QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("JButton2")));
}

void TestPersonalData::openingFails_data()
{
    // Each row is a reply create must reject: a name without a comma, a resident part of five
    // digits instead of 13, and a null reply that closes the connection.
    QTest::addColumn<QString>("reply");
    QTest::newRow("no comma") << QStringLiteral("김철수");
    QTest::newRow("resident number of five") << QStringLiteral("김철수,80010");
    QTest::newRow("server gone") << QString();
}

// Without the server's name and resident number the form cannot open; the subscriber
// is told so instead of a button that seems dead.
void TestPersonalData::openingFails()
{
    QFETCH(QString, reply);
    answerName(reply);
    // create itself reports nothing; only openModal below turns the failure into a box.
    QVERIFY(!Member_Modify::create());
    QVERIFY(m_boxes.boxes.isEmpty());

    Member_Modify::openModal(nullptr);

    QCOMPARE(m_boxes.texts(), QStringList{kMaintenance});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
}

void TestPersonalData::okChecks_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Rows are numbered in the order the OK checks run; each breaks one field of an otherwise
    // valid fill. "focus" is where the check leaves keyboard focus: the sex check moves none, and
    // a mismatch sends it back to the first password field rather than the confirmation.
    QTest::newRow("1 sex") << QStringLiteral("sex") << QString() << QStringLiteral("성별을 구분하세요")
                           << QStringLiteral("jtxt_email");
    QTest::newRow("2 password") << QStringLiteral("jtxt_passwd") << QString()
                                << QStringLiteral("사용할 비밀번호를 입력하세요") << QStringLiteral("jtxt_passwd");
    // An empty confirmation gets the six-character message, not a "please enter" one.
    QTest::newRow("3 confirmation") << QStringLiteral("jtxt_passwd2") << QString()
                                    << QStringLiteral("비밀번호는 6자리 이상 입력하세요")
                                    << QStringLiteral("jtxt_passwd2");
    QTest::newRow("4 passwords differ") << QStringLiteral("jtxt_passwd2") << QStringLiteral("newpass2")
                                        << QStringLiteral("비밀번호가 틀립니다 다시 입력하세요")
                                        << QStringLiteral("jtxt_passwd");
    QTest::newRow("5 hint") << QStringLiteral("JtxtHint") << QString() << QStringLiteral("비밀번호 힌트를 입력하세요")
                            << QStringLiteral("JtxtHint");
    QTest::newRow("6 answer") << QStringLiteral("JtxtAns") << QString()
                              << QStringLiteral("비밀번호 힌트정답을 입력하세요") << QStringLiteral("JtxtAns");
    QTest::newRow("7 e-mail") << QStringLiteral("jtxt_email") << QString() << QStringLiteral("E-MAIL를 입력하세요")
                              << QStringLiteral("jtxt_email");
    QTest::newRow("8 phone") << QStringLiteral("jtxt_phone") << QString() << QStringLiteral("전화번호를 입력하세요")
                             << QStringLiteral("jtxt_phone");
}

void TestPersonalData::okChecks()
{
    QFETCH(QString, edit);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    const std::unique_ptr<Member_Modify> dialog = Member_Modify::create();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // Only the sex row leaves the radio buttons unchecked; every other row breaks a text field
    // after the valid fill.
    fillValid(*dialog, edit != QLatin1String("sex"));
    if (edit != QLatin1String("sex")) {
        field(*dialog, edit)->setText(value);
    }
    // Focus is parked on jtxt_email, so a check that moves no focus leaves it there, as row "1
    // sex" expects.
    field(*dialog, QStringLiteral("jtxt_email"))->setFocus();
    dialog->JButton4_actionPerformed();

    QCOMPARE(m_boxes.texts(), QStringList{message});
    // Every check failure beeps as well as showing its text.
    QVERIFY(m_boxes.boxes.first().beep);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // No failed check may let a member_modify request out.
    QVERIFY(requestsOf(QStringLiteral("member_modify")).isEmpty());
}

void TestPersonalData::modifyReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("row");
    // On "y" the local row takes the new phone and e-mail and the FixedClock time; "n" and an
    // empty frame leave kOldRow untouched.
    QTest::newRow("y") << QStringLiteral("y")
                       << QStringLiteral("개인정보수정에 성공했습니다. 다시 로그인한 후에 사용하세요")
                       << QStringLiteral("016|7654321|kim|김철수|new@example.com|2026-12-20 09:30:00");
    QTest::newRow("n") << QStringLiteral("n") << QStringLiteral("입력한 정보가 일치하지 않습니다") << kOldRow;
    QTest::newRow("empty reply") << QString() << QStringLiteral("서버 시스템 점검중입니다. 잠시 후에 등록하세요")
                                 << kOldRow;
}

void TestPersonalData::modifyReply()
{
    QFETCH(QString, reply);
    QFETCH(QString, message);
    QFETCH(QString, row);

    const std::unique_ptr<Member_Modify> dialog = Member_Modify::create();
    dialog->show();
    fillValid(*dialog);
    // What the name, ID and resident fields hold is not what is sent.
    field(*dialog, QStringLiteral("jtxt_name"))->setText(QStringLiteral("박영희"));
    field(*dialog, QStringLiteral("jtxt_id"))->setText(QStringLiteral("park"));
    field(*dialog, QStringLiteral("jtxt_res1"))->setText(QStringLiteral("990101"));
    // A null reply column is served as an empty frame rather than a text reply.
    m_server.setDefaultAction(reply.isNull() ? Action::emptyFrame() : Action::reply(reply));
    dialog->JButton4_actionPerformed();

    // id, name and resident_num come from User::userid and the member_name reply, not from the
    // edited fields; sex is sent as 여 for jrb_woman.
    QCOMPARE(requestsOf(QStringLiteral("member_modify")),
             QStringList{QStringLiteral("cmd=member_modify&phone=0167654321&id=kim&name=김철수&passwd=newpass1"
                                        "&e_mail=new@example.com&resident_num=8001011000008&sex=여"
                                        "&passwd_hint=첫 학교는?&answer=부산")});
    QCOMPARE(m_boxes.texts(), QStringList{message});
    QVERIFY(m_boxes.boxes.first().beep);
    QCOMPARE(m_env.rows(QStringLiteral("SELECT tel_grp, tel_no, user_id, user_name, mail_id, regi_date FROM user_mst")),
             QStringList{row});
    // The dialog closes only after "y"; on "n" or an empty frame it stays open for another try.
    QCOMPARE(dialog->isVisible(), reply != QLatin1String("y"));
}

void TestPersonalData::keyFilters()
{
    const std::unique_ptr<Member_Modify> dialog = Member_Modify::create();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QLineEdit *res1 = field(*dialog, QStringLiteral("jtxt_res1"));
    QLineEdit *res2 = field(*dialog, QStringLiteral("jtxt_res2"));
    QLineEdit *phone = field(*dialog, QStringLiteral("jtxt_phone"));

    // Part 1 opens full: a key lands unexamined and without a notice.
    res1->setCursorPosition(6);
    // jtxt_res1 already holds six digits, yet the letter lands at the end with no notice: this
    // field gets no length or digit filter while full.
    QTest::keyClick(res1, Qt::Key_X);
    QCOMPARE(res1->text(), QStringLiteral("800101x"));
    QVERIFY(m_boxes.boxes.isEmpty());

    // Part 2 opens full: the first key empties it with the notice.
    QTest::keyClick(res2, Qt::Key_5);
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("7자리를 입력하세요")});
    // The full jtxt_res2 ("1000008") is cleared with the notice and the pressed 5 is kept, leaving
    // "5".
    QCOMPARE(res2->text(), QStringLiteral("5"));
    m_boxes.clear();
    QTest::keyClick(res2, Qt::Key_A);
    // A letter is refused with its notice and the text stays "5".
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("숫자를  입력하세요")});
    QCOMPARE(res2->text(), QStringLiteral("5"));

    m_boxes.clear();
    // "7" and "6" are accepted; "b" is refused with the notice, leaving "76".
    QTest::keyClicks(phone, QStringLiteral("76b"));
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("전화번호를 입력하세요")});
    QCOMPARE(phone->text(), QStringLiteral("76"));
}

void TestPersonalData::structureCharactersRefused()
{
    const std::unique_ptr<Member_Modify> dialog = Member_Modify::create();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    fillValid(*dialog);
    // '&' and '=' separate the request's fields, so this answer would carry a passwd field of its
    // own into cmd=member_modify.
    field(*dialog, QStringLiteral("JtxtAns"))->setText(QStringLiteral("부산&passwd=x"));
    dialog->JButton4_actionPerformed();

    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("&, = 문자는 사용할 수 없습니다.")});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    // Focus goes to the field that held the refused characters.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("JtxtAns"));
    QVERIFY(requestsOf(QStringLiteral("member_modify")).isEmpty());
    QCOMPARE(m_env.rows(QStringLiteral("SELECT tel_grp, tel_no, user_id, user_name, mail_id, regi_date FROM user_mst")),
             QStringList{kOldRow});
}

// An answer pasted at 25,000 syllables makes a request longer than one frame: the
// dialog says so instead of blaming the server, and sends nothing.
void TestPersonalData::requestTooLongIsRefused()
{
    const std::unique_ptr<Member_Modify> dialog = Member_Modify::create();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    fillValid(*dialog);
    // 25,000 copies of U+AC00, each two bytes in CP949 (see kGa in tst_piece_split), give 50,000
    // bytes for the answer alone.
    field(*dialog, QStringLiteral("JtxtAns"))->setText(QString(25000, QChar(0xAC00)));
    dialog->JButton4_actionPerformed();

    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("입력한 내용이 너무 깁니다.")});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    // The dialog stays open so the subscriber can shorten the answer.
    QVERIFY(dialog->isVisible());
    QVERIFY(requestsOf(QStringLiteral("member_modify")).isEmpty());
    QCOMPARE(m_env.rows(QStringLiteral("SELECT tel_grp, tel_no, user_id, user_name, mail_id, regi_date FROM user_mst")),
             QStringList{kOldRow});
}

// The sign-in hands the main window its way to open the dialog.
void TestPersonalData::informationCardButtonOpensDialog()
{
    // The default action answers the sign-in request that setLogin sends.
    m_server.setDefaultAction(Action::reply(kMember));
    auto *form = new Login_Form;
    std::unique_ptr<Corvella> main;
    // The signedIn lambda hands the new Corvella to a unique_ptr owned by this test, so deleting
    // the form leaves the main window alive.
    connect(form, &Login_Form::signedIn, this, [&main](Corvella *window) { main.reset(window); });
    form->findChild<QLineEdit *>(QStringLiteral("jtxt_User_ID"))->setText(QStringLiteral("kim"));
    form->findChild<QLineEdit *>(QStringLiteral("jbtn_pawd"))->setText(QStringLiteral("pw"));
    // Sign-in completes before setLogin returns, which is what lets QVERIFY(main) run right after.
    form->setLogin();
    delete form;
    QVERIFY(main);

    QString opened;
    QTimer poll;
    // The button runs the dialog modally and click() blocks; this 10 ms timer fires inside the
    // dialog's event loop, records "objectName|name" and closes it so click() can return.
    connect(&poll, &QTimer::timeout, this, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = modal->objectName() + QLatin1Char('|') +
                     modal->findChild<QLineEdit *>(QStringLiteral("jtxt_name"))->text();
            modal->close();
        }
    });
    poll.start(10);
    main->findChild<QPushButton *>(QStringLiteral("mf_jbtn_person_modify"))->click();
    QCOMPARE(opened, QStringLiteral("Member_Modify|김철수"));

    // When the server cannot give the name, the button says so and opens nothing.
    opened.clear();
    // member_name now closes unanswered, so the button must show kMaintenance and open no dialog.
    answerName(QString());
    m_server.setDefaultAction(Action::reply(kMember));
    main->findChild<QPushButton *>(QStringLiteral("mf_jbtn_person_modify"))->click();
    QVERIFY(opened.isEmpty());
    QCOMPARE(m_boxes.texts(), QStringList{kMaintenance});
}

QTEST_MAIN(TestPersonalData)
#include "tst_personal_data.moc"
