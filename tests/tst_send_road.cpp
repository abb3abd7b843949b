#include "closedport.h"
#include "codec.h"
#include "corvella.h"
#include "fakeaccountserver.h"
#include "fakegateway.h"
#include "livewindows.h"
#include "lockholder.h"
#include "messagecard.h"
#include "messagerules.h"
#include "paintgaps.h"
#include "recorders.h"
#include "testenvironment.h"
#include "user.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <array>

// The send road through the real main window, against the fake gateway and the
// fake account server.
class TestSendRoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void immediateToTwoTypedNumbers();
    void reserved_data();
    void reserved();
    void invalidReservationMoment_data();
    void invalidReservationMoment();
    void refused_data();
    void refused();
    void refusedNumberIsSelected_data();
    void refusedNumberIsSelected();
    void refusedNumberShowsFromItsStart_data();
    void refusedNumberShowsFromItsStart();
    void senderPasses_data();
    void senderPasses();
    void balanceExactlyTheChargePasses();
    void refusedPieceInTheMiddle();
    void retryReachesOnlyTheRest_data();
    void retryReachesOnlyTheRest();
    void pickedRecipientsGetTheirNames_data();
    void pickedRecipientsGetTheirNames();
    void namesStayWithTheirNumbers_data();
    void namesStayWithTheirNumbers();
    void unwrittenLogIsNoticed();
    void eachRecipientLoggedAtItsOwnMoment();
    void personalisedCharge_data();
    void personalisedCharge();
    void chargedByGatewayLines_data();
    void chargedByGatewayLines();
    void threeThousandPicked();
    void gatewayUnreachable();
    void commasOnlyFails();
    void windowPaintsButHoldsInputDuringSend();
    void windowLivesWhileALineWaits();
    void closeDuringSendAsksAfterIt();
    void recordSurvivesAKill_data();
    void recordSurvivesAKill();
    void twoProgramsKeepOneSequence();
    void anotherProgramHoldsTheDatabase_data();
    void anotherProgramHoldsTheDatabase();

private:
    void fill(const QString &receiver, const QString &message, const QString &balance = QStringLiteral("1000"));
    QStringList logRows() const;
    QStringList gatewayLines() const;
    // No account request has come once everything sent so far has arrived.
    bool accountStaysSilent() const { return m_account.waitUntilIdle() && m_account.requests().isEmpty(); }
    // No gateway connection has come once everything opened so far has been accepted.
    bool gatewayStaysSilent() const { return m_gateway.waitUntilIdle() && m_gateway.connections() == 0; }
    template <typename T> T *child(const char *name) const
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }

    TestEnvironment m_env;
    FakeGateway m_gateway;
    FakeAccountServer m_account;
    RecordingBoxes m_boxes;
    FixedClock m_clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    LiveWindows m_liveWindows;
    std::unique_ptr<Corvella> m_window;
};

namespace {

const QString kSender = QStringLiteral("0212345678");
const QString kSent = QStringLiteral("즉시 발송 메시지가 전송되었습니다.");
const QString kFailed = QStringLiteral("즉시 발송 메시지가 전송실패 되었습니다.다시 시도하세요");
const QString kBadNumber = QStringLiteral("전화번호를 정확히 입력해 주십시요.");
const QString kInUse = QStringLiteral("로컬 데이터베이스를 다른 프로그램이 사용하고 있습니다(파일이 잠겨 있습니다). "
                                      "그 프로그램을 닫은 뒤 다시 시도하세요.");
// The data source's busy time-out, unless a test says otherwise.
constexpr int kBusyTimeoutMs = 5000;

QString line(const QString &code, const QString &rnumb, const QString &msg, const QString &ending)
{
    return QStringLiteral("cmd=SMS_SINGLE&code=%1&rnumb=%2&cbnumb=0212345678&sender=corvella&msg=%3%4")
        .arg(code, rnumb, msg, ending);
}

const QString kImmediate = QStringLiteral("&sndtype=D&issoon=A");

// Runs a minute for every real second, so rows written a fraction of a second apart
// carry moments seconds apart. Puts the clock it replaced back when it goes.
class FastClock final : public Clock
{
public:
    explicit FastClock(const QDateTime &start) : m_start(start), m_replaced(&Clock::instance())
    {
        m_elapsed.start();
        Clock::setInstance(this);
    }
    ~FastClock() override { Clock::setInstance(m_replaced); }
    QDateTime now() const override { return m_start.addMSecs(m_elapsed.elapsed() * 60); }

private:
    QDateTime m_start;
    QElapsedTimer m_elapsed;
    Clock *m_replaced;
};

// Starts the sending child offscreen, with its standard error to be read; with
// configHome it reads its settings from there instead of this test's.
void startSendChild(QProcess &child, const QStringList &arguments, const QString &configHome = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!configHome.isNull()) {
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    }
    child.setProcessEnvironment(environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setReadChannel(QProcess::StandardError);
    child.start(QStringLiteral(SEND_CHILD), arguments);
}

// Reads the child's standard error until it has said word; said keeps all it said.
bool childSays(QProcess &child, const QByteArray &word, QByteArray &said)
{
    while (!said.contains(word) && child.waitForReadyRead(20000)) {
        said += child.readAllStandardError();
    }
    return said.contains(word);
}

} // namespace

void TestSendRoad::init()
{
    QVERIFY(m_gateway.port() != 0 && m_account.port() != 0);
    QVERIFY(m_env.resetDatabase());
    m_env.setBusyTimeout(kBusyTimeoutMs);
    m_env.setSetting(QStringLiteral("gateway/host"), QStringLiteral("127.0.0.1"));
    m_env.setSetting(QStringLiteral("gateway/port"), m_gateway.port());
    m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("127.0.0.1"));
    m_env.setSetting(QStringLiteral("account/port"), m_account.port());
    m_gateway.setScript({});
    QVERIFY(m_gateway.waitUntilIdle());
    m_gateway.clear();
    QVERIFY(m_account.waitUntilIdle());
    m_account.reset();
    m_boxes.clear();
    m_boxes.onShow = nullptr;
    // Another subscriber's send leaves 41 as the highest send number.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO msg_mst (user_id, tel_grp, tel_no, msg, send_no) "
                                      "VALUES ('other', '011', '5555555', 'old', 41)")));
    User::userid = QStringLiteral("tester");
    User::user_telphone = QStringLiteral("0119998888");
    User::user_price = QStringLiteral("20");

    m_window = std::make_unique<Corvella>();
    m_window->setVisible(true);
    m_window->cm_jbtn_message_actionPerformed();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->msg_jtxt_sender()->setText(kSender);
}

void TestSendRoad::cleanup()
{
    m_window.reset();
}

void TestSendRoad::fill(const QString &receiver, const QString &message, const QString &balance)
{
    m_window->msg_jtxt_reciever()->setText(receiver);
    m_window->msg_jtxta_message()->setPlainText(message);
    m_window->setBalance(balance);
}

QStringList TestSendRoad::logRows() const
{
    return m_env.rows(QStringLiteral("SELECT send_no, grp_name, tel_grp, tel_no, sender_no, cust_name, msg, "
                                     "send_type, resv_time, user_id FROM msg_mst WHERE send_no > 41 ORDER BY rowid"));
}

QStringList TestSendRoad::gatewayLines() const
{
    QStringList lines;
    for (const QByteArray &bytes : m_gateway.lines()) {
        lines << Codec::fromCp949(bytes).value_or(QStringLiteral("<not CP949>"));
    }
    return lines;
}

