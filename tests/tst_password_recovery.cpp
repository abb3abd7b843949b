/*
 * Drives the lost-password dialogs against a FakeAccountServer and a FakeGateway whose ports
 * initTestCase writes into the settings, then checks the requests sent, the boxes recorded, the
 * rows written to msg_mst and whether the dialog stays open. Search_passwd1's JButton1 sends
 * member_hint and, when a hint comes back, opens a modal Confirm_passwd1, whose own JButton1 sends
 * member_answer. Search_passwd1's JButton2 runs the SMS road: member_phone, then price, then one
 * gateway line, a msg_mst row and an update_charge request. init resets the database, both fakes
 * and the recorded boxes before every test, and answer scripts the member_phone and price replies
 * for each test.
 */
#include "codec.h"
#include "confirm_passwd1.h"
#include "fakeaccountserver.h"
#include "fakegateway.h"
#include "livewindows.h"
#include "lockholder.h"
#include "login_form.h"
#include "paintgaps.h"
#include "recorders.h"
#include "search_passwd1.h"
#include "testenvironment.h"
#include "user.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

using Action = FakeAccountServer::Action;

namespace {

const QString kName = QStringLiteral("김철수");
const QString kId = QStringLiteral("kim");
const QString kJumin1 = QStringLiteral("900101");
const QString kJumin2 = QStringLiteral("2345670");
// Holds a comma, so hintAnswer can show that only the first comma of the reply separates the
// answer from the password.
const QString kPassword = QStringLiteral("s3cr3t,pw");
const QString kNoMatch = QStringLiteral("입력하신 정보가 일치하지 않습니다");
const QString kMaintenance = QStringLiteral("서버 시스템을 점검중입니다.잠시 후 접속하세요");
const QString kSent = QStringLiteral("비밀번호 메시지가 발송되었습니다.");
const QString kFailed = QStringLiteral("비밀번호 메시지 발송에 실패하였습니다. 다시 시도하세요");
const QString kInUse = QStringLiteral("로컬 데이터베이스를 다른 프로그램이 사용하고 있습니다(파일이 잠겨 있습니다). "
                                      "그 프로그램을 닫은 뒤 다시 시도하세요.");
// m_env.rows joins each row's columns in this order with '|', as the expected strings below show.
const QString kLogColumns = QStringLiteral(
    "SELECT user_id, grp_name, tel_grp, tel_no, sender_no, cust_name, msg, send_type, send_no FROM msg_mst");

} // namespace

class TestPasswordRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void fieldChecks_data();
    void fieldChecks();
    void structureCharactersRefused();
    void hintRoadWithoutMatch_data();
    void hintRoadWithoutMatch();
    void hintRoadOpensAnswerDialog();
    void hintAnswer_data();
    void hintAnswer();
    void smsRoadSendsLogsAndCharges();
    void smsRoadUnwrittenLogIsNoticed();
    void smsRoadDatabaseHeld_data();
    void smsRoadDatabaseHeld();
    void smsRoadBalance_data();
    void smsRoadBalance();
    void smsRoadGatewayRefused_data();
    void smsRoadGatewayRefused();
    void smsRoadInternetOnly();
    void smsRoadMalformedPhoneReply_data();
    void smsRoadMalformedPhoneReply();
    void lostPasswordButtonOpensDialog();
    void traceHoldsNoSecret();

private:
    // Returns null when no child has that name; callers dereference the result directly.
    QLineEdit *field(QWidget &dialog, const char *name)
    {
        return dialog.findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // The defaults form valid input, so fill(dialog) passes every field check and tests pass only
    // the field they vary.
    void fill(Search_passwd1 &dialog, const QString &name = kName, const QString &id = kId,
              const QString &jumin1 = kJumin1, const QString &jumin2 = kJumin2);
    // The account server answers member_phone, price and member_hint / member_answer as given.
    void answer(const QString &phone, const QString &price = QStringLiteral("20"));
    // Keeps only requests that begin with "cmd=", the command, and '&'; a request with no
    // parameters, such as cmd=version_check, never matches.
    QStringList requestsOf(const QString &command) const;

    TestEnvironment m_env;
    FakeAccountServer m_server;
    FakeGateway m_gateway;
    RecordingBoxes m_boxes;
};

