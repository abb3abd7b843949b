#include "codec.h"
#include "corvella.h"
#include "fakeaccountserver.h"
#include "fakegateway.h"
#include "livewindows.h"
#include "lockholder.h"
#include "newsmodel.h"
#include "notice_form.h"
#include "paintgaps.h"
#include "recorders.h"
#include "testenvironment.h"
#include "user.h"

#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTableView>
#include <QtTest>

// The reminder and notice window against a temp database, the fake gateway and the
// fake account server, on a fixed day: 20 March 2026.
class TestReminderWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listsDueAnniversariesAndNotices();
    void bookingThroughGateway();
    void bookingStopsBeforeAnyTraffic_data();
    void bookingStopsBeforeAnyTraffic();
    void refusedReminderStaysInTheWindow();
    void bookingForTheJuniorDevice_data();
    void bookingForTheJuniorDevice();
    void unwrittenLog_data();
    void unwrittenLog();
    void windowLivesWhileALineWaits();
    void anotherProgramHoldsTheDatabase_data();
    void anotherProgramHoldsTheDatabase();

private:
    void openWindow();
    void tickAll();
    // Each table row as "tick|date|kind|name|phone", sorted: the due list has no order.
    QStringList tableRows() const;
    QStringList logRows() const;
    QStringList confirmed() const;
    QStringList gatewayLines() const;
    QStringList requestsAfter(int count) const;
    QPushButton *button(const char *name) const
    {
        return m_window->findChild<QPushButton *>(QString::fromLatin1(name));
    }

    TestEnvironment m_env;
    FakeGateway m_gateway;
    FakeAccountServer m_account;
    RecordingBoxes m_boxes;
    LiveWindows m_liveWindows;
    FixedClock m_clock{QDateTime(QDate(2026, 3, 20), QTime(10, 0))};
    std::unique_ptr<Corvella> m_main;
    QPointer<Notice_Form> m_window;
    QString m_balance;
};

namespace {

const QString kOwnGroup = QStringLiteral("011");
const QString kOwnRest = QStringLiteral("9998888");
const QString kLoginTime = QStringLiteral("2026-03-20 09:55:00");
const QString kNotices = QStringLiteral("cmd=notice&nnn=eee");
const QString kFailed = QStringLiteral("예약 발송 메시지가 전송실패 되었습니다.다시 시도하세요");
const QString kKimText = QStringLiteral("Corvella알림서비스입니다.1990-04-02은 김철수의 생일입니다.");
const QString kLongName = QStringLiteral("이영희이영희이영희이영희이영희");
const QString kBooked = QStringLiteral("예약이 성공적으로 처리되었습니다.");
const QString kNoTiming = QStringLiteral(
    "기념일 알림 시각이 정해지지 않았습니다.\n설정에서 기념일 알림설정의 일, 시, 분을 먼저 선택하십시요.");
const QString kUnlogged = QStringLiteral("전송된 메시지 2건이 발송 내역에 기록되지 않았습니다.");
const QString kInUse = QStringLiteral("로컬 데이터베이스를 다른 프로그램이 사용하고 있습니다(파일이 잠겨 있습니다). "
                                      "그 프로그램을 닫은 뒤 다시 시도하세요.");
// The data source's busy time-out, unless a test says otherwise.
constexpr int kBusyTimeoutMs = 5000;

QString chargeRequest(const QString &tel_grp)
{
    return QStringLiteral("cmd=charge&tel_grp=%1&tel_no=9998888").arg(tel_grp);
}

const QString kOwnCharge = chargeRequest(kOwnGroup);

QString confirmRequest(const QString &tel_grp, const QString &tel_no, const QString &date)
{
    return QStringLiteral("cmd=upt_memo_mst&user_id=tester&tel_grp=%1&tel_no=%2&memo_date=%3&regi_date=%4")
        .arg(tel_grp, tel_no, date, kLoginTime);
}

QString gatewayLine(const QString &text, const QString &rdate)
{
    return QStringLiteral("cmd=SMS_SINGLE&code=11&rnumb=9998888&cbnumb=0119998888&sender=corvella&msg=%1"
                          "&sndtype=R&rdate=%2")
        .arg(text, rdate);
}

} // namespace