void TestSendRoad::immediateToTwoTypedNumbers()
{
    const QString first(79, u'a');
    const QString second(21, u'b');
    fill(QStringLiteral("0111111111,0162222222"), first + second);
    QCOMPARE(m_window->msg_JlblCnt()->text(), QStringLiteral("2"));
    QSignalSpy reloads(m_window.get(), &Corvella::historyReload);
    qsizetype requestsAtBox = -1;
    m_boxes.onShow = [&](const RecordingBoxes::Box &) {
        m_account.waitForRequest(QStringLiteral("update_charge"));
        requestsAtBox = m_account.requestTexts().size();
    };

    m_window->findChild<QPushButton *>(QStringLiteral("msg_jbtn_msg_send"))->click();

    QCOMPARE(gatewayLines(),
             QStringList({line("11", "1111111", first, kImmediate), line("11", "1111111", second, kImmediate),
                          line("16", "2222222", first, kImmediate), line("16", "2222222", second, kImmediate)}));
    QCOMPARE(logRows(), QStringList({"42|없음|011|1111111|0212345678|없음|" + first + "|0|<null>|tester",
                                     "42|없음|011|1111111|0212345678|없음|" + second + "|0|<null>|tester",
                                     "43|없음|016|2222222|0212345678|없음|" + first + "|0|<null>|tester",
                                     "43|없음|016|2222222|0212345678|없음|" + second + "|0|<null>|tester"}));
    QCOMPARE(m_boxes.texts(), QStringList{kSent});
    QCOMPARE(requestsAtBox, 1); // the balance is reported before any box
    QVERIFY(m_account.waitForRequests(1));
    // 1000 - 20 x 2 recipients x 2 pieces
    QCOMPARE(m_account.requestTexts(), QStringList{"cmd=update_charge&charge=920&tel_grp=011&tel_no=9998888"});
    QCOMPARE(m_window->msg_jtxt_charge()->text(), QStringLiteral("920"));
    QCOMPARE(m_window->mf_jtxt_mf_charge()->text(), QStringLiteral("920"));
    QVERIFY(m_window->msg_jtxt_reciever()->text().isEmpty());
    QVERIFY(m_window->msg_jtxta_message()->toPlainText().isEmpty());
    QVERIFY(m_window->msg_jtxt_count()->text().isEmpty());
    QVERIFY(m_window->msg_JlblCnt()->text().isEmpty());
    QCOMPARE(m_window->msg_jtxt_sender()->text(), kSender);
    QCOMPARE(m_window->focusWidget(), m_window->msg_jtxta_message());
    QVERIFY(child<QProgressBar>("msg_jp_bar")->isHidden());
    QCOMPARE(child<QProgressBar>("msg_jp_bar")->value(), 0);
    QCOMPARE(reloads.size(), 1);
}

void TestSendRoad::reserved_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("stored");

    QTest::newRow("evening") << QStringList{"2026", "12", "25", "18", "30"} << "202612251830"
                             << "2026-12-25 18:30:00";
    QTest::newRow("hour 24 is the next day") << QStringList{"2026", "12", "31", "24", "00"} << "202701010000"
                                             << "2027-01-01 00:00:00";
    QTest::newRow("the next minute") << QStringList{"2026", "03", "10", "09", "01"} << "202603100901"
                                     << "2026-03-10 09:01:00";
}

void TestSendRoad::reserved()
{
    QFETCH(QStringList, items);
    QFETCH(QString, digits);
    QFETCH(QString, stored);

    const QList<QComboBox *> combos = {child<QComboBox>("msg_jcbx_year"), child<QComboBox>("msg_jcbx_month"),
                                       child<QComboBox>("msg_jcbx_date"), child<QComboBox>("msg_jcbx_hours"),
                                       child<QComboBox>("msg_jcbx_minute")};
    QCOMPARE(combos.at(0)->count(), 3);
    QCOMPARE(combos.at(0)->itemText(0), QStringLiteral("2026"));
    QCOMPARE(combos.at(0)->itemText(2), QStringLiteral("2028"));
    for (int i = 0; i < combos.size(); ++i) {
        combos.at(i)->setCurrentText(items.at(i));
        QCOMPARE(combos.at(i)->currentText(), items.at(i));
    }
    child<QRadioButton>("msg_jrbtn_reserved")->setChecked(true);
    fill(QStringLiteral("0111111111,0172222222"), QStringLiteral("meet"));

    m_window->send_msg();

    const QString ending = QStringLiteral("&sndtype=R&rdate=") + digits;
    QCOMPARE(gatewayLines(),
             QStringList({line("11", "1111111", "meet", ending), line("17", "2222222", "meet", ending)}));
    QCOMPARE(logRows(), QStringList({"42|없음|011|1111111|0212345678|없음|meet|1|" + stored + "|tester",
                                     "43|없음|017|2222222|0212345678|없음|meet|1|" + stored + "|tester"}));
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("예약 발송 메시지가 전송되었습니다.")});
    QVERIFY(child<QRadioButton>("msg_jrbtn_prompt")->isChecked());
    // Only an immediate send rewinds the bar.
    QVERIFY(child<QProgressBar>("msg_jp_bar")->isHidden());
    QCOMPARE(child<QProgressBar>("msg_jp_bar")->value(), 100);
    for (int i = 0; i < combos.size(); ++i) {
        QCOMPARE(combos.at(i)->currentText(), items.at(i));
    }
    QVERIFY(m_account.waitForRequests(1));
    QCOMPARE(m_window->msg_jtxt_charge()->text(), QStringLiteral("960"));
}

void TestSendRoad::invalidReservationMoment_data()
{
    QTest::addColumn<QStringList>("items");

    // The clock stands at 2026-03-10 09:00.
    QTest::newRow("a date that does not exist") << QStringList{"2026", "02", "31", "12", "00"};
    QTest::newRow("the combos as they open") << QStringList{"2026", "01", "01", "01", "01"};
    QTest::newRow("the present minute") << QStringList{"2026", "03", "10", "09", "00"};
    QTest::newRow("a minute ago") << QStringList{"2026", "03", "10", "08", "59"};
    QTest::newRow("hour 24 of the day before") << QStringList{"2026", "03", "09", "24", "00"};
}

// A reservation that cannot be kept is refused before connecting: never sent at once
// and reported as reserved.
void TestSendRoad::invalidReservationMoment()
{
    QFETCH(QStringList, items);
    const QList<QComboBox *> combos = {child<QComboBox>("msg_jcbx_year"), child<QComboBox>("msg_jcbx_month"),
                                       child<QComboBox>("msg_jcbx_date"), child<QComboBox>("msg_jcbx_hours"),
                                       child<QComboBox>("msg_jcbx_minute")};
    for (int i = 0; i < combos.size(); ++i) {
        combos.at(i)->setCurrentText(items.at(i));
        QCOMPARE(combos.at(i)->currentText(), items.at(i));
    }
    child<QRadioButton>("msg_jrbtn_reserved")->setChecked(true);
    fill(QStringLiteral("0111111111"), QStringLiteral("meet"));

    m_window->send_msg();

    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("예약 시간을 정확히 선택해 주십시요.")});
    QVERIFY(gatewayStaysSilent());
    QVERIFY(logRows().isEmpty());
    QVERIFY(accountStaysSilent());
    QCOMPARE(m_window->msg_jtxta_message()->toPlainText(), QStringLiteral("meet"));
    QVERIFY(child<QRadioButton>("msg_jrbtn_reserved")->isChecked());
}