void TestPasswordRecovery::initTestCase()
{
    // Port 0 would mean a fake failed to listen, and every road would then go to the wrong place.
    QVERIFY(m_server.port() != 0);
    QVERIFY(m_gateway.port() != 0);
    m_env.setSetting(QStringLiteral("account/port"), m_server.port());
    m_env.setSetting(QStringLiteral("gateway/port"), m_gateway.port());
}

void TestPasswordRecovery::init()
{
    QVERIFY(m_env.resetDatabase());
    // Default busy time-out; smsRoadDatabaseHeld lowers it to 3000 ms.
    m_env.setBusyTimeout(5000);
    // Waits out requests still arriving from the previous test, such as the charge report sent
    // without awaiting a reply, so none lands after the reset.
    QVERIFY(m_server.waitUntilIdle());
    m_server.reset();
    QVERIFY(m_gateway.waitUntilIdle());
    m_gateway.clear();
    m_gateway.setScript({});
    m_boxes.clear();
    // Re-points the gateway setting because smsRoadGatewayRefused redirects it to a closed port.
    m_env.setSetting(QStringLiteral("gateway/port"), m_gateway.port());
    // Somebody else is signed in: the recovery row still belongs to the typed ID.
    User::userid = QStringLiteral("other");
}

void TestPasswordRecovery::answer(const QString &phone, const QString &price)
{
    // A null phone or price closes the connection unanswered, which the roads treat as the server
    // being gone; any other request gets std::nullopt from this handler.
    m_server.setHandler([phone, price](const QString &request) -> std::optional<Action> {
        if (request.startsWith(QLatin1String("cmd=member_phone&"))) {
            return phone.isNull() ? Action::closeWithoutReply() : Action::reply(phone);
        }
        if (request.startsWith(QLatin1String("cmd=price&"))) {
            return price.isNull() ? Action::closeWithoutReply() : Action::reply(price);
        }
        if (request == QLatin1String("cmd=version_check")) {
            // A fixed version string, so a version check gets a reply.
            return Action::reply(QStringLiteral("261201"));
        }
        return std::nullopt;
    });
}

void TestPasswordRecovery::fill(Search_passwd1 &dialog, const QString &name, const QString &id, const QString &jumin1,
                                const QString &jumin2)
{
    field(dialog, "JtxtName")->setText(name);
    field(dialog, "JtxtId")->setText(id);
    field(dialog, "JtxtJumin")->setText(jumin1);
    field(dialog, "JtxtJumin2")->setText(jumin2);
}

QStringList TestPasswordRecovery::requestsOf(const QString &command) const
{
    // The command is inserted into the pattern unescaped; every command passed here is a plain
    // word.
    return m_server.requestTexts().filter(QRegularExpression(QStringLiteral("^cmd=") + command + QStringLiteral("&")));
}

void TestPasswordRecovery::fieldChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("jumin1");
    QTest::addColumn<QString>("jumin2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Blank-only name and ID count as empty, and an empty second part moves focus to the first
    // part.
    QTest::newRow("name empty") << QString() << kId << kJumin1 << kJumin2 << QStringLiteral("이름을 입력하세요")
                                << QStringLiteral("JtxtName");
    QTest::newRow("name of blanks") << QStringLiteral("   ") << kId << kJumin1 << kJumin2
                                    << QStringLiteral("이름을 입력하세요") << QStringLiteral("JtxtName");
    QTest::newRow("id empty") << kName << QStringLiteral(" ") << kJumin1 << kJumin2
                              << QStringLiteral("아이디를 입력하세요") << QStringLiteral("JtxtId");
    QTest::newRow("part 1 empty") << kName << kId << QString() << kJumin2 << QStringLiteral("주민등록번호를 입력하세요")
                                  << QStringLiteral("JtxtJumin");
    QTest::newRow("part 2 empty focuses part 1")
        << kName << kId << kJumin1 << QString() << QStringLiteral("주민등록번호를 입력하세요")
        << QStringLiteral("JtxtJumin");
}