void TestReminderWindow::init()
{
    QVERIFY(m_gateway.port() != 0 && m_account.port() != 0);
    QVERIFY(m_env.resetDatabase());
    m_env.setBusyTimeout(kBusyTimeoutMs);
    m_env.setSetting(QStringLiteral("gateway/port"), m_gateway.port());
    m_env.setSetting(QStringLiteral("account/port"), m_account.port());
    m_gateway.setScript({});
    QVERIFY(m_gateway.waitUntilIdle());
    m_gateway.clear();
    QVERIFY(m_account.waitUntilIdle());
    m_account.reset();
    m_boxes.clear();
    m_balance = QStringLiteral("1000");
    m_account.setHandler([this](const QString &request) -> std::optional<FakeAccountServer::Action> {
        if (request == kNotices) {
            return FakeAccountServer::Action::reply(QStringLiteral("서버 점검 안내&&새 요금제 안내&"));
        }
        if (request.startsWith(QLatin1String("cmd=charge&"))) {
            return FakeAccountServer::Action::reply(m_balance);
        }
        if (request.startsWith(QLatin1String("cmd=upt_memo_mst"))) {
            return FakeAccountServer::Action::reply(QStringLiteral("y"));
        }
        return std::nullopt;
    });

    User::userid = QStringLiteral("tester");
    User::login_time = kLoginTime;
    User::user_price = QStringLiteral("20");
    User::user_telphone = kOwnGroup + kOwnRest;
    const QStringList fixture = {
        "INSERT INTO user_mst (tel_grp, tel_no, user_id, user_name) VALUES ('011', '9998888', 'tester', '나주인')",
        "INSERT INTO cust_mst (user_id, tel_grp, tel_no, cust_name) VALUES ('tester', '016', '1112222', '김철수')",
        "INSERT INTO cust_mst (user_id, tel_grp, tel_no, cust_name) VALUES ('tester', '017', '3334444', '이영희')",
        "INSERT INTO code_mst (code_grp, code_valu, user_id, name) VALUES ('100', '1', 'tester', '생일')",
        "INSERT INTO code_mst (code_grp, code_valu, user_id, name) VALUES ('100', '2', 'tester', '결혼기념일')",
        // Reminders go out three days ahead at 09:30.
        "INSERT INTO code_mst (code_grp, code_valu, user_id, name) VALUES ('300', '1', 'tester', '30930')",
        "INSERT INTO memo_mst (user_id, tel_grp, tel_no, memo_date, code_grp, code_valu) "
        "VALUES ('tester', '016', '1112222', '1990-04-02', '100', '1')",
        "INSERT INTO memo_mst (user_id, tel_grp, tel_no, memo_date, code_grp, code_valu) "
        "VALUES ('tester', '017', '3334444', '1985-04-15', '100', '2')",
        // Not due: after the month ahead, and already confirmed.
        "INSERT INTO memo_mst (user_id, tel_grp, tel_no, memo_date, code_grp, code_valu) "
        "VALUES ('tester', '016', '1112222', '1990-04-21', '100', '2')",
        "INSERT INTO memo_mst (user_id, tel_grp, tel_no, memo_date, code_grp, code_valu, confirm) "
        "VALUES ('tester', '017', '3334444', '1985-03-25', '100', '1', 't')",
        // Another subscriber's send leaves 41 as the highest send number.
        "INSERT INTO msg_mst (user_id, tel_grp, tel_no, msg, send_no) VALUES ('other', '011', '5555555', 'old', 41)",
    };
    for (const QString &statement : fixture) {
        QVERIFY2(m_env.exec(statement), qPrintable(statement));
    }
    m_main = std::make_unique<Corvella>();
    m_main->setBalance(QStringLiteral("1000"));
}

