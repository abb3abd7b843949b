#include "fakeaccountserver.h"
#include "login_form.h"
#include "member_reg.h"
#include "promise.h"
#include "recorders.h"
#include "testenvironment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using Action = FakeAccountServer::Action;

namespace {

const QString kValidResident1 = QStringLiteral("800101");
const QString kValidResident2 = QStringLiteral("1000008");
const QString kMaintenance = QStringLiteral("서버 시스템 점검중입니다. 잠시 후에 등록하세요");

// Runs action on the next modal dialog whose name is not `after`, once it is up.
void onNextModal(const QString &after, const std::function<void(QWidget *)> &action)
{
    QTimer::singleShot(10, [after, action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() == after) {
            onNextModal(after, action);
            return;
        }
        action(modal);
    });
}

} // namespace

class TestRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void termsDialog();
    void registerButtonOpensTermsThenRegistration();
    void idCheck_data();
    void idCheck();
    void checkDigit_data();
    void checkDigit();
    void residentCheckButton_data();
    void residentCheckButton();
    void keyFilters();
    void okChecks_data();
    void okChecks();
    void numberHeldLocally();
    void registerReply_data();
    void registerReply();
    void structureCharactersRefused_data();
    void structureCharactersRefused();
    void requestTooLongIsRefused();

private:
    template <typename T = QLineEdit> T *child(QWidget &dialog, const QString &name)
    {
        return dialog.findChild<T *>(name);
    }
    // Every field valid, the ID and the resident number checked, except what skip names.
    void fillValid(Member_Reg &dialog, const QString &skip = {});
    void showActive(QWidget &dialog);
    QStringList requestsOf(const QString &command) const;

    TestEnvironment m_env;
    FakeAccountServer m_server;
    RecordingBoxes m_boxes;
};

void TestRegistration::initTestCase()
{
    QVERIFY(m_server.port() != 0);
    m_env.setSetting(QStringLiteral("account/port"), m_server.port());
}

void TestRegistration::init()
{
    QVERIFY(m_env.resetDatabase());
    QVERIFY(m_server.waitUntilIdle());
    m_server.reset();
    m_boxes.clear();
    m_boxes.onShow = nullptr;
    m_server.setHandler([](const QString &request) -> std::optional<Action> {
        if (request.startsWith(QLatin1String("cmd=member_id&"))) {
            return Action::reply(QStringLiteral("n"));
        }
        if (request == QLatin1String("cmd=version_check")) {
            return Action::reply(QStringLiteral("261201"));
        }
        return std::nullopt;
    });
}