void TestSendRoad::refused_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("beep");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("senderAfter");
    // The numbers handed over by the picker, each with a name; the rest are typed.
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<bool>("reserved");
    // What the receiver field shows selected after the box.
    QTest::addColumn<QString>("selected");

    const QString ok = QStringLiteral("0111111111");
    QTest::newRow("empty receiver") << "" << kSender << "hi"
                                    << "1000" << kBadNumber << true << "msg_jtxt_reciever" << kSender << QStringList()
                                    << false << "";
    QTest::newRow("unknown carrier prefix")
        << "0111111111,0101234567" << kSender << "hi"
        << "1000" << kBadNumber << true << "msg_jtxt_reciever" << kSender << QStringList() << false << "0101234567";
    QTest::newRow("13-digit sender") << ok << "0212345678901"
                                     << "hi"
                                     << "1000" << kBadNumber << false << "msg_jtxt_sender"
                                     << "" << QStringList() << false << "";
    QTest::newRow("empty message") << ok << kSender << ""
                                   << "1000" << QStringLiteral("전송할 메시지를 입력하십시요.") << true << "" << kSender
                                   << QStringList() << false << "";
    QTest::newRow("blank-only message") << ok << kSender << " \n\t \n"
                                        << "1000" << QStringLiteral("전송할 메시지를 입력하십시요.") << true << ""
                                        << kSender << QStringList() << false << "";
    QTest::newRow("balance too low") << "0111111111,0162222222" << kSender << "hi"
                                     << "39" << QStringLiteral("잔액이부족합니다. 코인을 충전하세요") << false
                                     << "msg_jtxta_message" << kSender << QStringList() << false << "";
    QTest::newRow("empty balance field") << ok << kSender << "hi"
                                         << ""
                                         << "" << false << "" << kSender << QStringList() << false << "";

    // Sending again cannot build a text that personalisation cannot build, so the box
    // names the cause instead of a failed send, in both modes.
    const QString greeting = QStringLiteral("[n]님 안녕하세요");
    const QString unnamed = QStringLiteral("이름이 없는 수신자(%1)에게는 [n]이 들어간 메시지를 보낼 수 없습니다.");
    const QString onlyPlaceholders = QStringLiteral("[n] 외에 보낼 내용을 입력하십시요.");
    for (const bool reserved : {false, true}) {
        const char *mode = reserved ? "reserved" : "immediate";
        QTest::addRow("%s: [n] to a typed number", mode)
            << ok << kSender << greeting << "1000" << unnamed.arg(ok) << true << "msg_jtxt_reciever" << kSender
            << QStringList() << reserved << ok;
        QTest::addRow("%s: [n] to a typed number after a picked one", mode)
            << "0111111111, 0162222222" << kSender << greeting << "1000" << unnamed.arg("0162222222") << true
            << "msg_jtxt_reciever" << kSender << QStringList{ok} << reserved << "0162222222";
        QTest::addRow("%s: [n] to three typed numbers among picked ones", mode)
            << "0162222222,0111111111,0173333333,0184444444" << kSender << "hi [n]"
            << "1000" << unnamed.arg("0162222222 외 2명") << true << "msg_jtxt_reciever" << kSender << QStringList{ok}
            << reserved << "0162222222";
        QTest::addRow("%s: [n] alone to a picked number", mode)
            << ok << kSender << "[n]"
            << "1000" << onlyPlaceholders << true << "msg_jtxta_message" << kSender << QStringList{ok} << reserved
            << "";
        QTest::addRow("%s: placeholders only to a typed number", mode)
            << ok << kSender << "[n][n]"
            << "1000" << onlyPlaceholders << true << "msg_jtxta_message" << kSender << QStringList() << reserved << "";
    }
}

void TestSendRoad::refused()
{
    QFETCH(QString, receiver);
    QFETCH(QString, sender);
    QFETCH(QString, message);
    QFETCH(QString, balance);
    QFETCH(QString, box);
    QFETCH(bool, beep);
    QFETCH(QString, focus);
    QFETCH(QString, senderAfter);
    QFETCH(QStringList, picked);
    QFETCH(bool, reserved);
    QFETCH(QString, selected);

    if (!picked.isEmpty()) {
        QStringList names;
        for (const QString &number : picked) {
            names << QStringLiteral("이") + number.right(1);
        }
        m_window->messageCard()->setPicked(picked, QStringList(picked.size(), QStringLiteral("work")), names);
    }
    if (reserved) {
        // A moment ahead of the clock, so that only what the row is about refuses it.
        child<QComboBox>("msg_jcbx_month")->setCurrentText(QStringLiteral("12"));
        child<QRadioButton>("msg_jrbtn_reserved")->setChecked(true);
    }
    fill(receiver, message, balance);
    m_window->msg_jtxt_sender()->setText(sender);
    m_window->msg_jtxt_count()->setFocus();
    QSignalSpy reloads(m_window.get(), &Corvella::historyReload);

    m_window->send_msg();

    if (box.isEmpty()) {
        QVERIFY(m_boxes.boxes.isEmpty());
    } else {
        QCOMPARE(m_boxes.boxes.size(), 1);
        QCOMPARE(m_boxes.boxes.first().text, box);
        QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("CORVELLA - WARNING"));
        QCOMPARE(m_boxes.boxes.first().beep, beep);
    }
    if (!focus.isEmpty()) {
        QCOMPARE(m_window->focusWidget()->objectName(), focus);
    }
    QCOMPARE(m_window->msg_jtxt_sender()->text(), senderAfter);
    QVERIFY(gatewayStaysSilent());
    QVERIFY(logRows().isEmpty());
    QVERIFY(accountStaysSilent());
    QCOMPARE(m_window->msg_jtxt_charge()->text(), balance);
    QCOMPARE(m_window->msg_jtxt_reciever()->text(), receiver);
    QCOMPARE(m_window->msg_jtxt_reciever()->selectedText(), selected);
    QCOMPARE(m_window->msg_jtxta_message()->toPlainText(), message);
    QCOMPARE(child<QRadioButton>("msg_jrbtn_reserved")->isChecked(), reserved);
    QCOMPARE(reloads.size(), 0);
}

void TestSendRoad::refusedNumberIsSelected_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("selected");
    QTest::newRow("prefix 010 after a good number") << "0111111111,0101234567" << 11 << "0101234567";
    QTest::newRow("first of two refused") << "0111111111,012345,0101234567" << 11 << "012345";
    QTest::newRow("blanks and empty pieces around it") << "0111111111,, 0161234a67 ,0162222222," << 13 << "0161234a67";
    QTest::newRow("refused number first") << "0191234,0111111111" << 0 << "0191234";
    QTest::newRow("a good number repeats it") << "0111111111,011111111,0111111111" << 11 << "011111111";
}

void TestSendRoad::refusedNumberIsSelected()
{
    QFETCH(QString, receiver);
    QFETCH(int, start);
    QFETCH(QString, selected);
    fill(receiver, QStringLiteral("hi"));

    m_window->send_msg();

    QCOMPARE(m_boxes.texts(), QStringList{kBadNumber});
    QLineEdit *field = m_window->msg_jtxt_reciever();
    QCOMPARE(field->text(), receiver);
    QCOMPARE(field->selectedText(), selected);
    QCOMPARE(field->selectionStart(), start);
    QCOMPARE(m_window->focusWidget(), field);
    QVERIFY(gatewayStaysSilent());
}