void TestPasswordRecovery::fieldChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(QString, jumin1);
    QFETCH(QString, jumin2);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    Search_passwd1 dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    fill(dialog, name, id, jumin1, jumin2);
    dialog.JButton1_actionPerformed();
    // Both buttons run the same field checks, so each row expects its message twice and no request
    // at all.
    dialog.JButton2_actionPerformed();

    QCOMPARE(m_boxes.texts(), (QStringList{message, message}));
    QVERIFY(m_boxes.boxes.first().beep);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(m_server.requestTexts().isEmpty());
}

void TestPasswordRecovery::structureCharactersRefused()
{
    Search_passwd1 dialog;
    // '&' and '=' are the separators of the cmd=...&key=value requests, so an ID holding them
    // could end the id field and add a key of its own; both buttons refuse it before anything is
    // sent.
    fill(dialog, kName, QStringLiteral("kim&passwd=x"));
    dialog.JButton1_actionPerformed();
    dialog.JButton2_actionPerformed();
    const QStringList refused(2, QStringLiteral("&, = 문자는 사용할 수 없습니다."));
    QCOMPARE(m_boxes.texts(), refused);
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    QVERIFY(m_server.requestTexts().isEmpty());
}

void TestPasswordRecovery::hintRoadWithoutMatch_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("beep");

    // An empty frame is a reply with no hint: a warning with a beep. A closed connection gives the
    // maintenance notice without a beep.
    QTest::newRow("no such member") << true << "CORVELLA - WARNING" << kNoMatch << true;
    // The typed data are not wrong when nobody answered.
    QTest::newRow("server gone") << false << "알림" << kMaintenance << false;
}

void TestPasswordRecovery::hintRoadWithoutMatch()
{
    QFETCH(bool, answered);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    QFETCH(bool, beep);
    m_server.setDefaultAction(answered ? Action::emptyFrame() : Action::closeWithoutReply());
    Search_passwd1 dialog;
    dialog.show();
    // The request carries the trimmed name, but the field keeps its blanks, as the last check
    // shows.
    fill(dialog, QStringLiteral(" 김철수 "));
    dialog.JButton1_actionPerformed();

    // The jumin parts travel joined as one 13-digit value: "900101" followed by "2345670".
    QCOMPARE(m_server.requestTexts(),
             QStringList{QStringLiteral("cmd=member_hint&id=kim&name=김철수&jumin=9001012345670")});
    QCOMPARE(m_boxes.texts(), QStringList{message});
    QCOMPARE(m_boxes.boxes.first().caption, caption);
    QCOMPARE(m_boxes.boxes.first().beep, beep);
    QVERIFY(dialog.isVisible());
    QCOMPARE(field(dialog, "JtxtName")->text(), QStringLiteral(" 김철수 "));
}

void TestPasswordRecovery::hintRoadOpensAnswerDialog()
{
    // Every request gets this reply, which the dialog shows as the hint question.
    m_server.setDefaultAction(Action::reply(QStringLiteral("첫 학교는?")));
    Search_passwd1 dialog;
    dialog.show();
    fill(dialog);
    QString seen;
    // Confirm_passwd1 runs modally inside JButton1_actionPerformed, so this zero-delay timer fires
    // from its nested event loop, records name, title and question, and closes it so the call can
    // return.
    QTimer::singleShot(0, this, [&seen] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        seen = modal->objectName() + QLatin1Char('|') + modal->windowTitle() + QLatin1Char('|') +
               modal->findChild<QLineEdit *>(QStringLiteral("Jtxtquestion"))->text();
        modal->close();
    });
    dialog.JButton1_actionPerformed();

    QCOMPARE(seen, QStringLiteral("Confirm_passwd1|비밀번호 힌트|첫 학교는?"));
    // The hint road never closes the lost-password dialog.
    QVERIFY(dialog.isVisible());
}