void TestRegistration::showActive(QWidget &dialog)
{
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

QStringList TestRegistration::requestsOf(const QString &command) const
{
    return m_server.requestTexts().filter(
        QRegularExpression(QStringLiteral("^cmd=") + command + QStringLiteral("(&|$)")));
}

void TestRegistration::fillValid(Member_Reg &dialog, const QString &skip)
{
    child(dialog, QStringLiteral("jtxt_name"))->setText(QStringLiteral("김철수"));
    if (skip != QLatin1String("sex")) {
        child<QRadioButton>(dialog, QStringLiteral("jrb_man"))->setChecked(true);
    }
    child(dialog, QStringLiteral("jtxt_id"))->setText(QStringLiteral("kim"));
    if (skip != QLatin1String("id_check")) {
        dialog.JButton1_actionPerformed();
    }
    child(dialog, QStringLiteral("jtxt_passwd"))->setText(QStringLiteral("secret1"));
    child(dialog, QStringLiteral("jtxt_passwd2"))->setText(QStringLiteral("secret1"));
    child(dialog, QStringLiteral("JtxtHint"))->setText(QStringLiteral("첫 학교는?"));
    child(dialog, QStringLiteral("JtxtAns"))->setText(QStringLiteral("서울"));
    child(dialog, QStringLiteral("jtxt_email"))->setText(QStringLiteral("kim@example.com"));
    child(dialog, QStringLiteral("jtxt_res1"))->setText(kValidResident1);
    child(dialog, QStringLiteral("jtxt_res2"))->setText(kValidResident2);
    if (skip != QLatin1String("resi_possible")) {
        dialog.JButton2_actionPerformed();
    }
    child(dialog, QStringLiteral("jtxt_phone"))->setText(QStringLiteral("1234567"));
    m_boxes.clear();
}

void TestRegistration::termsDialog()
{
    Promise terms;
    QCOMPARE(terms.windowTitle(), QStringLiteral("Corvella 약관"));
    QVERIFY(terms.isModal());
    const QString text = child<QPlainTextEdit>(terms, QStringLiteral("JTextArea1"))->toPlainText();
    for (const char *heading : {"[제 1장 총칙]", "[제 2장 회원 가입과 서비스 이용]", "[제 3장 의무]",
                                "[제 4장 계약 해지 및 서비스 이용 제한]", "[제 5장 법적 분쟁]", "(부칙)"}) {
        QVERIFY2(text.contains(QString::fromUtf8(heading)), heading);
    }
    QCOMPARE(child<QPlainTextEdit>(terms, QStringLiteral("JTextArea1"))->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    terms.show();
    QCOMPARE(terms.pos(), QPoint(380, 220));

    terms.JButton1_actionPerformed();
    QCOMPARE(terms.result(), int(QDialog::Accepted));
    QVERIFY(!terms.isVisible());

    Promise declined;
    declined.show();
    declined.JButton2_actionPerformed();
    QCOMPARE(declined.result(), int(QDialog::Rejected));
    QVERIFY(!declined.isVisible());
}

void TestRegistration::registerButtonOpensTermsThenRegistration()
{
    Login_Form form;
    QStringList seen;
    onNextModal(QString(), [&seen](QWidget *terms) {
        seen << terms->objectName();
        onNextModal(terms->objectName(), [&seen](QWidget *registration) {
            seen << registration->objectName() + QLatin1Char(':') + registration->windowTitle();
            registration->close();
        });
        terms->findChild<QPushButton *>(QStringLiteral("JButton1"))->click();
    });
    form.findChild<QPushButton *>(QStringLiteral("jbtn_reg"))->click();
    QCOMPARE(seen, (QStringList{QStringLiteral("Promise"), QStringLiteral("Member_Reg:회원등록")}));

    // Disagreeing opens nothing further.
    seen.clear();
    onNextModal(QString(), [&seen](QWidget *terms) {
        seen << terms->objectName();
        terms->findChild<QPushButton *>(QStringLiteral("JButton2"))->click();
    });
    form.findChild<QPushButton *>(QStringLiteral("jbtn_reg"))->click();
    QCOMPARE(seen, QStringList{QStringLiteral("Promise")});
    QVERIFY(!QApplication::activeModalWidget());
}

void TestRegistration::idCheck_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("locked");
    const QString letters = QStringLiteral("ID입력은 숫자나 영문자만 허용합니다.");
    QTest::newRow("capital letter") << QStringLiteral("Kim") << QString() << letters << false << false;
    QTest::newRow("blank inside") << QStringLiteral("ki m") << QString() << letters << false << false;
    QTest::newRow("hangul") << QStringLiteral("김") << QString() << letters << false << false;
    QTest::newRow("empty") << QString() << QString() << QStringLiteral("사용할 ID를 입력하세요") << false << false;
    QTest::newRow("free") << QStringLiteral("kim01") << QStringLiteral("n")
                          << QStringLiteral("사용할 수 있는 ID입니다.") << true << true;
    QTest::newRow("one character is asked")
        << QStringLiteral("k") << QStringLiteral("n") << QStringLiteral("사용할 수 있는 ID입니다.") << true << true;
    QTest::newRow("taken") << QStringLiteral("kim01") << QStringLiteral("kim01") << QStringLiteral("존재하는 ID입니다.")
                           << true << false;
    QTest::newRow("no answer") << QStringLiteral("kim01") << QString() << kMaintenance << true << false;
}

void TestRegistration::idCheck()
{
    QFETCH(QString, id);
    QFETCH(QString, reply);
    QFETCH(QString, message);
    QFETCH(bool, asked);
    QFETCH(bool, locked);
    m_server.setHandler(nullptr);
    m_server.setDefaultAction(reply.isNull() ? Action::closeWithoutReply() : Action::reply(reply));

    Member_Reg dialog;
    showActive(dialog);
    child(dialog, QStringLiteral("jtxt_id"))->setText(id);
    dialog.JButton1_actionPerformed();

    QCOMPARE(m_boxes.texts(), QStringList{message});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("CORVELLA - WARNING"));
    QVERIFY(m_boxes.boxes.first().beep);
    QCOMPARE(m_server.requestTexts(), asked ? QStringList{QStringLiteral("cmd=member_id&id=") + id} : QStringList{});
    QCOMPARE(child(dialog, QStringLiteral("jtxt_id"))->isReadOnly(), locked);
    if (locked) {
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("jtxt_passwd"));
        // Asking again asks the server again about the same ID.
        dialog.JButton1_actionPerformed();
        QCOMPARE(m_server.requestTexts().size(), 2);
    }
}