void TestReminderWindow::cleanup()
{
    delete m_window;
    m_main.reset();
}

void TestReminderWindow::openWindow()
{
    m_window = new Notice_Form(QStringLiteral("기념일 알림목록/ 공지사항"), m_main.get());
    m_window->setVisible(true);
}

// Ticks as the subscriber does: a click on each row's tick cell, 10 pixels wide or
// wider where its title and box need it.
void TestReminderWindow::tickAll()
{
    auto *table = m_window->findChild<QTableView *>(QStringLiteral("JTable1"));
    QVERIFY(table->columnWidth(0) >= 10);
    NewsModel &model = m_window->newsModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model.index(row, 0)).center());
        QCOMPARE(model.index(row, 0).data(Qt::CheckStateRole), QVariant(Qt::Checked));
    }
}

QStringList TestReminderWindow::tableRows() const
{
    QStringList rows;
    const QAbstractItemModel *model = m_window->findChild<QTableView *>(QStringLiteral("JTable1"))->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells{model->index(row, 0).data(Qt::CheckStateRole) == Qt::Checked ? "v" : "-"};
        for (int column = 1; column < model->columnCount(); ++column) {
            cells << model->index(row, column).data().toString();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

QStringList TestReminderWindow::logRows() const
{
    return m_env.rows(QStringLiteral("SELECT send_no, user_id, grp_name, tel_grp, tel_no, sender_no, cust_name, msg, "
                                     "send_type, recv_flag, stat, resv_time FROM msg_mst WHERE send_no > 41 "
                                     "ORDER BY send_no"));
}

QStringList TestReminderWindow::confirmed() const
{
    return m_env.rows(QStringLiteral("SELECT tel_no, memo_date, regi_date FROM memo_mst WHERE confirm = 't' "
                                     "AND memo_date <> '1985-03-25' ORDER BY memo_date"));
}

QStringList TestReminderWindow::gatewayLines() const
{
    QStringList lines;
    for (const QByteArray &bytes : m_gateway.lines()) {
        lines << Codec::fromCp949(bytes).value_or(QStringLiteral("<not CP949>"));
    }
    return lines;
}

// The requests once count have arrived and everything sent so far with them.
QStringList TestReminderWindow::requestsAfter(int count) const
{
    m_account.waitForRequests(count);
    m_account.waitUntilIdle();
    return m_account.requestTexts();
}

void TestReminderWindow::listsDueAnniversariesAndNotices()
{
    openWindow();

    QCOMPARE(m_window->windowTitle(), QStringLiteral("기념일 알림목록/ 공지사항"));
    QCOMPARE(m_window->pos(), QPoint(550, 200));
    QVERIFY(!m_window->isModal());
    QCOMPARE(tableRows(),
             QStringList({"-|1985-04-15|결혼기념일|이영희|0173334444", "-|1990-04-02|생일|김철수|0161112222"}));
    const QAbstractItemModel &model = m_window->newsModel();
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column) {
        titles << model.headerData(column, Qt::Horizontal).toString();
    }
    QCOMPARE(titles, QStringList({"S", "기념일", "기념일종류", "이름", "전화번호"}));
    const auto *notices = m_window->findChild<QListView *>(QStringLiteral("JList1"));
    QCOMPARE(qobject_cast<QStringListModel *>(notices->model())->stringList(),
             QStringList({"서버 점검 안내", "새 요금제 안내"}));
    QCOMPARE(requestsAfter(1), QStringList{kNotices});
}

void TestReminderWindow::bookingThroughGateway()
{
    m_balance = QStringLiteral("40"); // exactly one price per reminder
    openWindow();
    tickAll();
    QSignalSpy reloads(m_main.get(), &Corvella::historyReload);
    qsizetype requestsAtBox = -1;
    m_boxes.onShow = [&](const RecordingBoxes::Box &) {
        m_account.waitForRequests(5);
        requestsAtBox = m_account.requestTexts().size();
        m_balance = QStringLiteral("0");
    };

    button("JButton2")->click();

    QCOMPARE(m_boxes.texts(), QStringList{kBooked});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("CORVELLA - WARNING"));
    QVERIFY(m_gateway.waitForClosedConnections(2, 5000));
    QCOMPARE(m_gateway.connections(), 2);
    QStringList lines = gatewayLines();
    lines.sort();
    QCOMPARE(lines, QStringList({gatewayLine("Corvella알림서비스입니다.1985-04-15은 이영희의 결혼기념일입니다.",
                                             "202604120930"),
                                 gatewayLine(kKimText, "202603300930")}));
    QStringList logged = logRows();
    QCOMPARE(logged.size(), 2);
    QVERIFY(logged.at(0).startsWith(QLatin1String("42|")) && logged.at(1).startsWith(QLatin1String("43|")));
    for (QString &row : logged) {
        row = row.section(QLatin1Char('|'), 1);
    }
    logged.sort();
    QCOMPARE(logged,
             QStringList({"tester|없음|011|9998888|0119998888|나주인|Corvella알림서비스입니다.1985-04-15은 "
                          "이영희의 결혼기념일입니다.|2|1|2|2026-04-12 09:30:00",
                          "tester|없음|011|9998888|0119998888|나주인|" + kKimText + "|2|1|2|2026-03-30 09:30:00"}));
    QCOMPARE(confirmed(), QStringList({"3334444|1985-04-15|" + kLoginTime, "1112222|1990-04-02|" + kLoginTime}));
    QStringList requests = requestsAfter(6);
    QCOMPARE(requests.size(), 6);
    QCOMPARE(requests.first(2), QStringList({kNotices, kOwnCharge}));
    QCOMPARE(requests.mid(4), QStringList({"cmd=update_charge&charge=0&tel_grp=011&tel_no=9998888", kOwnCharge}));
    requests = requests.mid(2, 2);
    requests.sort();
    QCOMPARE(requests, QStringList({confirmRequest("016", "1112222", "1990-04-02"),
                                    confirmRequest("017", "3334444", "1985-04-15")}));
    QCOMPARE(requestsAtBox, 5); // the balance is read again after the box
    QCOMPARE(reloads.size(), 1);
    QCOMPARE(m_main->mf_jtxt_mf_charge()->text(), QStringLiteral("0"));
    QCOMPARE(m_main->msg_jtxt_charge()->text(), QStringLiteral("0"));
    QVERIFY(m_window->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_window.isNull());
}