void TestPasswordRecovery::hintAnswer_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("beep");
    QTest::addColumn<bool>("closed");
    const QString mismatch = QStringLiteral("비밀번호힌트와 정답이 일치하지 않습니다");
    // The reply is split at its first comma into expected answer and password, so the password's
    // own comma survives into the message.
    QTest::newRow("correct; the password keeps its comma")
        << QStringLiteral("서울,") + kPassword << QStringLiteral("서울")
        << QStringLiteral("'김철수'님께서 요청하신 비밀번호는 [") + kPassword + QStringLiteral("]입니다") << false
        << true;
    // The typed answer is compared without trimming, so one trailing blank fails the match.
    QTest::newRow("trailing blank") << QStringLiteral("서울,pw") << QStringLiteral("서울 ") << mismatch << true
                                    << false;
    QTest::newRow("wrong answer") << QStringLiteral("서울,pw") << QStringLiteral("부산") << mismatch << true << false;
    QTest::newRow("reply without comma") << QStringLiteral("서울") << QStringLiteral("서울") << mismatch << true
                                         << false;
    // An empty expected answer is refused even when nothing is typed.
    QTest::newRow("empty expected answer") << QStringLiteral(",pw") << QString() << mismatch << true << false;
    // Nobody answered: the typed answer is not wrong, and the dialog stays for another try.
    QTest::newRow("server gone") << QString() << QStringLiteral("서울") << kMaintenance << false << false;
}

void TestPasswordRecovery::hintAnswer()
{
    QFETCH(QString, reply);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(bool, beep);
    QFETCH(bool, closed);
    m_server.setDefaultAction(reply.isNull() ? Action::closeWithoutReply() : Action::reply(reply));

    // Built directly with title, question, joined jumin and name; only jumin and question go into
    // the request.
    Confirm_passwd1 dialog(QStringLiteral("비밀번호 힌트"), QStringLiteral("첫 학교는?"), kJumin1 + kJumin2, kName);
    dialog.show();
    dialog.findChild<QLineEdit *>(QStringLiteral("JtxtAnswer"))->setText(typed);
    dialog.JButton1_actionPerformed();

    QCOMPARE(m_server.requestTexts(),
             QStringList{QStringLiteral("cmd=member_answer&jumin=9001012345670&hint=첫 학교는?")});
    QCOMPARE(m_boxes.texts(), QStringList{message});
    // The maintenance notice has its own caption, and every mismatch uses the warning caption.
    QCOMPARE(m_boxes.boxes.first().caption,
             message == kMaintenance ? QStringLiteral("알림") : QStringLiteral("CORVELLA - WARNING"));
    QCOMPARE(m_boxes.boxes.first().beep, beep);
    // Only a correct answer closes the dialog.
    QCOMPARE(dialog.isVisible(), !closed);
}