void TestRegistration::checkDigit_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ordinary") << QStringLiteral("8001011000008") << true;
    QTest::newRow("ordinary, wrong last digit") << QStringLiteral("8001011000009") << false;
    QTest::newRow("sum a multiple of 11 needs 1") << QStringLiteral("8001012000001") << true;
    QTest::newRow("sum a multiple of 11 refuses 0") << QStringLiteral("8001012000000") << false;
    QTest::newRow("sum leaving 1 needs 0") << QStringLiteral("8001011234560") << true;
    QTest::newRow("sum leaving 10 needs 1") << QStringLiteral("7505051234501") << true;
    QTest::newRow("letter where a digit counts") << QStringLiteral("80010a1000008") << false;
    QTest::newRow("letter as check digit") << QStringLiteral("800101100000x") << false;
}

void TestRegistration::checkDigit()
{
    QFETCH(QString, number);
    QFETCH(bool, valid);
    QCOMPARE(Member_Reg::check_resi(number), valid);
}

void TestRegistration::residentCheckButton_data()
{
    QTest::addColumn<QString>("part1");
    QTest::addColumn<QString>("part2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("part1After");
    QTest::addColumn<QString>("part2After");
    QTest::addColumn<QString>("focus");
    QTest::newRow("part 1 short") << QStringLiteral("80010") << kValidResident2
                                  << QStringLiteral("주민 등록 번호 6자리를 입력하세요") << QString() << kValidResident2
                                  << QStringLiteral("jtxt_res1");
    QTest::newRow("part 2 short") << kValidResident1 << QStringLiteral("100000")
                                  << QStringLiteral("주민 등록 번호 7자리를 입력하세요") << kValidResident1 << QString()
                                  << QStringLiteral("jtxt_res2");
    QTest::newRow("valid") << kValidResident1 << kValidResident2 << QStringLiteral("유효한 주민등록번호입니다.")
                           << kValidResident1 << kValidResident2 << QStringLiteral("jtxt_name");
    QTest::newRow("not valid") << kValidResident1 << QStringLiteral("1000009")
                               << QStringLiteral("유효한 주민등록번호가 아닙니다. 확인하세요") << QString() << QString()
                               << QStringLiteral("jtxt_res1");
}

void TestRegistration::residentCheckButton()
{
    QFETCH(QString, part1);
    QFETCH(QString, part2);
    QFETCH(QString, message);
    QFETCH(QString, part1After);
    QFETCH(QString, part2After);
    QFETCH(QString, focus);

    Member_Reg dialog;
    showActive(dialog);
    child(dialog, QStringLiteral("jtxt_name"))->setFocus();
    child(dialog, QStringLiteral("jtxt_res1"))->setText(part1);
    child(dialog, QStringLiteral("jtxt_res2"))->setText(part2);
    dialog.JButton2_actionPerformed();

    QCOMPARE(m_boxes.texts(), QStringList{message});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    QVERIFY(!m_boxes.boxes.first().beep);
    QCOMPARE(child(dialog, QStringLiteral("jtxt_res1"))->text(), part1After);
    QCOMPARE(child(dialog, QStringLiteral("jtxt_res2"))->text(), part2After);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

void TestRegistration::keyFilters()
{
    Member_Reg dialog;
    showActive(dialog);
    QLineEdit *phone = child(dialog, QStringLiteral("jtxt_phone"));
    QLineEdit *res1 = child(dialog, QStringLiteral("jtxt_res1"));
    QLineEdit *res2 = child(dialog, QStringLiteral("jtxt_res2"));

    QTest::keyClicks(phone, QStringLiteral("12a3"));
    QCOMPARE(phone->text(), QStringLiteral("123"));
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("전화번호를 입력하세요")});
    m_boxes.clear();
    QTest::keyClick(phone, Qt::Key_Delete);
    QTest::keyClick(phone, Qt::Key_Home);
    QCOMPARE(m_boxes.texts().size(), 2);
    QCOMPARE(phone->text(), QStringLiteral("123"));

    // A seventh digit in part 1: the notice, the field emptied, the digit its first character.
    m_boxes.clear();
    QTest::keyClicks(res1, QStringLiteral("8001017"));
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("6자리를 입력하세요")});
    QCOMPARE(res1->text(), QStringLiteral("7"));
    QTest::keyClick(res1, Qt::Key_X);
    QCOMPARE(m_boxes.texts().last(), QStringLiteral("숫자를 입력하세요"));
    QCOMPARE(res1->text(), QStringLiteral("7"));

    // Editing keys are examined too once part 1 is full: a backspace empties it.
    res1->setText(kValidResident1);
    m_boxes.clear();
    QTest::keyClick(res1, Qt::Key_Backspace);
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("6자리를 입력하세요")});
    QCOMPARE(res1->text(), QString());

    // Whatever key comes to a full part, it lands unexamined in the emptied field.
    res1->setText(kValidResident1);
    QTest::keyClick(res1, Qt::Key_Q);
    QCOMPARE(res1->text(), QStringLiteral("q"));
    QTest::keyClick(res1, Qt::Key_5);
    QCOMPARE(res1->text(), QStringLiteral("q5"));

    m_boxes.clear();
    QTest::keyClicks(res2, QStringLiteral("1a"));
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("숫자를  입력하세요")});
    QCOMPARE(res2->text(), QStringLiteral("1"));
    res2->setText(kValidResident2);
    m_boxes.clear();
    QTest::keyClick(res2, Qt::Key_3);
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("7자리를 입력하세요")});
    QCOMPARE(res2->text(), QStringLiteral("3"));

    // Hangul arrives through the input method, never as a key press.
    m_boxes.clear();
    QInputMethodEvent hangul;
    hangul.setCommitString(QStringLiteral("가"));
    QApplication::sendEvent(phone, &hangul);
    QCOMPARE(phone->text(), QStringLiteral("123"));
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("전화번호를 입력하세요")});
}