void TestSendRoad::refusedNumberShowsFromItsStart_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("start");
    // The field shows where its cursor was; -1 is the end, as after typing or a pick.
    QTest::newRow("refused number before the last, field at its end")
        << "0111111111,0111111111,0102222222,0111111111" << -1 << 22;
    QTest::newRow("refused number second of many, field at its end")
        << "0111111111,0102222222,0111111111,0111111111,0111111111" << -1 << 11;
    QTest::newRow("refused number last, field at its start")
        << "0111111111,0111111111,0111111111,0102222222" << 0 << 33;
}

// The number at fault reads in the field from its first digit on, wherever the field
// was scrolled, even where the whole text is many times wider than the field.
void TestSendRoad::refusedNumberShowsFromItsStart()
{
    QFETCH(QString, receiver);
    QFETCH(int, cursor);
    QFETCH(int, start);
    fill(receiver, QStringLiteral("hi"));
    QLineEdit *field = m_window->msg_jtxt_reciever();
    if (cursor >= 0) {
        field->setCursorPosition(cursor);
    }
    // The positions the field shows, from its left edge to its right one, as it paints.
    const auto shown = [field] {
        field->repaint();
        const QRect inside = field->contentsRect().adjusted(3, 0, -3, 0);
        return std::pair{field->cursorPositionAt(QPoint(inside.left(), inside.center().y())),
                         field->cursorPositionAt(QPoint(inside.right(), inside.center().y()))};
    };
    const auto [firstBefore, lastBefore] = shown();
    QVERIFY2(start < firstBefore || start >= lastBefore, "the number starts in view already");

    m_window->send_msg();

    QCOMPARE(m_boxes.texts(), QStringList{kBadNumber});
    QCOMPARE(field->selectionStart(), start);
    QCOMPARE(field->selectedText(), QStringLiteral("0102222222"));
    const auto [first, last] = shown();
    QVERIFY2(first <= start && start < last,
             qPrintable(QStringLiteral("shows %1 to %2, the number starts at %3").arg(first).arg(last).arg(start)));
}

void TestSendRoad::senderPasses_data()
{
    QTest::addColumn<QString>("sender");
    QTest::newRow("empty sender") << "";
    QTest::newRow("12-digit sender") << "021234567890";
}

void TestSendRoad::senderPasses()
{
    QFETCH(QString, sender);
    fill(QStringLiteral("0111111111"), QStringLiteral("hi"));
    m_window->msg_jtxt_sender()->setText(sender);

    m_window->send_msg();

    QCOMPARE(m_boxes.texts(), QStringList{kSent});
    QCOMPARE(gatewayLines(), QStringList{"cmd=SMS_SINGLE&code=11&rnumb=1111111&cbnumb=" + sender +
                                         "&sender=corvella&msg=hi" + kImmediate});
    QCOMPARE(m_env.rows(QStringLiteral("SELECT sender_no, msg FROM msg_mst WHERE send_no > 41")),
             QStringList{sender + "|hi"});
}

void TestSendRoad::balanceExactlyTheChargePasses()
{
    // 20 x 2 recipients x 2 pieces = 80
    fill(QStringLiteral("0111111111,0162222222"), QString(100, u'x'), QStringLiteral("80"));

    m_window->send_msg();

    QCOMPARE(m_boxes.texts(), QStringList{kSent});
    QCOMPARE(logRows().size(), 4);
    QVERIFY(m_account.waitForRequests(1));
    QCOMPARE(m_account.requestTexts(), QStringList{"cmd=update_charge&charge=0&tel_grp=011&tel_no=9998888"});
    QCOMPARE(m_window->msg_jtxt_charge()->text(), QStringLiteral("0"));
    QCOMPARE(m_window->mf_jtxt_mf_charge()->text(), QStringLiteral("0"));
}

void TestSendRoad::refusedPieceInTheMiddle()
{
    m_gateway.setScript({{0, -1, 0}});
    const QString receiver = QStringLiteral("0111111111,0162222222,0183333333");
    fill(receiver, QStringLiteral("hi"));

    m_window->send_msg();

    QCOMPARE(gatewayLines().size(), 3);
    // Only the recipients whose every line was accepted are logged and charged.
    QCOMPARE(logRows(), QStringList({"42|없음|011|1111111|0212345678|없음|hi|0|<null>|tester",
                                     "43|없음|018|3333333|0212345678|없음|hi|0|<null>|tester"}));
    QCOMPARE(m_boxes.texts(), QStringList{kFailed});
    QVERIFY(m_account.waitForRequests(1));
    QCOMPARE(m_account.requestTexts(), QStringList{"cmd=update_charge&charge=960&tel_grp=011&tel_no=9998888"});
    QCOMPARE(m_window->msg_jtxt_charge()->text(), QStringLiteral("960"));
    QCOMPARE(m_window->mf_jtxt_mf_charge()->text(), QStringLiteral("960"));
    // Only the recipient that was not accepted stays addressed.
    QCOMPARE(m_window->msg_jtxt_reciever()->text(), QStringLiteral("0162222222,"));
    QCOMPARE(m_window->msg_jtxta_message()->toPlainText(), QStringLiteral("hi"));
}

void TestSendRoad::retryReachesOnlyTheRest_data()
{
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("club");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("retryText");
    QTest::addColumn<QString>("retryRow");

    QTest::newRow("typed numbers") << false << "hi"
                                   << ""
                                   << ""
                                   << "hi"
                                   << "44|없음|016|2222222|0212345678|없음|hi|0|<null>|tester";
    QTest::newRow("picked with names") << true << "hi [n]!"
                                       << "work "
                                       << "Lee Jun "
                                       << "hi Lee Jun!"
                                       << "44|work|016|2222222|0212345678|Lee Jun|hi Lee Jun!|0|<null>|tester";
}

void TestSendRoad::retryReachesOnlyTheRest()
{
    QFETCH(bool, picked);
    QFETCH(QString, message);
    QFETCH(QString, club);
    QFETCH(QString, username);
    QFETCH(QString, retryText);
    QFETCH(QString, retryRow);

    const QStringList numbers{"0111111111", "0162222222", "0183333333"};
    if (picked) {
        m_window->messageCard()->setPicked(numbers, {"family", "work", "club"},
                                           {QStringLiteral("Kim"), QStringLiteral("Lee Jun"), QStringLiteral("Park")});
    } else {
        m_window->msg_jtxt_reciever()->setText(numbers.join(QLatin1Char(',')));
    }
    m_window->msg_jtxta_message()->setPlainText(message);
    m_window->setBalance(QStringLiteral("1000"));
    m_gateway.setScript({{0, -1, 0}});

    m_window->send_msg();

    QCOMPARE(m_boxes.texts(), QStringList{kFailed});
    QCOMPARE(logRows().size(), 2);
    QVERIFY(m_account.waitForRequests(1));
    QCOMPARE(m_window->msg_jtxt_charge()->text(), QStringLiteral("960"));
    QCOMPARE(m_window->msg_jtxt_reciever()->text(), QStringLiteral("0162222222,"));
    QCOMPARE(m_window->msg_jtxt_club()->text(), club);
    QCOMPARE(m_window->msg_jtxt_username()->text(), username);
    QCOMPARE(m_window->msg_jtxta_message()->toPlainText(), message);

    // Pressing send again reaches and charges the refused recipient alone.
    m_gateway.setScript({});
    QVERIFY(m_gateway.waitUntilIdle());
    m_gateway.clear();
    QVERIFY(m_account.waitUntilIdle());
    m_account.reset();
    m_boxes.clear();
    m_window->send_msg();

    QCOMPARE(m_boxes.texts(), QStringList{kSent});
    QCOMPARE(gatewayLines(), QStringList{line("16", "2222222", retryText, kImmediate)});
    QCOMPARE(logRows().size(), 3);
    QCOMPARE(logRows().last(), retryRow);
    QVERIFY(m_account.waitForRequests(1));
    QCOMPARE(m_account.requestTexts(), QStringList{"cmd=update_charge&charge=940&tel_grp=011&tel_no=9998888"});
}