void TestPasswordRecovery::smsRoadSendsLogsAndCharges()
{
    // Another user's row with send_no 41: the new row must get 42, one more than the highest
    // existing send_no, whoever it belongs to.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO msg_mst (user_id, tel_grp, tel_no, send_no) "
                                      "VALUES ('lee', '016', '1112222', 41)")));
    // The phone reply has four pieces: carrier prefix, number, balance and password.
    answer(QStringLiteral("011,1234567,100,") + QStringLiteral("s3cr3t"));
    Search_passwd1 dialog;
    dialog.show();
    fill(dialog);
    dialog.JButton2_actionPerformed();

    QVERIFY(m_gateway.waitForClosedConnections(1, 5000));
    // The gateway line is CP949-encoded: prefix 011 becomes code 11, rnumb is the number, cbnumb
    // is prefix plus number, and only this line carries the password.
    const QByteArray line =
        Codec::toCp949(QStringLiteral("cmd=SMS_SINGLE&code=11&rnumb=1234567&cbnumb=0111234567"
                                      "&sender=corvella&msg=김철수 고객님의 비밀번호는 [s3cr3t]입니다"
                                      "&sndtype=D&issoon=A"));
    QCOMPARE(m_gateway.lines(), QList<QByteArray>{line});
    // The logged message keeps empty brackets where the password was, and the row belongs to the
    // typed ID, kim.
    QCOMPARE(
        m_env.rows(kLogColumns + QStringLiteral(" WHERE send_no = 42")),
        QStringList{QStringLiteral("kim|없음|011|1234567|0111234567|김철수|김철수 고객님의 비밀번호는 []입니다|0|42")});
    // Three account-server requests follow, so three closed connections are awaited before the
    // request list is compared.
    QVERIFY(m_server.waitForClosed(3));
    QCOMPARE(m_server.requestTexts(),
             (QStringList{QStringLiteral("cmd=member_phone&id=kim&name=김철수&jumin=9001012345670"),
                          QStringLiteral("cmd=price&user_id=kim"),
                          QStringLiteral("cmd=update_charge&charge=80&tel_grp=011&tel_no=1234567")}));
    QCOMPARE(m_boxes.texts(), QStringList{kSent});
    // Success closes the dialog and its box does not beep.
    QVERIFY(!m_boxes.boxes.first().beep);
    QVERIFY(!dialog.isVisible());
}

// The message went out and is charged although the store refused its row: after
// the sent box a notice says that the history lacks it.
void TestPasswordRecovery::smsRoadUnwrittenLogIsNoticed()
{
    // Aborts every insert into msg_mst, so the log write fails after the message has already gone
    // out.
    QVERIFY(m_env.exec(QStringLiteral("CREATE TRIGGER refuse_log BEFORE INSERT ON msg_mst "
                                      "BEGIN SELECT RAISE(ABORT, 'log refused'); END")));
    answer(QStringLiteral("011,1234567,100,pw"));
    Search_passwd1 dialog;
    dialog.show();
    fill(dialog);
    dialog.JButton2_actionPerformed();

    QVERIFY(m_gateway.waitForClosedConnections(1, 5000));
    QCOMPARE(m_gateway.lines().size(), 1);
    QVERIFY(m_env.rows(kLogColumns).isEmpty());
    // The charge report is not awaited by the road, so wait for it before comparing.
    QVERIFY(m_server.waitForRequest(QStringLiteral("update_charge")));
    QCOMPARE(requestsOf(QStringLiteral("update_charge")),
             QStringList{QStringLiteral("cmd=update_charge&charge=80&tel_grp=011&tel_no=1234567")});
    QCOMPARE(m_boxes.texts(),
             QStringList({kSent, QStringLiteral("전송된 메시지 1건이 발송 내역에 기록되지 않았습니다.")}));
    QCOMPARE(m_boxes.boxes.last().caption, QStringLiteral("알림"));
    QVERIFY(!dialog.isVisible());
}

void TestPasswordRecovery::smsRoadDatabaseHeld_data()
{
    QTest::addColumn<int>("holdMs"); // -1: past the busy time-out

    // 1500 ms is under the 3000 ms busy time-out set below, so the wait succeeds.
    QTest::newRow("let go within the time-out") << 1500;
    QTest::newRow("kept past the time-out") << -1;
}