void TestReminderWindow::bookingStopsBeforeAnyTraffic_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("timing");
    QTest::addColumn<QString>("ownGroup");
    QTest::addColumn<QStringList>("boxes");

    const QString own = kOwnGroup;
    QTest::newRow("nothing ticked") << "1"
                                    << "1000" << false << true << own
                                    << QStringList{QStringLiteral("자료가 없거나 선택된 기념일이 없습니다.")};
    QTest::newRow("one coin short") << "1"
                                    << "39" << true << true << own
                                    << QStringList{
                                           QStringLiteral("잔액이 부족하여 예약할 수 없습니다. 코인을 충전하세요.")};
    QTest::newRow("balance not a number") << "1"
                                          << "" << true << true << own << QStringList();
    QTest::newRow("no reminder timing") << "1"
                                        << "1000" << true << false << own << QStringList{kNoTiming};
    QTest::newRow("no reminder timing, junior device") << "2"
                                                       << "1000" << true << false << own << QStringList{kNoTiming};
    QTest::newRow("own number the gateway refuses") << "1"
                                                    << "1000" << true << true << "010" << QStringList{kFailed};
    QTest::newRow("unknown sending method") << "3"
                                            << "1000" << true << true << own << QStringList();
    QTest::newRow("unknown sending method, nothing ticked")
        << "3"
        << "1000" << false << true << own << QStringList{QStringLiteral("자료가 없거나 선택된 기념일이 없습니다.")};
    QTest::newRow("no sending-method row") << QString() << "1000" << true << true << own << QStringList();
    QTest::newRow("no sending-method row, nothing ticked")
        << QString() << "1000" << false << true << own << QStringList();
}