void TestSendRoad::pickedRecipientsGetTheirNames_data()
{
    QTest::addColumn<QString>("message");
    // The text each recipient gets, "%1" standing for its name.
    QTest::addColumn<QString>("text");

    QTest::newRow("one placeholder") << "hi [n]!"
                                     << "hi %1!";
    QTest::newRow("two placeholders, the first at the start") << "[n]님, 축하합니다. [n]님께만 드리는 쿠폰입니다."
                                                              << "%1님, 축하합니다. %1님께만 드리는 쿠폰입니다.";
    QTest::newRow("two placeholders inside the text") << "안녕하세요 [n]님. 오늘은 [n]님의 날! 행복한 하루 보내세요."
                                                      << "안녕하세요 %1님. 오늘은 %1님의 날! 행복한 하루 보내세요.";
}

// Every placeholder takes the recipient's name: what goes out, what the history keeps
// and what is charged are the whole text.
void TestSendRoad::pickedRecipientsGetTheirNames()
{
    QFETCH(QString, message);
    QFETCH(QString, text);

    m_window->messageCard()->setPicked({"0111111111", "0162222222"}, {"family", "work"},
                                       {QStringLiteral("Kim Ann"), QStringLiteral("이민수")});
    QCOMPARE(m_window->msg_jtxt_reciever()->text(), QStringLiteral("0111111111,0162222222,"));
    m_window->msg_jtxta_message()->setPlainText(message);
    m_window->setBalance(QStringLiteral("1000"));

    m_window->send_msg();

    const QString kim = text.arg(QStringLiteral("Kim Ann"));
    const QString lee = text.arg(QStringLiteral("이민수"));
    QCOMPARE(m_boxes.texts(), QStringList{kSent});
    QCOMPARE(gatewayLines(),
             QStringList({line("11", "1111111", kim, kImmediate), line("16", "2222222", lee, kImmediate)}));
    QCOMPARE(logRows(), QStringList({"42|family|011|1111111|0212345678|Kim Ann|" + kim + "|0|<null>|tester",
                                     "43|work|016|2222222|0212345678|이민수|" + lee + "|0|<null>|tester"}));
    QVERIFY(m_account.waitForRequests(1));
    QCOMPARE(m_account.requestTexts(), QStringList{"cmd=update_charge&charge=960&tel_grp=011&tel_no=9998888"});
    QVERIFY(m_window->msg_jtxt_club()->text().isEmpty());
    QVERIFY(m_window->msg_jtxt_username()->text().isEmpty());
}

void TestSendRoad::namesStayWithTheirNumbers_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("box");

    const QString greeting = QStringLiteral("[n]님 안녕하세요");
    QTest::newRow("picked numbers reordered")
        << "0162222222,0111111111" << greeting
        << QStringList{line("16", "2222222", "이민수님 안녕하세요", kImmediate),
                       line("11", "1111111", "김철수님 안녕하세요", kImmediate)}
        << QStringList{"42|work|016|2222222|0212345678|이민수|이민수님 안녕하세요|0|<null>|tester",
                       "43|family|011|1111111|0212345678|김철수|김철수님 안녕하세요|0|<null>|tester"}
        << kSent;
    QTest::newRow("a number typed before the picked ones")
        << "0171112222,0111111111,0162222222,"
        << "hi"
        << QStringList{line("17", "1112222", "hi", kImmediate), line("11", "1111111", "hi", kImmediate),
                       line("16", "2222222", "hi", kImmediate)}
        << QStringList{"42|없음|017|1112222|0212345678|없음|hi|0|<null>|tester",
                       "43|family|011|1111111|0212345678|김철수|hi|0|<null>|tester",
                       "44|work|016|2222222|0212345678|이민수|hi|0|<null>|tester"}
        << kSent;
    // The typed number has no name to fill in, so nothing goes out at all.
    QTest::newRow("a picked number replaced by a typed one")
        << "0171112222,0162222222" << greeting << QStringList() << QStringList()
        << QStringLiteral("이름이 없는 수신자(0171112222)에게는 [n]이 들어간 메시지를 보낼 수 없습니다.");
    QTest::newRow("reordered, with a typed number between")
        << "0162222222, 0183333333 ,0111111111"
        << "hi"
        << QStringList{line("16", "2222222", "hi", kImmediate), line("18", "3333333", "hi", kImmediate),
                       line("11", "1111111", "hi", kImmediate)}
        << QStringList{"42|work|016|2222222|0212345678|이민수|hi|0|<null>|tester",
                       "43|없음|018|3333333|0212345678|없음|hi|0|<null>|tester",
                       "44|family|011|1111111|0212345678|김철수|hi|0|<null>|tester"}
        << kSent;
}

// A picked name belongs to the number it was picked with, wherever the subscriber
// then moves that number; a typed number has none.
void TestSendRoad::namesStayWithTheirNumbers()
{
    QFETCH(QString, receiver);
    QFETCH(QString, message);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rows);
    QFETCH(QString, box);

    m_window->messageCard()->setPicked({"0111111111", "0162222222"}, {"family", "work"},
                                       {QStringLiteral("김철수"), QStringLiteral("이민수")});
    fill(receiver, message);

    m_window->send_msg();

    QCOMPARE(m_boxes.texts(), QStringList{box});
    QCOMPARE(gatewayLines(), lines);
    QCOMPARE(logRows(), rows);
}

// The store refuses every log row: the messages went out and are charged, and after
// the send's own box a notice says that the history lacks them.
void TestSendRoad::unwrittenLogIsNoticed()
{
    QVERIFY(m_env.exec(QStringLiteral("CREATE TRIGGER refuse_log BEFORE INSERT ON msg_mst "
                                      "BEGIN SELECT RAISE(ABORT, 'log refused'); END")));
    fill(QStringLiteral("0111111111,0162222222"), QStringLiteral("hi"));

    m_window->send_msg();

    QCOMPARE(gatewayLines().size(), 2);
    QVERIFY(logRows().isEmpty());
    QCOMPARE(m_boxes.texts(),
             QStringList({kSent, QStringLiteral("전송된 메시지 2건이 발송 내역에 기록되지 않았습니다.")}));
    QCOMPARE(m_boxes.boxes.last().caption, QStringLiteral("알림"));
    QVERIFY(m_account.waitForRequests(1));
    QCOMPARE(m_account.requestTexts(), QStringList{"cmd=update_charge&charge=960&tel_grp=011&tel_no=9998888"});
    QCOMPARE(m_window->msg_jtxt_charge()->text(), QStringLiteral("960"));
    QVERIFY(m_window->msg_jtxt_reciever()->text().isEmpty());
}