// Another program holds the database's write lock as the message is to go out. Let
// go within the busy time-out, it is waited for and the message is sent and logged;
// kept longer, nothing is sent or charged and a box says why. The dialog keeps painting.
void TestPasswordRecovery::smsRoadDatabaseHeld()
{
    QFETCH(int, holdMs);
    m_env.setBusyTimeout(3000);
    LiveWindows liveWindows;
    answer(QStringLiteral("011,1234567,100,pw"));
    Search_passwd1 dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    fill(dialog);
    // BEGIN IMMEDIATE takes the write lock; with holdMs 1500 the second script sleeps 1.5 s and
    // rolls back, and with -1 it is empty, so the lock is kept past the time-out.
    LockHolder other(m_env.databaseFile(), QStringLiteral("BEGIN IMMEDIATE;"),
                     holdMs < 0 ? QString() : QStringLiteral(".system sleep %1\nROLLBACK;").arg(holdMs / 1000.0));
    // The button must not be pressed before the lock is actually held, or the road would never
    // meet it.
    QVERIFY(other.waitUntilHeld());

    // Measures the longest stretch without a paint while the road blocks; even a 1500 ms wait must
    // not stall painting for a full second.
    PaintGaps gaps(&dialog);
    gaps.start();
    dialog.JButton2_actionPerformed();
    gaps.stop();

    const qint64 longestGapMs = gaps.longestGapMs();
    QVERIFY2(longestGapMs < 1000, qPrintable(QString::number(longestGapMs)));
    if (holdMs >= 0) {
        QCOMPARE(m_boxes.texts(), QStringList{kSent});
        QCOMPARE(m_gateway.lines().size(), 1);
        QCOMPARE(m_env.rows(QStringLiteral("SELECT user_id, tel_no FROM msg_mst")),
                 QStringList{QStringLiteral("kim|1234567")});
        return;
    }
    // After the time-out, the failure box comes first, then the box naming the locked file.
    QCOMPARE(m_boxes.texts(), (QStringList{kFailed, kInUse}));
    QVERIFY(m_gateway.waitUntilIdle());
    QVERIFY(m_gateway.lines().isEmpty());
    QVERIFY(m_env.rows(kLogColumns).isEmpty());
    QVERIFY(m_server.waitUntilIdle());
    QVERIFY(requestsOf(QStringLiteral("update_charge")).isEmpty());
    QVERIFY(dialog.isVisible());
}

void TestPasswordRecovery::smsRoadBalance_data()
{
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("charges");
    // A balance equal to the price is enough: 20 − 20 leaves a charge of 0.
    QTest::newRow("equal to the price") << QStringLiteral("20") << kSent
                                        << QStringList{
                                               QStringLiteral("cmd=update_charge&charge=0&tel_grp=011&tel_no=1234567")};
    // One below the price is refused: no gateway connection, no charge, and the dialog stays open.
    QTest::newRow("one below the price") << QStringLiteral("19") << QStringLiteral("잔액이 부족하여 전송할수 없습니다.")
                                         << QStringList{};
}

void TestPasswordRecovery::smsRoadBalance()
{
    QFETCH(QString, balance);
    QFETCH(QString, message);
    QFETCH(QStringList, charges);
    answer(QStringLiteral("011,1234567,") + balance + QStringLiteral(",pw"));
    Search_passwd1 dialog;
    dialog.show();
    fill(dialog);
    dialog.JButton2_actionPerformed();

    // The balance report goes out without waiting for a reply: wait for it, or, when
    // none is due, for everything the finished road sent.
    QVERIFY(charges.isEmpty() ? m_server.waitUntilIdle() : m_server.waitForRequest(QStringLiteral("update_charge")));
    QVERIFY(m_gateway.waitUntilIdle());
    QCOMPARE(m_boxes.texts(), QStringList{message});
    QCOMPARE(requestsOf(QStringLiteral("update_charge")), charges);
    // One gateway connection for each charge: a refused balance never reaches the gateway.
    QCOMPARE(m_gateway.connections(), charges.size());
    QCOMPARE(dialog.isVisible(), charges.isEmpty());
}