void TestReminderWindow::bookingStopsBeforeAnyTraffic()
{
    QFETCH(QString, method);
    QFETCH(QString, balance);
    QFETCH(bool, tick);
    QFETCH(bool, timing);
    QFETCH(QString, ownGroup);
    QFETCH(QStringList, boxes);

    if (method.isNull()) {
        QVERIFY(m_env.exec(QStringLiteral("DELETE FROM code_mst WHERE code_grp = '200'")));
    } else {
        QVERIFY(m_env.exec(QStringLiteral("UPDATE code_mst SET code_valu = ? WHERE code_grp = '200'"), {method}));
    }
    if (!timing) {
        QVERIFY(m_env.exec(QStringLiteral("DELETE FROM code_mst WHERE code_grp = '300'")));
    }
    QVERIFY(m_env.exec(QStringLiteral("UPDATE user_mst SET tel_grp = ? WHERE user_id = 'tester'"), {ownGroup}));
    m_balance = balance;
    openWindow();
    if (tick) {
        tickAll();
    }
    const QStringList rowsBefore = tableRows();

    button("JButton2")->click();

    QCOMPARE(m_boxes.texts(), boxes);
    QCOMPARE(requestsAfter(2), QStringList({kNotices, chargeRequest(ownGroup)}));
    QVERIFY(m_gateway.waitUntilIdle());
    QCOMPARE(m_gateway.connections(), 0);
    QVERIFY(logRows().isEmpty());
    QVERIFY(confirmed().isEmpty());
    QVERIFY(m_window->isVisible());
    QCOMPARE(tableRows(), rowsBefore);
    QCOMPARE(m_main->msg_jtxt_charge()->text(), QStringLiteral("1000"));
}

// A reminder the gateway refuses is neither logged, confirmed nor charged, and
// stays ticked in the window for another try.
void TestReminderWindow::refusedReminderStaysInTheWindow()
{
    // The long name takes the second reminder to two pieces; the second piece is refused.
    QVERIFY(m_env.exec(QStringLiteral("UPDATE cust_mst SET cust_name = ? WHERE tel_no = '3334444'"), {kLongName}));
    m_gateway.setScript({{0, -1}});
    openWindow();
    tickAll();
    QSignalSpy reloads(m_main.get(), &Corvella::historyReload);
    m_boxes.onShow = [this](const RecordingBoxes::Box &) { m_balance = QStringLiteral("980"); };

    button("JButton2")->click();

    QCOMPARE(m_boxes.texts(), QStringList{kFailed});
    QVERIFY(m_gateway.waitForClosedConnections(2, 5000));
    QCOMPARE(m_gateway.lines().size(), 3);
    QVERIFY(gatewayLines().contains(gatewayLine(kKimText, "202603300930")));
    QCOMPARE(logRows(),
             QStringList{"42|tester|없음|011|9998888|0119998888|나주인|" + kKimText + "|2|1|2|2026-03-30 09:30:00"});
    QCOMPARE(confirmed(), QStringList{"1112222|1990-04-02|" + kLoginTime});
    QCOMPARE(requestsAfter(5), QStringList({kNotices, kOwnCharge, confirmRequest("016", "1112222", "1990-04-02"),
                                            "cmd=update_charge&charge=980&tel_grp=011&tel_no=9998888", kOwnCharge}));
    QVERIFY(m_window->isVisible());
    QCOMPARE(tableRows(), QStringList{"v|1985-04-15|결혼기념일|" + kLongName + "|0173334444"});
    QCOMPARE(reloads.size(), 1);
    QCOMPARE(m_main->mf_jtxt_mf_charge()->text(), QStringLiteral("980"));
    QCOMPARE(m_main->msg_jtxt_charge()->text(), QStringLiteral("980"));
}