// Each recipient's rows carry the moment they were written, not the moment the send began.
void TestSendRoad::eachRecipientLoggedAtItsOwnMoment()
{
    FastClock clock(m_clock.moment);
    m_gateway.setScript({.replies = {}, .replyDelayMs = 100});
    fill(QStringLiteral("0111111111,0162222222,0183333333"), QStringLiteral("hi"));

    m_window->send_msg();

    QCOMPARE(m_boxes.texts(), QStringList{kSent});
    const QStringList moments = m_env.rows(
        QStringLiteral("SELECT regi_date, regi_time, send_time FROM msg_mst WHERE send_no > 41 ORDER BY send_no"));
    QCOMPARE(moments.size(), 3);
    QStringList distinct;
    for (const QString &row : moments) {
        const QStringList cells = row.split(QLatin1Char('|'));
        QCOMPARE(cells.at(1), cells.at(0));
        QCOMPARE(cells.at(2), cells.at(0));
        distinct << cells.at(0);
    }
    distinct.removeDuplicates();
    QCOMPARE(distinct.size(), 3);
}

void TestSendRoad::personalisedCharge_data()
{
    QTest::addColumn<int>("head");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("after");

    // 76 characters and the placeholder: 79 bytes, one piece as typed; with the
    // three-syllable name 82 bytes, two pieces. 20 x (2 + 1) = 60.
    QTest::newRow("charged by each filled-in text") << 76 << "1000" << QStringList{kSent} << 3 << "940";
    QTest::newRow("balance one piece short")
        << 76 << "59" << QStringList{QStringLiteral("잔액이부족합니다. 코인을 충전하세요")} << 0 << "59";
    // 157 characters: 163 and 159 bytes filled in, three pieces each (79, 79 and the
    // rest), although the estimate gives 159 bytes only two. 20 x (3 + 3) = 120.
    QTest::newRow("charged by the pieces that go out") << 157 << "1000" << QStringList{kSent} << 6 << "880";
}

void TestSendRoad::personalisedCharge()
{
    QFETCH(int, head);
    QFETCH(QString, balance);
    QFETCH(QStringList, boxes);
    QFETCH(int, rows);
    QFETCH(QString, after);

    m_window->messageCard()->setPicked({"0111111111", "0162222222"}, {"family", "work"},
                                       {QStringLiteral("홍길동"), QStringLiteral("Li")});
    m_window->msg_jtxta_message()->setPlainText(QString(head, u'a') + QStringLiteral("[n]"));
    m_window->setBalance(balance);
    // The counters keep the template's estimate.
    QCOMPARE(m_window->msg_jtxt_count()->text(), QString::number(head + 3));
    QCOMPARE(m_window->msg_JlblCnt()->text(), QString::number((head + 3) / 81 + 1));

    m_window->send_msg();

    QCOMPARE(m_boxes.texts(), boxes);
    QCOMPARE(logRows().size(), rows);
    QCOMPARE(gatewayLines().size(), rows);
    QCOMPARE(m_window->msg_jtxt_charge()->text(), after);
    if (rows > 0) {
        QVERIFY(m_account.waitForRequests(1));
        QCOMPARE(m_account.requestTexts(),
                 QStringList{"cmd=update_charge&charge=" + after + "&tel_grp=011&tel_no=9998888"});
    }
}

void TestSendRoad::chargedByGatewayLines_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("after");

    // Filled in: 40 + 1 + 39 = 80 bytes, one log row; on the gateway the break is
    // "%n", 81 bytes, two lines.
    const QString breakAddsALine = QString(40, u'a') + QStringLiteral("\n[n]") + QString(36, u'b');
    QTest::newRow("a break takes the text to two lines") << breakAddsALine << "1000" << 2 << 1 << "960";
    QTest::newRow("two lines cost more than one row") << breakAddsALine << "39" << 0 << 0 << "39";
    // Filled in: 83 bytes, two log rows; the gateway drops the empty lines: one line of 75 bytes.
    QTest::newRow("empty lines are dropped")
        << QString(70, u'a') + QString(10, u'\n') + QStringLiteral("[n]") << "1000" << 1 << 2 << "980";
    // Filled in: 103 bytes, lines and rows alike: 79 and 24.
    QTest::newRow("no breaks") << QString(100, u'a') + QStringLiteral("[n]") << "1000" << 2 << 2 << "960";
}

// A personalised send costs the price times the lines that go out, while its log
// keeps the text split as typed.
void TestSendRoad::chargedByGatewayLines()
{
    QFETCH(QString, message);
    QFETCH(QString, balance);
    QFETCH(int, lines);
    QFETCH(int, rows);
    QFETCH(QString, after);

    m_window->messageCard()->setPicked({"0111111111"}, {"family"}, {QStringLiteral("XYZ")});
    m_window->msg_jtxta_message()->setPlainText(message);
    m_window->setBalance(balance);

    m_window->send_msg();

    QCOMPARE(gatewayLines().size(), lines);
    QCOMPARE(logRows().size(), rows);
    QCOMPARE(m_window->msg_jtxt_charge()->text(), after);
    if (lines == 0) {
        QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("잔액이부족합니다. 코인을 충전하세요")});
        QVERIFY(accountStaysSilent());
    } else {
        QCOMPARE(m_boxes.texts(), QStringList{kSent});
        QVERIFY(m_account.waitForRequests(1));
        QCOMPARE(m_account.requestTexts(),
                 QStringList{"cmd=update_charge&charge=" + after + "&tel_grp=011&tel_no=9998888"});
    }
}

void TestSendRoad::threeThousandPicked()
{
    constexpr int kCustomers = 3000;
    QStringList numbers;
    QStringList groups;
    QStringList names;
    for (int i = 0; i < kCustomers; ++i) {
        numbers << QStringLiteral("011%1").arg(i, 7, 10, QLatin1Char('0'));
        groups << QStringLiteral("g%1").arg(i % 7);
        names << QStringLiteral("c%1").arg(i);
    }
    m_window->messageCard()->setPicked(numbers, groups, names);
    m_window->msg_jtxta_message()->setPlainText(QStringLiteral("hi [n]"));
    m_window->setBalance(QStringLiteral("1000000"));
    // Eleven characters per number: well beyond the toolkit's default cap of 32,767.
    QCOMPARE(m_window->msg_jtxt_reciever()->text().size(), qsizetype(kCustomers * 11));

    m_window->send_msg();

    QCOMPARE(m_boxes.texts(), QStringList{kSent});
    const QStringList lines = gatewayLines();
    QCOMPARE(lines.size(), kCustomers);
    QCOMPARE(lines.last(), line("11", "0002999", "hi c2999", kImmediate));
    QCOMPARE(m_env.rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT send_no), MAX(send_no) FROM msg_mst "
                                       "WHERE send_no > 41")),
             QStringList{QStringLiteral("3000|3000|3041")});
    QCOMPARE(m_env.rows(QStringLiteral("SELECT grp_name, tel_no, cust_name, msg FROM msg_mst WHERE send_no = 3041")),
             QStringList{QStringLiteral("g3|0002999|c2999|hi c2999")});
    QVERIFY(m_account.waitForRequests(1));
    QCOMPARE(m_window->msg_jtxt_charge()->text(), QStringLiteral("940000"));
}

void TestSendRoad::gatewayUnreachable()
{
    m_env.setSetting(QStringLiteral("gateway/port"), closedPort());
    fill(QStringLiteral("0111111111"), QStringLiteral("hi"));
    QSignalSpy reloads(m_window.get(), &Corvella::historyReload);

    m_window->send_msg();

    QCOMPARE(m_boxes.texts(), QStringList{kFailed});
    QVERIFY(logRows().isEmpty());
    QVERIFY(accountStaysSilent());
    QCOMPARE(m_window->msg_jtxt_charge()->text(), QStringLiteral("1000"));
    QCOMPARE(m_window->msg_jtxt_reciever()->text(), QStringLiteral("0111111111"));
    QVERIFY(child<QProgressBar>("msg_jp_bar")->isHidden());
    QCOMPARE(reloads.size(), 1);
}