void TestPasswordRecovery::smsRoadGatewayRefused_data()
{
    QTest::addColumn<QList<qint32>>("replies");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("reachable");
    // Each list is the gateway's replies on one connection; -1 refuses the only line.
    QTest::newRow("refused line") << QList<qint32>{-1} << kName << true;
    // Thirty syllables lengthen the message enough for a second piece, whose reply refuses it
    // after the first piece was accepted.
    QTest::newRow("second piece refused") << QList<qint32>{0, 7} << QString(30, QChar(u'김')) << true;
    QTest::newRow("gateway unreachable") << QList<qint32>{} << kName << false;
}

void TestPasswordRecovery::smsRoadGatewayRefused()
{
    QFETCH(QList<qint32>, replies);
    QFETCH(QString, name);
    QFETCH(bool, reachable);
    m_gateway.setScript({replies});
    if (!reachable) {
        // The server gets a free port and is destroyed at the end of this block, so the road later
        // finds nothing listening on it.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        m_env.setSetting(QStringLiteral("gateway/port"), closed.serverPort());
    }
    answer(QStringLiteral("011,1234567,100,pw"));
    Search_passwd1 dialog;
    dialog.show();
    fill(dialog, name);
    dialog.JButton2_actionPerformed();

    // After a refused or unreachable gateway, nothing is charged or logged and the dialog stays
    // open for another try.
    QVERIFY(m_server.waitUntilIdle());
    QCOMPARE(m_boxes.texts(), QStringList{kFailed});
    QVERIFY(requestsOf(QStringLiteral("update_charge")).isEmpty());
    QVERIFY(m_env.rows(kLogColumns).isEmpty());
    QVERIFY(dialog.isVisible());
}

void TestPasswordRecovery::smsRoadInternetOnly()
{
    // The test name ties this code_mst value to internet-only sending; the road then stops after
    // the price request.
    QVERIFY(m_env.exec(QStringLiteral("UPDATE code_mst SET code_valu = '2' WHERE code_grp = '200'")));
    answer(QStringLiteral("011,1234567,100,pw"));
    Search_passwd1 dialog;
    dialog.show();
    fill(dialog);
    dialog.JButton2_actionPerformed();

    QVERIFY(m_server.waitUntilIdle());
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("비밀번호는 인터넷 전송만 가능합니다")});
    QCOMPARE(m_server.requestTexts().last(), QStringLiteral("cmd=price&user_id=kim"));
    QVERIFY(m_gateway.waitUntilIdle());
    QCOMPARE(m_gateway.connections(), 0);
    QVERIFY(m_env.rows(kLogColumns).isEmpty());
    QVERIFY(!dialog.isVisible());
}

void TestPasswordRecovery::smsRoadMalformedPhoneReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("price");
    // "n" is the server's no-member reply; a null phone or price means the connection closed
    // unanswered.
    QTest::newRow("n") << QStringLiteral("n") << QStringList{kNoMatch} << QStringLiteral("20");
    QTest::newRow("server gone") << QString() << QStringList{kMaintenance} << QStringLiteral("20");
    QTest::newRow("server gone before the price")
        << QStringLiteral("011,1234567,100,pw") << QStringList{kMaintenance} << QString();
    // The remaining rows are refused without any box: a reply needs exactly four non-empty pieces,
    // a known prefix (011, not 010), digits for the number and a non-negative numeric balance.
    QTest::newRow("three pieces") << QStringLiteral("011,1234567,100") << QStringList{} << QStringLiteral("20");
    QTest::newRow("five pieces") << QStringLiteral("011,1234567,100,pw,x") << QStringList{} << QStringLiteral("20");
    QTest::newRow("an empty piece") << QStringLiteral("011,,100,pw") << QStringList{} << QStringLiteral("20");
    QTest::newRow("unknown carrier prefix")
        << QStringLiteral("010,1234567,100,pw") << QStringList{} << QStringLiteral("20");
    QTest::newRow("rest not digits") << QStringLiteral("011,12345x7,100,pw") << QStringList{} << QStringLiteral("20");
    QTest::newRow("balance not numeric") << QStringLiteral("011,1234567,1백,pw") << QStringList{}
                                         << QStringLiteral("20");
    QTest::newRow("negative balance") << QStringLiteral("011,1234567,-100,pw") << QStringList{} << QStringLiteral("20");
}