void TestRegistration::okChecks_data()
{
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString unchanged = QStringLiteral("(unchanged)");
    QTest::newRow("1 name") << QString() << QStringList{QStringLiteral("jtxt_name=")}
                            << QStringLiteral("고객의 성명을 입력하세요") << QStringLiteral("jtxt_name");
    QTest::newRow("2 sex") << QStringLiteral("sex") << QStringList{} << QStringLiteral("성별을 구분하세요")
                           << unchanged;
    QTest::newRow("3 id") << QString() << QStringList{QStringLiteral("jtxt_id=")}
                          << QStringLiteral("사용할 ID를 입력하세요") << QStringLiteral("jtxt_id");
    QTest::newRow("4 id not checked") << QStringLiteral("id_check") << QStringList{}
                                      << QStringLiteral("ID중복 여부를 체크하세요") << unchanged;
    QTest::newRow("5 password") << QString() << QStringList{QStringLiteral("jtxt_passwd=")}
                                << QStringLiteral("사용할 비밀번호를 입력하세요") << QStringLiteral("jtxt_passwd");
    QTest::newRow("6 five characters twice")
        << QString() << QStringList{QStringLiteral("jtxt_passwd=abcde"), QStringLiteral("jtxt_passwd2=abcde")}
        << QStringLiteral("비밀번호는 6자리 이상 입력하세요") << QStringLiteral("jtxt_passwd2");
    QTest::newRow("7 last character differs")
        << QString() << QStringList{QStringLiteral("jtxt_passwd=abcdef"), QStringLiteral("jtxt_passwd2=abcdeg")}
        << QStringLiteral("비밀번호가 틀립니다 다시 입력하세요") << QStringLiteral("jtxt_passwd");
    QTest::newRow("8 hint") << QString() << QStringList{QStringLiteral("JtxtHint=")}
                            << QStringLiteral("비밀번호 힌트를 입력하세요") << QStringLiteral("JtxtHint");
    QTest::newRow("9 answer") << QString() << QStringList{QStringLiteral("JtxtAns=")}
                              << QStringLiteral("비밀번호 힌트정답을 입력하세요") << QStringLiteral("JtxtAns");
    QTest::newRow("10 e-mail") << QString() << QStringList{QStringLiteral("jtxt_email=")}
                               << QStringLiteral("E-MAIL를 입력하세요") << QStringLiteral("jtxt_email");
    QTest::newRow("11 resident part 2") << QString() << QStringList{QStringLiteral("jtxt_res2=")}
                                        << QStringLiteral("주민등록번호를 입력하세요") << QStringLiteral("jtxt_res1");
    QTest::newRow("12 resident not checked")
        << QStringLiteral("resi_possible") << QStringList{}
        << QStringLiteral("주민등록번호를 입력 후 확인버튼을 누르셨나요?") << unchanged;
    QTest::newRow("13 phone") << QString() << QStringList{QStringLiteral("jtxt_phone=")}
                              << QStringLiteral("전화번호를 입력하세요") << QStringLiteral("jtxt_phone");
}