void TestReminderWindow::bookingForTheJuniorDevice_data()
{
    QTest::addColumn<QString>("ownGroup");

    QTest::newRow("own number the gateway knows") << kOwnGroup;
    // Nothing goes to the gateway, so its table of carriers does not apply.
    QTest::newRow("own number the gateway refuses") << "010";
}

void TestReminderWindow::bookingForTheJuniorDevice()
{
    QFETCH(QString, ownGroup);
    QVERIFY(m_env.exec(QStringLiteral("UPDATE code_mst SET code_valu = '2' WHERE code_grp = '200'")));
    QVERIFY(m_env.exec(QStringLiteral("UPDATE user_mst SET tel_grp = ? WHERE user_id = 'tester'"), {ownGroup}));
    m_balance = QStringLiteral("0"); // no charge check under this method
    openWindow();
    tickAll();

    button("JButton2")->click();

    QCOMPARE(m_boxes.texts(), QStringList{kBooked});
    QVERIFY(m_gateway.waitUntilIdle());
    QCOMPARE(m_gateway.connections(), 0);
    QStringList logged = logRows();
    QCOMPARE(logged.size(), 2);
    for (QString &row : logged) {
        row = row.section(QLatin1Char('|'), 8);
    }
    logged.sort();
    // Queued for the device: not yet received, waiting to be taken.
    QCOMPARE(logged, QStringList({"2|0|0|2026-03-30 09:30:00", "2|0|0|2026-04-12 09:30:00"}));
    QCOMPARE(confirmed().size(), 2);
    const QStringList requests = requestsAfter(5);
    QCOMPARE(requests.size(), 5); // notices, balance, two confirmations, balance again
    QVERIFY(requests.filter(QStringLiteral("update_charge")).isEmpty());
    QCOMPARE(requests.filter(QStringLiteral("cmd=upt_memo_mst")).size(), 2);
    QCOMPARE(requests.last(), chargeRequest(ownGroup));
    QVERIFY(m_window->isHidden());
}

void TestReminderWindow::unwrittenLog_data()
{
    QTest::addColumn<QString>("method");

    QTest::newRow("through the gateway") << "1";
    QTest::newRow("for the junior device") << "2";
}

// The store refuses every log row. Through the gateway the reminders have gone out:
// they stay booked, confirmed and charged, and a notice says that the history lacks
// them. The junior device only ever sees logged rows: nothing has gone out.
void TestReminderWindow::unwrittenLog()
{
    QFETCH(QString, method);
    const bool throughGateway = method == QLatin1String("1");
    QVERIFY(m_env.exec(QStringLiteral("UPDATE code_mst SET code_valu = ? WHERE code_grp = '200'"), {method}));
    QVERIFY(m_env.exec(QStringLiteral("CREATE TRIGGER refuse_log BEFORE INSERT ON msg_mst "
                                      "BEGIN SELECT RAISE(ABORT, 'log refused'); END")));
    m_balance = QStringLiteral("40");
    openWindow();
    tickAll();
    const QStringList rowsBefore = tableRows();

    button("JButton2")->click();

    QVERIFY(logRows().isEmpty());
    if (throughGateway) {
        QCOMPARE(m_boxes.texts(), QStringList({kBooked, kUnlogged}));
        QCOMPARE(m_boxes.boxes.last().caption, QStringLiteral("알림"));
        QVERIFY(m_gateway.waitForClosedConnections(2, 5000));
        QCOMPARE(confirmed().size(), 2);
        const QStringList requests = requestsAfter(6);
        QCOMPARE(requests.filter(QStringLiteral("cmd=upt_memo_mst")).size(), 2);
        QVERIFY(requests.contains(QStringLiteral("cmd=update_charge&charge=0&tel_grp=011&tel_no=9998888")));
        QVERIFY(m_window->isHidden());
    } else {
        QCOMPARE(m_boxes.texts(), QStringList{kFailed});
        QVERIFY(m_gateway.waitUntilIdle());
        QCOMPARE(m_gateway.connections(), 0);
        QVERIFY(confirmed().isEmpty());
        QCOMPARE(requestsAfter(2), QStringList({kNotices, kOwnCharge}));
        QVERIFY(m_window->isVisible());
        QCOMPARE(tableRows(), rowsBefore);
    }
}