void TestPasswordRecovery::smsRoadMalformedPhoneReply()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, messages);
    QFETCH(QString, price);
    answer(reply, price);
    Search_passwd1 dialog;
    dialog.show();
    fill(dialog);
    dialog.JButton2_actionPerformed();

    // Both fakes are drained first, so the absence of gateway connections and charges is checked
    // after the road has finished.
    QVERIFY(m_server.waitUntilIdle());
    QVERIFY(m_gateway.waitUntilIdle());
    QCOMPARE(m_boxes.texts(), messages);
    QCOMPARE(m_gateway.connections(), 0);
    QVERIFY(requestsOf(QStringLiteral("update_charge")).isEmpty());
    QVERIFY(m_env.rows(kLogColumns).isEmpty());
    QVERIFY(dialog.isVisible());
}

void TestPasswordRecovery::lostPasswordButtonOpensDialog()
{
    answer(QStringLiteral("n"));
    Login_Form form;
    auto *button = form.findChild<QPushButton *>(QStringLiteral("JButton1"));
    // Two clicks must open two dialogs, since the dialog is not modal and a new one is made on
    // every click.
    button->click();
    button->click();
    QList<Search_passwd1 *> open;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<Search_passwd1 *>(window); dialog && dialog->isVisible()) {
            open << dialog;
        }
    }
    // Not modal, and one more at every click.
    QCOMPARE(open.size(), 2);
    QVERIFY(!open.first()->isModal());
    QCOMPARE(open.first()->windowTitle(), QStringLiteral("비밀번호 분실"));
    for (Search_passwd1 *dialog : open) {
        // QPointer goes null when the dialog is destroyed; QTRY_VERIFY spins the event loop until
        // then, so closing must also delete it and no dialog lingers into later tests.
        QPointer<Search_passwd1> guard(dialog);
        dialog->close();
        QTRY_VERIFY(guard.isNull());
    }
}

void TestPasswordRecovery::traceHoldsNoSecret()
{
    answer(QStringLiteral("011,1234567,100,") + QStringLiteral("s3cr3t"));
    Search_passwd1 dialog;
    fill(dialog);
    // Captures everything written to stdout and stderr while both roads run.
    CapturedOutput out(STDOUT_FILENO);
    CapturedOutput err(STDERR_FILENO);
    dialog.JButton2_actionPerformed();
    // Without the handler, member_answer gets the default reply below: the answer, then the
    // password.
    m_server.setHandler(nullptr);
    m_server.setDefaultAction(Action::reply(QStringLiteral("서울,s3cr3t")));
    Confirm_passwd1 hint(QStringLiteral("비밀번호 힌트"), QStringLiteral("q"), kJumin1 + kJumin2, kName);
    hint.findChild<QLineEdit *>(QStringLiteral("JtxtAnswer"))->setText(QStringLiteral("서울"));
    hint.JButton1_actionPerformed();
    const QByteArray traced = out.text() + err.text();

    // One box from each road shows that both ran to the end with the secrets in hand.
    QCOMPARE(m_boxes.texts().size(), 2);
    QVERIFY(traced.contains("member_phone"));
    QVERIFY(traced.contains("member_answer"));
    // The trace may name the commands but must hold no password, no second jumin part and no hint
    // answer.
    QVERIFY2(!traced.contains("s3cr3t"), traced.constData());
    QVERIFY2(!traced.contains(kJumin2.toUtf8()), traced.constData());
    QVERIFY2(!traced.contains("서울"), traced.constData());
}

QTEST_MAIN(TestPasswordRecovery)
#include "tst_password_recovery.moc"