void TestSendRoad::commasOnlyFails()
{
    fill(QStringLiteral(",,"), QStringLiteral("hi"));
    QSignalSpy reloads(m_window.get(), &Corvella::historyReload);

    m_window->send_msg();

    QCOMPARE(m_boxes.texts(), QStringList{kFailed});
    QVERIFY(gatewayStaysSilent());
    QVERIFY(logRows().isEmpty());
    QVERIFY(accountStaysSilent());
    QCOMPARE(m_window->msg_jtxt_charge()->text(), QStringLiteral("1000"));
    QCOMPARE(reloads.size(), 1);
}

namespace {

// Counts the paints of a widget, with what the fake gateway had received by then.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *widget, std::function<void()> onPaint) : m_onPaint(std::move(onPaint))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            m_onPaint();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onPaint;
};

} // namespace

void TestSendRoad::windowPaintsButHoldsInputDuringSend()
{
    constexpr int kRecipients = 20;
    QStringList numbers;
    for (int i = 0; i < kRecipients; ++i) {
        numbers << QStringLiteral("011%1").arg(i, 7, 10, QLatin1Char('0'));
    }
    fill(numbers.join(QLatin1Char(',')), QStringLiteral("hi"));
    // Every reply takes a few milliseconds, as on a real network.
    m_gateway.setScript({{}, -1, -1, 5});
    auto *bar = child<QProgressBar>("msg_jp_bar");
    auto *send = child<QPushButton>("msg_jbtn_msg_send");
    bool sending = false;
    QList<int> barWhileAnswering;
    PaintWatch watch(bar, [&] {
        const qsizetype lines = m_gateway.lines().size();
        if (sending && lines > 0 && lines < kRecipients) {
            barWhileAnswering << bar->value();
        }
    });
    qsizetype linesAtClick = -1;
    QTimer::singleShot(30, this, [&] {
        if (sending) {
            linesAtClick = m_gateway.lines().size();
            QTest::mouseClick(send, Qt::LeftButton);
            send->setFocus();
            QTest::keyClick(send, Qt::Key_Space);
        }
    });

    sending = true;
    send->click();
    sending = false;
    // Anything the click or the key left queued runs now, and what it sent has arrived.
    QCoreApplication::processEvents();
    QVERIFY(m_gateway.waitUntilIdle());

    // The bar was painted while the gateway was still answering, and showed the share sent.
    QVERIFY(!barWhileAnswering.isEmpty());
    QVERIFY(std::any_of(barWhileAnswering.cbegin(), barWhileAnswering.cend(),
                        [](int value) { return value > 0 && value < 100; }));
    // The click and the key came during the send, and neither started another one.
    QVERIFY(linesAtClick > 0 && linesAtClick < kRecipients);
    QCOMPARE(m_gateway.connections(), 1);
    QCOMPARE(m_boxes.texts(), QStringList{kSent});
    QCOMPARE(logRows().size(), kRecipients);
}

// The gateway answers each line only after a second: while a line waits the window
// keeps painting and the bar shows how far the send has come.
void TestSendRoad::windowLivesWhileALineWaits()
{
    constexpr int kLineMs = 1000;
    fill(QStringLiteral("0111111111,0162222222"), QStringLiteral("hi"));
    m_gateway.setScript({.replies = {}, .replyDelayMs = kLineMs});
    auto *bar = child<QProgressBar>("msg_jp_bar");
    QList<int> barValues;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] { barValues << bar->value(); });
    watch.start(100);

    PaintGaps gaps(child<QWidget>("msg_card"));
    gaps.start();
    m_window->send_msg();
    gaps.stop();

    QCOMPARE(m_boxes.texts(), QStringList{kSent});
    QCOMPARE(logRows().size(), 2);
    const qint64 longestGapMs = gaps.longestGapMs();
    QVERIFY2(longestGapMs < 200, qPrintable(QString::number(longestGapMs)));
    QVERIFY(barValues.contains(50));
}

// A close request made while the send runs is neither lost nor acted on inside
// it: once the send is over and its box has been shown, the program asks whether
// to end, as it does for any close request.
void TestSendRoad::closeDuringSendAsksAfterIt()
{
    fill(QStringLiteral("0111111111,0162222222"), QStringLiteral("hi"));
    m_gateway.setScript({.replies = {}, .replyDelayMs = 200});
    m_boxes.defaultAnswer = false;
    // As the window system asks: the window forwards it to the widget as the user's own.
    QTimer::singleShot(100, this, [this] {
        QCloseEvent close;
        QCoreApplication::sendEvent(m_window->windowHandle(), &close);
    });

    m_window->send_msg();

    QCOMPARE(m_boxes.texts(), QStringList{kSent});
    QCOMPARE(m_boxes.questions, QStringList{});
    QTRY_COMPARE(m_boxes.questions, QStringList{QStringLiteral("종료확인|프로그램을 종료하시겠습니까?")});
    QVERIFY(m_window->isVisible());
    QCOMPARE(logRows().size(), 2);
}

void TestSendRoad::recordSurvivesAKill_data()
{
    QTest::addColumn<int>("afterFirstLineMs");

    QTest::newRow("at the first line") << 0;
    QTest::newRow("100 ms in") << 100;
    QTest::newRow("300 ms in") << 300;
    QTest::newRow("900 ms in") << 900;
    QTest::newRow("at the first box") << -1;
}