void TestRegistration::okChecks()
{
    QFETCH(QString, skip);
    QFETCH(QStringList, edits);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    Member_Reg dialog;
    showActive(dialog);
    fillValid(dialog, skip);
    for (const QString &edit : edits) {
        const qsizetype eq = edit.indexOf(QLatin1Char('='));
        child(dialog, edit.left(eq))->setText(edit.mid(eq + 1));
    }
    child(dialog, QStringLiteral("jtxt_email"))->setFocus();
    const QString focusBefore = QApplication::focusWidget()->objectName();
    dialog.JButton4_actionPerformed();

    QCOMPARE(m_boxes.texts(), QStringList{message});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("CORVELLA - WARNING"));
    QVERIFY(m_boxes.boxes.first().beep);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus == QLatin1String("(unchanged)") ? focusBefore : focus);
    QVERIFY(requestsOf(QStringLiteral("member_reg")).isEmpty());
    QVERIFY(dialog.isVisible());
}

void TestRegistration::numberHeldLocally()
{
    QVERIFY(
        m_env.exec(QStringLiteral("INSERT INTO user_mst VALUES ('011', '1234567', 'lee', '이', '', '2020-01-01')")));
    Member_Reg dialog;
    showActive(dialog);
    fillValid(dialog);
    dialog.JButton4_actionPerformed();

    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("이미 존재하는 전화번호입니다.")});
    QVERIFY(!m_boxes.boxes.first().beep);
    QCOMPARE(child(dialog, QStringLiteral("jtxt_phone"))->text(), QString());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("jtxt_phone"));
    QVERIFY(requestsOf(QStringLiteral("member_reg")).isEmpty());
}

void TestRegistration::registerReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("written");
    QTest::newRow("y") << QStringLiteral("y") << QStringLiteral("회원등록에 성공했습니다.") << true;
    QTest::newRow("n") << QStringLiteral("n") << QStringLiteral("이미 존재하는 전화번호입니다.") << false;
    QTest::newRow("empty reply") << QString() << kMaintenance << false;
    QTest::newRow("other text") << QStringLiteral("error") << kMaintenance << false;
}