// The gateway answers each reminder's line only after a second: the window keeps
// painting while it waits, and both reminders are booked.
void TestReminderWindow::windowLivesWhileALineWaits()
{
    m_balance = QStringLiteral("40");
    m_gateway.setScript({.replies = {}, .replyDelayMs = 1000});
    openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    tickAll();

    PaintGaps gaps(m_window);
    gaps.start();
    button("JButton2")->click();
    gaps.stop();

    QCOMPARE(m_boxes.texts(), QStringList{kBooked});
    QCOMPARE(logRows().size(), 2);
    const qint64 longestGapMs = gaps.longestGapMs();
    QVERIFY2(longestGapMs < 200, qPrintable(QString::number(longestGapMs)));
}

void TestReminderWindow::anotherProgramHoldsTheDatabase_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("holdMs"); // -1: past the busy time-out

    QTest::newRow("through the gateway, let go within the time-out") << "1" << 1500;
    QTest::newRow("through the gateway, kept past the time-out") << "1" << -1;
    QTest::newRow("for the junior device, kept past the time-out") << "2" << -1;
}

// Another program holds the database's write lock as the booking starts. Let go
// within the busy time-out, it is waited for and everything is booked; kept longer,
// no reminder goes out or is charged, and a box says why. The window keeps painting.
void TestReminderWindow::anotherProgramHoldsTheDatabase()
{
    QFETCH(QString, method);
    QFETCH(int, holdMs);
    m_env.setBusyTimeout(3000);
    QVERIFY(m_env.exec(QStringLiteral("UPDATE code_mst SET code_valu = ? WHERE code_grp = '200'"), {method}));
    m_balance = QStringLiteral("40");
    openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    tickAll();
    const QStringList rowsBefore = tableRows();
    LockHolder other(m_env.databaseFile(), QStringLiteral("BEGIN IMMEDIATE;"),
                     holdMs < 0 ? QString() : QStringLiteral(".system sleep %1\nROLLBACK;").arg(holdMs / 1000.0));
    QVERIFY(other.waitUntilHeld());

    PaintGaps gaps(m_window);
    gaps.start();
    button("JButton2")->click();
    gaps.stop();

    const qint64 longestGapMs = gaps.longestGapMs();
    QVERIFY2(longestGapMs < 1000, qPrintable(QString::number(longestGapMs)));
    if (holdMs >= 0) {
        QCOMPARE(m_boxes.texts(), QStringList{kBooked});
        QCOMPARE(logRows().size(), 2);
        QCOMPARE(confirmed().size(), 2);
        return;
    }
    QCOMPARE(m_boxes.texts(), (QStringList{kFailed, kInUse}));
    QVERIFY(logRows().isEmpty());
    QVERIFY(m_gateway.waitUntilIdle());
    QVERIFY(m_gateway.lines().isEmpty());
    QVERIFY(confirmed().isEmpty());
    QCOMPARE(requestsAfter(2), QStringList({kNotices, kOwnCharge}));
    QVERIFY(m_window->isVisible());
    QCOMPARE(tableRows(), rowsBefore);
}

QTEST_MAIN(TestReminderWindow)
#include "tst_reminder_window.moc"