// A send killed part way leaves log rows for the recipients that went out, give or
// take the one in flight; one killed at its box has reported the balance.
void TestSendRoad::recordSurvivesAKill()
{
    QFETCH(int, afterFirstLineMs);

    constexpr int kRecipients = 400;
    // Every reply takes at least 3 ms: the whole send takes over a second.
    constexpr int kReplyMs = 3;
    FakeGateway::Script slow;
    slow.replyDelayMs = kReplyMs;
    m_gateway.setScript(slow);
    QProcess child;
    startSendChild(child, {QString::number(kRecipients)});
    QVERIFY(child.waitForStarted());
    const auto stop = qScopeGuard([&child] {
        child.kill();
        child.waitForFinished();
    });

    if (afterFirstLineMs >= 0) {
        QDeadlineTimer deadline(20000);
        while (m_gateway.lines().isEmpty() && !deadline.hasExpired()) {
            QThread::msleep(1);
        }
        QVERIFY(!m_gateway.lines().isEmpty());
        QThread::msleep(afterFirstLineMs);
    } else {
        QByteArray said;
        QVERIFY2(childSays(child, "send_child: box shown", said), said.constData());
        // The balance went out before the box.
        QVERIFY(m_account.waitForRequest(QStringLiteral("update_charge")));
        QCOMPARE(m_account.requestTexts(),
                 QStringList{QStringLiteral("cmd=update_charge&charge=992000&tel_grp=011&tel_no=9998888")});
    }
    child.kill();
    QVERIFY(child.waitForFinished());
    QVERIFY(m_gateway.waitForClosedConnections(1, 5000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QStringList accepted;
    for (const QString &line : gatewayLines()) {
        accepted << QStringLiteral("011") + line.section(QStringLiteral("&rnumb="), 1).left(7);
    }
    const QStringList logged =
        m_env.rows(QStringLiteral("SELECT tel_grp || tel_no FROM msg_mst WHERE send_no > 41 ORDER BY send_no"));
    if (afterFirstLineMs >= 0 && afterFirstLineMs < kRecipients * kReplyMs) {
        QVERIFY2(accepted.size() < kRecipients, "the kill came after the send");
    }
    // The log holds the accepted recipients in order, but for the last one at most.
    QCOMPARE(logged, accepted.first(logged.size()));
    QVERIFY2(accepted.size() - logged.size() <= 1,
             qPrintable(QStringLiteral("%1 accepted, %2 logged").arg(accepted.size()).arg(logged.size())));
}

// Two programs sending at the same moment on one database, each through a gateway
// of its own, keep one sequence of send numbers: all rows of a recipient share one
// number, no two recipients share one, and none is skipped. Each holds the database
// from a recipient's first line to its rows, at most half the busy time-out in a row,
// so with a short time-out they take turns within the sends.
void TestSendRoad::twoProgramsKeepOneSequence()
{
    constexpr int kRecipients = 150;
    m_env.setBusyTimeout(1000);
    // Two log rows and two gateway lines per recipient.
    const QString message(100, u'a');
    FakeGateway otherGateway;
    QVERIFY(otherGateway.port() != 0);
    FakeGateway::Script slow;
    slow.replyDelayMs = 3;
    m_gateway.setScript(slow);
    otherGateway.setScript(slow);
    // The second program's settings differ from this test's in the gateway alone.
    QTemporaryDir otherConfig;
    QVERIFY(otherConfig.isValid());
    QVERIFY(QDir().mkpath(otherConfig.filePath(QStringLiteral("corvella"))));
    const QString otherSettings = otherConfig.filePath(QStringLiteral("corvella/corvella.ini"));
    QVERIFY(QFile::copy(m_env.path() + QStringLiteral("/config/corvella/corvella.ini"), otherSettings));
    QSettings(otherSettings, QSettings::IniFormat).setValue(QStringLiteral("gateway/port"), otherGateway.port());

    std::array<QProcess, 2> children;
    const auto stop = qScopeGuard([&children] {
        for (QProcess &child : children) {
            child.kill();
            child.waitForFinished();
        }
    });
    const QString count = QString::number(kRecipients);
    startSendChild(children[0], {count, QStringLiteral("0"), message, QStringLiteral("--go")});
    startSendChild(children[1], {count, count, message, QStringLiteral("--go")}, otherConfig.path());
    std::array<QByteArray, 2> said;
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(childSays(children[i], "send_child: ready", said[i]), said[i].constData());
    }
    for (QProcess &child : children) {
        child.write("go\n");
        QVERIFY(child.waitForBytesWritten(5000));
    }
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(childSays(children[i], "send_child: box shown", said[i]), said[i].constData());
    }
    QCOMPARE(m_gateway.lines().size(), 2 * kRecipients);
    QCOMPARE(otherGateway.lines().size(), 2 * kRecipients);

    // Every number from 42 on, once, each on the two rows of one recipient.
    QStringList numbered;
    for (int sendNo = 42; sendNo < 42 + 2 * kRecipients; ++sendNo) {
        numbered << QStringLiteral("%1|2|1").arg(sendNo);
    }
    QCOMPARE(m_env.rows(QStringLiteral("SELECT send_no, COUNT(*), COUNT(DISTINCT tel_grp || tel_no) FROM msg_mst "
                                       "WHERE send_no > 41 GROUP BY send_no ORDER BY send_no")),
             numbered);
    QCOMPARE(m_env.rows(QStringLiteral("SELECT COUNT(DISTINCT tel_grp || tel_no) FROM msg_mst WHERE send_no > 41")),
             QStringList{QString::number(2 * kRecipients)});
    // The two sends really ran at once: neither took its numbers in one block.
    const QStringList blocks = m_env.rows(
        QStringLiteral("SELECT MAX(send_no) - MIN(send_no) + 1 FROM msg_mst WHERE send_no > 41 GROUP BY tel_no < ?"),
        {QStringLiteral("%1").arg(kRecipients, 7, 10, QLatin1Char('0'))});
    QVERIFY2(!blocks.contains(QString::number(kRecipients)), qPrintable(blocks.join(QLatin1Char(' '))));
}

void TestSendRoad::anotherProgramHoldsTheDatabase_data()
{
    QTest::addColumn<int>("busyTimeoutMs");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("stops");

    QTest::newRow("held shorter than the busy time-out") << 3000 << 1500 << false;
    QTest::newRow("held longer than the busy time-out") << 2000 << 6000 << true;
}

// Another program takes the database's write lock while a send runs and keeps it a
// while. The send waits for it at most the busy time-out, with the window painting,
// and no recipient goes out whose rows could not then be written: a lock kept longer
// stops the send before a recipient, as a failed send stops, and says why.
void TestSendRoad::anotherProgramHoldsTheDatabase()
{
    QFETCH(int, busyTimeoutMs);
    QFETCH(int, holdMs);
    QFETCH(bool, stops);

    constexpr int kRecipients = 300;
    m_env.setBusyTimeout(busyTimeoutMs);
    QStringList numbers;
    for (int i = 0; i < kRecipients; ++i) {
        numbers << QStringLiteral("011%1").arg(i, 7, 10, QLatin1Char('0'));
    }
    fill(numbers.join(QLatin1Char(',')), QStringLiteral("hi"), QStringLiteral("100000"));
    // Some seconds of sending: the other program asks for the lock once the send runs.
    m_gateway.setScript({.replies = {}, .replyDelayMs = 10});
    LockHolder other(m_env.databaseFile(), QStringLiteral(".timeout 30000\n.system sleep 0.3\nBEGIN IMMEDIATE;"),
                     QStringLiteral(".system sleep %1\nROLLBACK;").arg(holdMs / 1000.0));
    PaintGaps gaps(child<QWidget>("msg_card"));

    gaps.start();
    m_window->send_msg();
    gaps.stop();

    const qint64 longestGapMs = gaps.longestGapMs();
    QVERIFY2(longestGapMs < 1000, qPrintable(QString::number(longestGapMs)));
    QStringList sent;
    for (const QString &line : gatewayLines()) {
        sent << QStringLiteral("011") + line.section(QStringLiteral("&rnumb="), 1).left(7);
    }
    // Every recipient that went out is in the history, in order.
    QCOMPARE(m_env.rows(QStringLiteral("SELECT tel_grp || tel_no FROM msg_mst WHERE send_no > 41 ORDER BY send_no")),
             sent);
    QCOMPARE(sent, numbers.first(sent.size()));
    if (!stops) {
        QCOMPARE(m_boxes.texts(), QStringList{kSent});
        QCOMPARE(sent.size(), kRecipients);
        return;
    }
    QVERIFY2(!sent.isEmpty() && sent.size() < kRecipients, qPrintable(QString::number(sent.size())));
    QCOMPARE(m_boxes.texts(), (QStringList{kFailed, kInUse}));
    // The card keeps the recipients that were not sent, and they alone were not charged.
    QCOMPARE(MessageRules::recipients(m_window->msg_jtxt_reciever()->text()), numbers.mid(sent.size()));
    QCOMPARE(m_window->msg_jtxt_charge()->text(), QString::number(100000 - 20 * sent.size()));
}

QTEST_MAIN(TestSendRoad)
#include "tst_send_road.moc"