void TestRegistration::registerReply()
{
    QFETCH(QString, reply);
    QFETCH(QString, message);
    QFETCH(bool, written);

    Member_Reg dialog;
    showActive(dialog);
    fillValid(dialog);
    child<QComboBox>(dialog, QStringLiteral("jcb_phone"))->setCurrentText(QStringLiteral("017"));
    m_server.setDefaultAction(reply.isNull() ? Action::emptyFrame() : Action::reply(reply));
    dialog.JButton4_actionPerformed();

    QCOMPARE(requestsOf(QStringLiteral("member_reg")),
             QStringList{QStringLiteral("cmd=member_reg&phone=0171234567&id=kim&name=김철수&passwd=secret1"
                                        "&e_mail=kim@example.com&resident_num=8001011000008&sex=남"
                                        "&passwd_hint=첫 학교는?&answer=서울")});
    QCOMPARE(m_boxes.texts(), QStringList{message});
    QVERIFY(m_boxes.boxes.first().beep);
    const QStringList rows =
        m_env.rows(QStringLiteral("SELECT tel_grp, tel_no, user_id, user_name, mail_id FROM user_mst"));
    QCOMPARE(rows, written ? QStringList{QStringLiteral("017|1234567|kim|김철수|kim@example.com")} : QStringList{});
    QCOMPARE(dialog.isVisible(), !written);
    if (!written) {
        // The dialog keeps its fields, and a second OK asks the server again.
        QCOMPARE(child(dialog, QStringLiteral("jtxt_phone"))->text(), QStringLiteral("1234567"));
        dialog.JButton4_actionPerformed();
        QCOMPARE(requestsOf(QStringLiteral("member_reg")).size(), 2);
    }
}

void TestRegistration::structureCharactersRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("name with &") << QStringLiteral("jtxt_name") << QStringLiteral("김&id=x");
    QTest::newRow("password with =") << QStringLiteral("jtxt_passwd") << QStringLiteral("se=cret1");
    QTest::newRow("hint with &") << QStringLiteral("JtxtHint") << QStringLiteral("a&b");
    QTest::newRow("answer with =") << QStringLiteral("JtxtAns") << QStringLiteral("a=b");
    QTest::newRow("e-mail with &") << QStringLiteral("jtxt_email") << QStringLiteral("k&m@example.com");
}

void TestRegistration::structureCharactersRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, value);

    Member_Reg dialog;
    showActive(dialog);
    fillValid(dialog);
    child(dialog, field)->setText(value);
    if (field == QLatin1String("jtxt_passwd")) {
        child(dialog, QStringLiteral("jtxt_passwd2"))->setText(value);
    }
    dialog.JButton4_actionPerformed();

    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("&, = 문자는 사용할 수 없습니다.")});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    QCOMPARE(QApplication::focusWidget()->objectName(), field);
    QVERIFY(requestsOf(QStringLiteral("member_reg")).isEmpty());
    QVERIFY(m_env.rows(QStringLiteral("SELECT user_id FROM user_mst")).isEmpty());
}

// A hint pasted at 25,000 syllables makes a request longer than one frame: the
// dialog says so instead of blaming the server, and sends nothing.
void TestRegistration::requestTooLongIsRefused()
{
    Member_Reg dialog;
    showActive(dialog);
    fillValid(dialog);
    child(dialog, QStringLiteral("JtxtHint"))->setText(QString(25000, QChar(0xAC00)));
    dialog.JButton4_actionPerformed();

    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("입력한 내용이 너무 깁니다.")});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    QVERIFY(dialog.isVisible());
    QVERIFY(requestsOf(QStringLiteral("member_reg")).isEmpty());
    QVERIFY(m_env.rows(QStringLiteral("SELECT user_id FROM user_mst")).isEmpty());
}

QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
